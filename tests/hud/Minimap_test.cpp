// The minimap: follow, fixed and turning views, the stored orientation across loads, and the zoom
// and view-size buttons with their clamps from on-grid and off-grid sizes.
#include <gtest/gtest.h>

#include "hud/MapInteraction.h"
#include "hud/MapMarker.h"
#include "hud/MiniMapConstantPosition.h"
#include "hud/ObjectivesAtCamera.h"
#include "state/save_keys.h"
#include "support/frontend_world.h"

namespace {

// Builds a small city in code, with a car, a minimap camera, a marker and an orientation toggle,
// and checks how the view follows, turns, zooms and survives a reload. Each entry into the city
// runs buildCity again, which replaces the objects and points the fixture's members at the new
// ones, while the store in the frontend world carries the saved orientation across. The tests
// press the toggle or call the zoom methods and, where the camera or marker has to move, run a
// frame before reading its transform.
struct Minimap : ::testing::Test {
    testing_frontend::FrontendWorld g;
    engine::SceneObject* car = nullptr;
    engine::SceneObject* camObj = nullptr;
    engine::SceneObject* marker = nullptr;
    ui::Toggle* toggle = nullptr;
    MiniMapConstantPosition* follow = nullptr;
    MapInteraction* zoom = nullptr;
    render::Camera* cam = nullptr;
    ObjectivesAtCamera* oac = nullptr;
    // Read by buildCity on each load, so a test that wants another starting zoom sets it before
    // entering the city.
    float startSize = 50.0f;

    void SetUp() override {
        // Registers the builder without running it; the members stay null until the city is
        // entered.
        g.chain({{"Ciudad", [this](engine::World& w) { buildCity(w); }}});
    }
    void buildCity(engine::World& w) {
        car = &w.createObject("Coche1");
        car->setTag("Player");
        car->transform().setPosition({10, 0, 20});
        oac = &car->addComponent<ObjectivesAtCamera>();
        oac->_radio = 20;
        oac->CuboEnBlanco = w.createObject("Cubo").handle();
        auto& pos = w.createObject("PosCam", car);
        pos.setTag("PosCam");
        // 30 units ahead of the car in the car's own frame. With the car unturned at (10, 0, 20)
        // this is the world point (10, 0, 50) that the turning view looks toward.
        pos.transform().setLocalPosition({0, 0, 30});
        camObj = &w.createObject("MinimapCam");
        camObj->setTag("MinimapCamera");
        camObj->transform().setPosition({0, 60, 0});
        cam = &camObj->addComponent<render::Camera>();
        cam->orthographic = true;
        cam->orthographicSize = startSize;
        follow = &camObj->addComponent<MiniMapConstantPosition>();
        zoom = &camObj->addComponent<MapInteraction>();
        marker = &w.createObject("Marcador");
        marker->transform().setLocalScale({10, 1, 10});
        zoom->Marcador = marker->handle();
        auto& t = w.createObject("Orientacion");
        toggle = &t.addComponent<ui::Toggle>();
        toggle->isOn = true;
        // The toggle calls the camera object's method by name when its value changes, so a press
        // in a test takes the same path as one in the game.
        toggle->onValueChanged = {g.bind(*camObj, "Emparentar")};
        follow->boton = toggle;
    }
    void enterCity() {
        g.enter("Ciudad");
        // The frame lets the follower place and turn the camera before a test reads it.
        g.frames(1);
    }
    bool looksStraightDown() const {
        const glm::vec3 f = camObj->transform().forward();
        const glm::vec3 u = camObj->transform().up();
        // Both vectors are needed: a camera can look straight down and still be rolled about the
        // vertical, and the up vector along +z is what puts north at the top.
        return glm::length(f - glm::vec3(0, -1, 0)) < 1e-5f && glm::length(u - glm::vec3(0, 0, 1)) < 1e-5f;
    }
};

} // namespace

TEST_F(Minimap, FreshInstallIsFixedNorthUpAndFollowsTheCarAtItsOwnHeight) {
    enterCity();
    EXPECT_TRUE(toggle->isOn);
    EXPECT_FALSE(follow->rotacion);
    EXPECT_EQ(follow->registroDelaorientacion, 0);
    EXPECT_TRUE(looksStraightDown());
    car->transform().setPosition({-30, 0, 70});
    g.frames(1);
    // The fixed view takes x and z from the car and keeps the 60 the scene gave it.
    EXPECT_EQ(camObj->transform().position(), glm::vec3(-30, 60, 70));
    // Loading with the default orientation writes nothing; the key appears once the toggle is
    // pressed.
    EXPECT_FALSE(g.store.contains(state::kOrientacion));
}

TEST_F(Minimap, SwitchingTheToggleOffTurnsWithTheCarAndIsRestoredOnTheNextLoad) {
    enterCity();
    toggle->press();
    EXPECT_TRUE(follow->rotacion);
    EXPECT_EQ(g.store.readInt(state::kOrientacion), 1);
    g.frames(1);
    // Turning: at height 100, looking from its old height toward the point ahead of the car.
    EXPECT_EQ(camObj->transform().position(), glm::vec3(10, 100, 20));
    // The direction is measured from the old height of 60, not the new 100: (0, -60, 30)
    // normalizes to about (0, -0.894, 0.447), while from 100 it would be about (0, -0.958, 0.287).
    const glm::vec3 toward = glm::normalize(glm::vec3(10, 0, 50) - glm::vec3(10, 60, 20));
    EXPECT_LT(glm::length(camObj->transform().forward() - toward), 1e-4f);

    g.enter("Ciudad");
    g.frames(1);
    // The rebuilt scene starts with the toggle on, so finding it off shows that the stored 1 was
    // applied. Doing so must not count as a press and flip the stored value, which is checked
    // below.
    EXPECT_FALSE(toggle->isOn);
    EXPECT_TRUE(follow->rotacion);
    EXPECT_EQ(follow->registroDelaorientacion, 1);
    EXPECT_EQ(g.store.readInt(state::kOrientacion), 1);

    // Back on: fixed again, stored 0, and kept that way by the next load.
    toggle->press();
    g.frames(1);
    EXPECT_FALSE(follow->rotacion);
    EXPECT_EQ(g.store.readInt(state::kOrientacion), 0);
    EXPECT_TRUE(looksStraightDown());
    EXPECT_FLOAT_EQ(camObj->transform().position().y, 100.0f); // keeps the turning view's height
    g.enter("Ciudad");
    g.frames(1);
    EXPECT_TRUE(toggle->isOn);
    EXPECT_FALSE(follow->rotacion);
}

