// The lamps follow the driver: an AI car braking for something in its way and the player's
// footbrake brighten the tail lights alone; a car nobody drives keeps its lamps dark.
#include <gtest/gtest.h>

#include "ai/CarLights.h"
#include "ai_test_world.h"
#include "physics/drive_controller.h"
#include "render/mesh_renderer.h"
#include "support/physics_car.h"

using ai_test::AiWorld;

namespace {

// The body's slots as the content cars have them: the lamps fourth and last.
void dressBody(engine::SceneObject& body) {
    // The body must already carry a MeshRenderer, since the result is dereferenced unchecked. Its
    // old slots are cleared first so the six names land at indices 0 to 5; appended after existing
    // ones they would shift, and lampsOf would read the wrong slots.
    auto& r = *body.getComponent<render::MeshRenderer>();
    r.materials.clear();
    for (const char* m : {"ai_paint_sedan", "car_glass", "car_chrome", "car_lights", "car_trim", "car_taillights"})
        r.materials.push_back(engine::MaterialAsset{m});
}

// Zero-based positions in dressBody's list: car_lights is at 3 and car_taillights at 5. Reorder
// that list and these must follow.
constexpr std::size_t kHeadSlot = 3, kTailSlot = 5;

struct Lamps {
    float head, tail, paint;
};

// Takes a snapshot by value, so a test can keep a reading and compare it after more frames have
// run. Slot 0 is the paint, read as a control: it shows whether a change of glow reached a
// material that is no lamp.
Lamps lampsOf(engine::SceneObject& body) {
    auto& r = *body.getComponent<render::MeshRenderer>();
    return {r.emissionScale(kHeadSlot), r.emissionScale(kTailSlot), r.emissionScale(0)};
}

} // namespace

TEST(AiCarLights, AnAiCarBrakingForAnObstacleLightsItsTailLampsAndDimsThemOnceItStops) {
    AiWorld ai;
    CarPropEngine* car = nullptr;
    CarLights* lights = nullptr;
    engine::SceneObject* body = nullptr;
    ai.load("TestTrack", [&](engine::World& w) {
        ai_support::addBox(w, "Ground", {0, -0.5f, 0}, {400, 1, 400});
        ai_support::addBox(w, "Stopped", {0, 1, 45}, {6, 2, 1}); // something across the road ahead
        auto& path = ai_support::buildPath(w, "Path", ai_test::straightAhead(8));
        car = &ai_support::buildAiCar(w, "IA1", {0, 0, 0}, 0, &path);
        body = car->object().child("Body");
        dressBody(*body);
        lights = &car->object().addComponent<CarLights>();
    });
    // Both counters guard against an empty pass: the tail checks in the loop sit inside branches,
    // and a car that neither drove off nor braked would skip them all.
    int cruising = 0, braking = 0;
    for (int frame = 0; frame < 60 * 8; ++frame) {
        ai.step();
        const Lamps l = lampsOf(*body);
        EXPECT_EQ(l.head, 1.0f) << "frame " << frame << ": the headlights stay on";
        EXPECT_EQ(l.paint, 1.0f) << "the paint is no lamp";
        // The lamp is read after the same step that set the flag, so the full brake glow is
        // expected in the very frame the car brakes, with no fade up to it.
        if (car->isBraking) {
            ++braking;
            EXPECT_EQ(l.tail, lights->brakeGlow) << "frame " << frame << ": braking at speed " << car->currentSpeed;
        } else if (braking == 0 && car->currentSpeed > 15.0f) {
            // Counted only before the first braking frame. Later the lamps may still be held
            // bright for a moment after the flag drops, so a tail of 1 could not be demanded
            // there.
            ++cruising;
            EXPECT_EQ(l.tail, 1.0f) << "frame " << frame << ": driving on, no brake";
        }
    }
    ASSERT_GT(cruising, 10) << "the car got going";
    ASSERT_GT(braking, 0) << "the car braked for the obstacle";
    EXPECT_EQ(lights->lamps(), CarLights::Lamps::Driving) << "stood still at the obstacle, the brake let go";
    EXPECT_EQ(lampsOf(*body).tail, 1.0f);
}

