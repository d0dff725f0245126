// The objective pointer: marker hidden without an objective, held in a square around the car,
// 13 above it, with the wider bound while the minimap shows its large view.
#include <gtest/gtest.h>

#include "hud/MapInteraction.h"
#include "hud/ObjectivesAtCamera.h"
#include "support/frontend_world.h"

namespace {

// Puts an objective at a chosen offset from the car, runs a frame and reads where the marker ended
// up relative to the car. The bound on that offset comes from two components: the radius on the
// car and the view flag on the minimap camera. The objective starts inactive, and the marker is
// repositioned only by a tick, so the order is place, run a frame, then read.
struct Pointer : ::testing::Test {
    testing_frontend::FrontendWorld g;
    engine::SceneObject* car = nullptr;
    engine::SceneObject* cube = nullptr;
    engine::SceneObject* objective = nullptr;
    ObjectivesAtCamera* oac = nullptr;
    MapInteraction* map = nullptr;

    void SetUp() override {
        g.load("Ciudad", [this](engine::World& w) {
            car = &w.createObject("Coche1");
            car->setTag("Player");
            car->transform().setPosition({100, 2, -40});
            cube = &w.createObject("Cubo");
            oac = &car->addComponent<ObjectivesAtCamera>();
            oac->_radio = 20;
            oac->CuboEnBlanco = cube->handle();
            auto& cam = w.createObject("MinimapCam");
            cam.setTag("MinimapCamera");
            cam.addComponent<render::Camera>().orthographicSize = 50;
            map = &cam.addComponent<MapInteraction>();
            objective = &w.createObject("Objetivo");
            objective->setTag("ObjetivoMision");
            objective->setActive(false);
        });
    }
    // x and z are offsets from the car but y is a world height: with the car at (100, 2, -40), a
    // call with (5, 55, 0) gives (105, 55, -40). The call also activates the objective.
    void placeObjective(float dx, float y, float dz) {
        const glm::vec3 c = car->transform().position();
        objective->transform().setPosition({c.x + dx, y, c.z + dz});
        objective->setActive(true);
    }
    glm::vec3 markerOffset() const { return cube->transform().position() - car->transform().position(); }
};

} // namespace

TEST_F(Pointer, NoObjectiveHidesTheMarkerOnEveryTick) {
    g.frames(1);
    EXPECT_FALSE(cube->activeSelf());
    cube->setActive(true); // shown by someone else: hidden again on the next tick
    g.frames(1);
    EXPECT_FALSE(cube->activeSelf());
}

// Each axis is clamped by itself. An objective at (500, -500) puts the marker at (20, -20), about
// 28 from the car, where a circular bound would have kept it within 20.
TEST_F(Pointer, MarkerOffsetIsClampedPerAxisIntoASquare) {
    struct Case {
        glm::vec2 offset;      // objective x, z from the car
        bool wideView;         // the minimap's view-size button pressed
        glm::vec2 expected;    // marker x, z from the car
    };
    const Case cases[] = {
        {{5, 0}, false, {5, 0}},
        {{500, 10}, false, {20, 10}},
        {{500, 10}, true, {38, 10}},
        {{500, -500}, false, {20, -20}},
        {{-500, 500}, true, {-38, 38}},
        {{-20, 20}, false, {-20, 20}},
    };
    for (const Case& c : cases) {
        // Setting the flag directly leaves the camera's size alone, and setting it for each case
        // keeps the previous case's view from lingering.
        map->Onclickbool = c.wideView;
        placeObjective(c.offset.x, 55.0f, c.offset.y);
        g.frames(1);
        ASSERT_TRUE(cube->activeSelf());
        const glm::vec3 off = markerOffset();
        EXPECT_FLOAT_EQ(off.x, c.expected.x) << c.offset.x << "," << c.offset.y;
        EXPECT_FLOAT_EQ(off.z, c.expected.y) << c.offset.x << "," << c.offset.y;
        // Always 13 above the car, whatever the objective's height.
        EXPECT_FLOAT_EQ(off.y, 13.0f);
        // The direction's y is a fixed 1, not the real height difference, which would be 55 - 2 =
        // 53 here.
        EXPECT_FLOAT_EQ(oac->_direccion.y, 1.0f);
    }
}

TEST_F(Pointer, TheWideBoundIsTheRadiusTimesOnePointNineAndFollowsZoom) {
    // At 1000 away the objective is beyond both bounds, so the marker's x shows the bound itself:
    // 26, then 49.4.
    placeObjective(1000, 0, 0);
    map->AumentarRango(); // 50 → 60: radius 26
    g.frames(1);
    EXPECT_FLOAT_EQ(markerOffset().x, 26.0f);
    map->GoToPosition();
    g.frames(1);
    EXPECT_FLOAT_EQ(markerOffset().x, 26.0f * 1.9f);
}

TEST_F(Pointer, GizmoSphereSitsAtTheDirectionTimesTheRadius) {
    placeObjective(3, 0, -4);
    g.frames(1);
    ASSERT_EQ(g.world.debugDraw().spheres().size(), 1u);
    const auto& s = g.world.debugDraw().spheres()[0];
    // The direction is the unclamped offset with y set to 1, so (3, 1, -4) * 20 = (60, 20, -80).
    // The car's position is not added.
    EXPECT_EQ(s.centre, glm::vec3(60, 20, -80));
    EXPECT_FLOAT_EQ(s.radius, 1.0f);
}

TEST_F(Pointer, MarkerHidesAgainWhenTheObjectiveGoes) {
    placeObjective(3, 0, 4);
    g.frames(1);
    EXPECT_TRUE(cube->activeSelf());
    // Here the objective is destroyed, not just deactivated, so the pointer must also cope with an
    // object that no longer exists.
    g.world.destroy(*objective);
    g.frames(2);
    EXPECT_FALSE(cube->activeSelf());
}