TEST_F(Minimap, ZoomStepsMoveSizeRadiusAndMarkerTogetherAndClampAtTheEnds) {
    struct Case {
        float from;
        bool out; // zoom out (AumentarRango) or in
        int presses;
        float size;
        int radius;      // the pointer's bound, from 20
        float markerXZ;  // the marker's x and z scale, from 10
    };
    // A step moves the size by 10 and both the radius and the marker's scale by 6, with the size
    // kept within 20 to 100. Three steps out from 50 give 80, 20 + 18 = 38 and 10 + 18 = 28; two
    // steps in bring the marker to 10 - 12 = -2, as its scale has no lower bound here.
    const Case cases[] = {
        {90, true, 1, 100, 26, 16},
        {90, true, 2, 100, 26, 16}, // the second press changes nothing
        {30, false, 1, 20, 14, 4},
        {30, false, 2, 20, 14, 4},
        {50, true, 3, 80, 38, 28},
        {50, false, 2, 30, 8, -2},
        {105, true, 1, 100, 20, 10}, // off the grid: the size clamps, the rest ends where it was
        {15, false, 1, 20, 20, 10},
        {105, false, 1, 95, 14, 4},
    };
    for (const Case& c : cases) {
        startSize = c.from;
        // Loads the city anew for each case, so radius and marker start from 20 and 10 again.
        enterCity();
        for (int i = 0; i < c.presses; ++i) c.out ? zoom->AumentarRango() : zoom->DisminuirRango();
        EXPECT_FLOAT_EQ(cam->orthographicSize, c.size) << c.from << (c.out ? " out " : " in ") << c.presses;
        EXPECT_EQ(oac->_radio, c.radius) << c.from << (c.out ? " out " : " in ") << c.presses;
        EXPECT_FLOAT_EQ(marker->transform().localScale().x, c.markerXZ);
        EXPECT_FLOAT_EQ(marker->transform().localScale().z, c.markerXZ);
        EXPECT_FLOAT_EQ(marker->transform().localScale().y, 1.0f);
    }
}

TEST_F(Minimap, ViewSizeButtonAlternatesThirtyAndSixtyWithoutTouchingTheRadius) {
    enterCity();
    zoom->AumentarRango();
    zoom->AumentarRango();
    zoom->AumentarRango(); // 80
    ASSERT_FLOAT_EQ(cam->orthographicSize, 80.0f);
    const int radius = oac->_radio;
    const float expected[] = {30, 60, 30, 60};
    for (float size : expected) {
        // The first press goes to 30 even from 80, so the button sets fixed sizes and does not
        // step from the current one. Four presses end on 60 with the flag back at false.
        zoom->GoToPosition();
        EXPECT_FLOAT_EQ(cam->orthographicSize, size);
        EXPECT_EQ(oac->_radio, radius);
    }
    EXPECT_FALSE(zoom->Onclickbool);
    EXPECT_FLOAT_EQ(marker->transform().localScale().x, 28.0f);
}

TEST_F(Minimap, EveryLoadStartsFromTheScenesZoom) {
    enterCity();
    zoom->AumentarRango();
    zoom->GoToPosition();
    g.enter("Ciudad");
    g.frames(1);
    // Before the reload the size was 30 and the radius 26. Unlike the orientation, neither is
    // restored from the store.
    EXPECT_FLOAT_EQ(cam->orthographicSize, 50.0f);
    EXPECT_EQ(oac->_radio, 20);
    EXPECT_FALSE(zoom->Onclickbool);
}

TEST_F(Minimap, TheCarsMarkerStaysOverTheCarWhereverItDrivesTurnedToItsHeadingOnly) {
    enterCity();
    auto& mark = marker->addComponent<MapMarker>();
    // Far from where the scene put the marker, nosing down a ramp while turned a quarter right.
    const glm::quat heading = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    // The pitch is applied first, in the car's own frame, and the quarter turn after it, so the
    // car's forward is about (0.985, -0.174, 0). The marker must drop the downward part and point
    // along (1, 0, 0).
    car->transform().setPositionAndRotation({400, 3, -250}, heading * glm::angleAxis(glm::radians(10.0f), glm::vec3(1, 0, 0)));
    g.frames(1);
    const glm::vec3 at = marker->transform().position();
    EXPECT_NEAR(at.x, 400.0f, 1e-3f);
    EXPECT_NEAR(at.z, -250.0f, 1e-3f);
    EXPECT_FLOAT_EQ(at.y, mark.height) << "over every roof";
    const glm::vec3 f = marker->transform().forward();
    EXPECT_NEAR(f.x, 1.0f, 1e-4f);
    EXPECT_NEAR(f.y, 0.0f, 1e-4f) << "flat on the map";
}