// The driver's state read off without its sensors (controls off, so no physics step changes it).
TEST(AiCarLights, BrakingReversingAndSlowingForALowerLimitAllShowAndTheLampsHoldALittle) {
    struct Row {
        const char* what;
        bool braking, reversing;
        float speed, limit;
        CarLights::Lamps expected;
    };
    // Speed is compared with the limit with some slack: 58 against 55 is 3 over and still Driving,
    // while 50 against 30 is 20 over and shows as Braking with neither flag set.
    for (const Row& r : {Row{"cruising at the limit", false, false, 55, 55, CarLights::Lamps::Driving},
                         Row{"a touch over the limit", false, false, 58, 55, CarLights::Lamps::Driving},
                         Row{"into a corner's lower limit", false, false, 50, 30, CarLights::Lamps::Braking},
                         Row{"braking", true, false, 30, 55, CarLights::Lamps::Braking},
                         Row{"reversing off a barrier", false, true, 5, 55, CarLights::Lamps::Braking}}) {
        // A new world for each row, so the lamps held bright by one row cannot leak into the next.
        AiWorld ai(false);
        CarPropEngine* car = nullptr;
        CarLights* lights = nullptr;
        ai.load("TestTrack", [&](engine::World& w) {
            car = &ai_support::buildAiCar(w, "IA1", {0, 0, 0}, 0, nullptr, {.controlsEnabled = false});
            dressBody(*car->object().child("Body"));
            lights = &car->object().addComponent<CarLights>();
        });
        car->isBraking = r.braking;
        car->isDrivingBackwards = r.reversing;
        car->currentSpeed = r.speed;
        car->maxSpeed = r.limit;
        ai.step();
        EXPECT_EQ(lights->lamps(), r.expected) << r.what;
        if (r.expected != CarLights::Lamps::Braking) continue;
        // Every cause of braking is removed at once: both flags drop and speed equals the limit.
        // What still glows after this comes from the hold alone.
        car->isBraking = car->isDrivingBackwards = false;
        car->currentSpeed = car->maxSpeed = 30;
        // Half the hold time leaves the lamps bright; the full hold time added below makes one and
        // a half, which is past the end.
        ai.seconds(lights->brakeHold * 0.5);
        EXPECT_EQ(lights->lamps(), CarLights::Lamps::Braking) << r.what << ": held a moment";
        ai.seconds(lights->brakeHold);
        EXPECT_EQ(lights->lamps(), CarLights::Lamps::Driving) << r.what << ": then let go";
    }
}

TEST(AiCarLights, ThePlayersFootbrakeBrightensTheTailLampsWhetherBrakingOrReversing) {
    AiWorld ai;
    physics::DriveController* drive = nullptr;
    engine::SceneObject* body = nullptr;
    ai.load("TestTrack", [&](engine::World& w) {
        testing_support::buildGround(w);
        auto& car = testing_support::buildCar(w, "Coche1", {0, 0, 0});
        drive = car.getComponent<physics::DriveController>().get();
        body = &w.createObject("Body", &car);
        body->addComponent<render::MeshRenderer>().mesh.name = "coche1_body";
        dressBody(*body);
        car.addComponent<CarLights>();
    });
    // The second argument at 1 is the throttle, and the third at -1 is the footbrake pressed.
    drive->move(0, 1, 0, 0);
    ai.seconds(2);
    EXPECT_EQ(lampsOf(*body).tail, 1.0f) << "accelerating";
    drive->move(0, 0, -1, 0);
    ai.seconds(0.5);
    const float braking = lampsOf(*body).tail;
    ai.seconds(4); // stopped, and the same pedal now backs the car up
    // Both pedal readings are stored while the footbrake is down and checked after it is released,
    // because the lamp has changed again by then.
    const float reversing = lampsOf(*body).tail;
    drive->move(0, 0, 0, 0);
    ai.seconds(1);
    EXPECT_GT(braking, 1.0f);
    EXPECT_GT(reversing, 1.0f);
    EXPECT_EQ(lampsOf(*body).tail, 1.0f) << "foot off";
    EXPECT_EQ(lampsOf(*body).head, 1.0f);
}

TEST(AiCarLights, AParkedCarKeepsItsLampsDark) {
    AiWorld ai(false);
    engine::SceneObject* parked = nullptr;
    ai.load("TestTrack", [&](engine::World& w) {
        // The renderer sits on the object itself here, with no Body child and no driver component.
        // Dark means a scale of 0, below the 1 of a driven car with its foot off the brake.
        parked = &w.createObject("Aparcado1");
        parked->addComponent<render::MeshRenderer>().mesh.name = "ai_sedan";
        dressBody(*parked);
        parked->addComponent<CarLights>();
    });
    ai.seconds(1);
    const Lamps l = lampsOf(*parked);
    EXPECT_EQ(l.head, 0.0f);
    EXPECT_EQ(l.tail, 0.0f);
    EXPECT_EQ(l.paint, 1.0f);
}
