// The shipped city in the window at moments a player meets all the time, checked in pixels: a taxi
// of the traffic just ahead on the street, the player's car standing inside a mission zone's
// glowing ring and showing through it, and the car's tail lamps lighting up red under the brake key.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/session.h"
#include "backends/gl/gl_model.h"
#include "backends/gl/gl_renderer.h"
#include "backends/window/game_window.h"
#include "engine/asset_catalogue.h"
#include "physics/physics.h"
#include "platform/memory_store.h"
#include "render/material_file.h"
#include "render/render.h"
#include "support/sdl_events.h"
#include "support/make_window.h"

namespace {

// A screen rectangle in window pixels, top left origin.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    void add(glm::vec2 p) {
        x0 = std::min(x0, int(p.x));
        y0 = std::min(y0, int(p.y));
        x1 = std::max(x1, int(p.x) + 1);
        y1 = std::max(y1, int(p.y) + 1);
    }
    Box clipped(glm::ivec2 size) const {
        return {std::max(x0, 0), std::max(y0, 0), std::min(x1, size.x), std::min(y1, size.y)};
    }
    int area() const { return std::max(0, x1 - x0) * std::max(0, y1 - y0); }
};

struct Rgb {
    int r, g, b;
};

// The taxi's yellow under the sun or in shade: red and green high, blue far below both.
bool taxiYellow(Rgb p) { return p.r > 110 && p.g > 0.6 * p.r && p.g < 0.95 * p.r && p.b < 0.45 * p.g; }
// The zones' amber glow, over the street or over the car: warm, with more green than the red paint has.
bool zoneAmber(Rgb p) { return p.r > 90 && p.g > 0.55 * p.r && p.g < 0.95 * p.r && p.b < 0.5 * p.g; }
// The first car's red paint, in the open or seen through a zone's glow.
bool carRed(Rgb p) { return p.r > 90 && p.g < 0.45 * p.r && p.b < 0.4 * p.r; }

struct CityWindow {
    render::MaterialLibrary materials; // outlives the session's world, which holds it
    app::Session session{CITYDRIVE_SOURCE_DIR "/content"};
    std::unique_ptr<platform::GameWindow> window;
    std::string shots; // CITYDRIVE_TEST_SHOTS: where to leave the README's pictures of these moments

    bool open() {
        session.world().log().setEcho(false);
        session.setStore(std::make_unique<platform::MemoryStore>());
        session.readContent();
        std::string errors;
        render::loadMaterials(session.assets(), materials, &errors);
        EXPECT_EQ(errors, "");
        session.world().provide(materials);
        platform::GameWindowOptions o;
        o.window.width = 1280;
        o.window.height = 720;
        o.window.vsync = false;
        o.contentRoot = CITYDRIVE_SOURCE_DIR "/content";
        window = testing_support::makeWindow<platform::GameWindow>(session.world(), o);
        if (!window) return false;
        window->setKeepPixels(true);
        shots = std::getenv("CITYDRIVE_TEST_SHOTS") ? std::getenv("CITYDRIVE_TEST_SHOTS") : "";
        session.world().setDrawHook([] {}); // only the frames looked at are drawn
        session.loadNow(session.sceneEntry("Ciudad"));
        return true;
    }
    engine::World& world() { return session.world(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            window->frame(app::Session::kFrameTime);
            session.afterFrame(app::Session::kFrameTime);
        }
    }
    void seconds(float s) { frames(int(s / app::Session::kFrameTime + 0.5f)); }
    // Draws the frame to look at; with a name, also its picture for the README.
    void look(const std::string& name = "") {
        if (!shots.empty() && !name.empty()) window->screenshotNextFrame(shots + "/" + name + ".png");
        window->drawNow();
    }
    glm::ivec2 size() const { return window->lastPixelsSize(); }
    Rgb pixel(int x, int y) const {
        const unsigned char* p = &window->lastPixels()[(std::size_t(y) * std::size_t(size().x) + std::size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    template <class Test>
    int count(Box b, Test test) const {
        b = b.clipped(size());
        int n = 0;
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x) n += test(pixel(x, y));
        return n;
    }
    template <class Test>
    int countAll(Test test) const {
        return count({0, 0, size().x, size().y}, test);
    }

    engine::SceneObject& player() {
        auto car = world().find("Coche1");
        if (!car) car = world().find("Coche2");
        EXPECT_TRUE(car) << "the player's car";
        return *car;
    }
    const render::Camera& camera() { return *player().child("Camara")->getComponent<render::Camera>(); }
    glm::vec2 project(glm::vec3 p) {
        const glm::vec4 clip = render::projectionMatrix(camera(), float(size().x) / float(size().y)) *
                               render::viewMatrix(camera().object().transform()) * glm::vec4(p, 1);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return {(ndc.x * 0.5f + 0.5f) * float(size().x), (0.5f - ndc.y * 0.5f) * float(size().y)};
    }
    // Where a local box of an object shows on the screen.
    Box onScreen(const engine::SceneObject& o, glm::vec3 lo, glm::vec3 hi) {
        Box b;
        const glm::mat4 m = o.transform().localToWorld();
        for (int i = 0; i < 8; ++i)
            b.add(project(glm::vec3(m * glm::vec4(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1))));
        return b;
    }
    void place(engine::SceneObject& car, glm::vec3 at, float yaw) {
        car.transform().setPositionAndRotation(at, engine::quatFromEuler({0, yaw, 0}));
        if (auto body = car.getComponent<physics::RigidBody>()) {
            body->setVelocity({0, 0, 0});
            body->setAngularVelocity({0, 0, 0});
        }
    }
};

#define OPEN_CITY_OR_SKIP(c)                                                                 \
    if (!(c).open()) {                                                                       \
        if (::testing::Test::HasFailure()) return;                                           \
        GTEST_SKIP() << "no display to open a window on (run the suite under xvfb-run -a)"; \
    }

using testing_support::pushKey;

// The bounds of the model's primitives in one slot, in the model's (the renderer's) frame.
std::pair<glm::vec3, glm::vec3> slotBounds(const engine::World& w, const render::MeshRenderer& r, const std::string& material) {
    const auto slot = std::find_if(r.materials.begin(), r.materials.end(), [&](const auto& m) { return m.name == material; });
    EXPECT_NE(slot, r.materials.end()) << r.mesh.name << " has no slot of " << material;
    glm::vec3 lo(1e9f), hi(-1e9f);
    const auto* file = w.findService<engine::AssetCatalogue>()->find(engine::AssetKind::Mesh, r.mesh.name);
    for (const render::ModelPart& p : render::loadModel(file->string()))
        if (p.slot == int(slot - r.materials.begin()))
            for (const render::Vertex& v : p.mesh.vertices) {
                lo = glm::min(lo, v.position);
                hi = glm::max(hi, v.position);
            }
    return {lo, hi};
}

} // namespace

TEST(WindowCitySights, ATaxiOfTheTrafficAheadFillsItsShareOfTheStreet) {
    CityWindow city;
    OPEN_CITY_OR_SKIP(city);
    city.seconds(3); // the traffic under way
    // A taxi: its yellow is no street's, facade's or sky's.
    engine::SceneObject* taxi = nullptr;
    for (const auto& car : city.world().findAllWithTag("Enemy")) {
        engine::SceneObject* body = car->child("Body");
        if (body && body->getComponent<render::MeshRenderer>()->mesh.name == "ai_taxi_body") {
            taxi = car.get();
            break;
        }
    }
    ASSERT_TRUE(taxi) << "the city's traffic has a taxi";
    // The player pulls up 9 m behind it, in its lane and its heading.
    const auto& t = taxi->transform();
    const glm::vec3 behind = t.position() - t.forward() * 9.0f;
    city.place(city.player(), {behind.x, 0.6f, behind.z}, t.eulerAngles().y);
    city.frames(2);
    city.look("city_traffic");

    const Box whole{0, 0, city.size().x, city.size().y};
    const engine::SceneObject& body = *taxi->child("Body");
    const auto [lo, hi] = slotBounds(city.world(), *body.getComponent<render::MeshRenderer>(), "ai_paint_taxi");
    const Box box = city.onScreen(body, lo, hi);
    const int yellow = city.count(box, taxiYellow);
    // About 0.17 % of the screen at 1280x720 (a third of its box); the rest of its box is its glass,
    // lamps, trim and the street around it.
    EXPECT_GT(double(yellow) / double(whole.area()), 0.001)
        << "the taxi's paint over the screen: " << yellow << " pixels in its box " << box.x0 << "," << box.y0 << " to " << box.x1
        << "," << box.y1;
}

TEST(WindowCitySights, TheCarInsideAMissionZoneShowsThroughItsGlowingRing) {
    CityWindow city;
    OPEN_CITY_OR_SKIP(city);
    engine::SceneObject& car = city.player();
    ASSERT_TRUE(car.child("Body")->getComponent<render::MeshRenderer>()->materials[0].name.starts_with("coche1_paint_0"))
        << "the first car in its first (red) paint";
    auto zone = city.world().find("Zona0");
    ASSERT_TRUE(zone);
    const glm::vec3 centre = zone->transform().position();
    city.place(car, {centre.x, 0.6f, centre.z}, 0);
    city.seconds(1);
    city.look("city_zone");
    // The zone's Accept button sits over the lower part of the car; the world alone is looked at.
    auto hud = city.world().find("Canvas");
    ASSERT_TRUE(hud);
    hud->setActive(false);
    city.look();

    engine::SceneObject& ring = *zone->child("Baliza");
    const Box column = city.onScreen(ring, {-3, 0, -3}, {3, 3, 3});
    const Box whole{0, 0, city.size().x, city.size().y};
    // About 3 % and 0.8 % of the screen: the column's lit stripes, and the car seen through its
    // near wall (an opaque column leaves none of the car to see).
    const int amber = city.count(column, zoneAmber);
    EXPECT_GT(double(amber) / double(whole.area()), 0.015) << "the zone's glow over its screen area";
    const int red = city.count(column, carRed);
    EXPECT_GT(double(red) / double(whole.area()), 0.004) << "the car's red through the ring's glow";
}

TEST(WindowCitySights, TheBrakeKeyLightsTheTailLampsBrightRed) {
    CityWindow city;
    OPEN_CITY_OR_SKIP(city);
    engine::SceneObject& car = city.player();
    const engine::SceneObject& body = *car.child("Body");
    const auto [lo, hi] = slotBounds(city.world(), *body.getComponent<render::MeshRenderer>(), "car_taillights");
    city.seconds(0.5);
    pushKey(SDLK_UP, true);
    city.seconds(1.5);
    city.look();
    const Box lamps = city.onScreen(body, lo, hi);
    auto brightRed = [](Rgb p) { return p.r > 215 && p.g < 0.5 * p.r && p.b < 0.45 * p.r; };
    const int driving = city.count(lamps, brightRed);
    pushKey(SDLK_UP, false);
    pushKey(SDLK_DOWN, true);
    city.seconds(0.3);
    city.look("city_braking");
    const int braking = city.count(city.onScreen(body, lo, hi), brightRed);
    pushKey(SDLK_DOWN, false);
    ASSERT_GT(lamps.area(), 20) << "the lamps are in view behind the car";
    EXPECT_GT(braking, lamps.area() / 4) << "bright red lamp pixels while braking";
    EXPECT_LT(driving, braking / 3) << "while driving the tail lamps glow dim";
}
