// The AI driver's arithmetic, thresholds and single steps: speed figures, the speed-dependent
// steering limit, motor and brake torques, waypoint advance, steering toward the waypoint and its
// easing, the low-speed watchdog, the position save, start-up and the empty-path and
// on-the-waypoint cases.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "ai/GeneralRotation.h"
#include "ai_test_world.h"

using ai_test::Access;
using ai_test::AiWorld;

namespace {

// A car on a straight path, started in a scene of the given name; no simulation unless asked.
struct DriverWorld {
    // The car and path pointers below refer to objects held by this world, so they are good for as
    // long as the DriverWorld lives.
    AiWorld ai;
    CarPropEngine* car = nullptr;
    engine::SceneObject* path = nullptr;

    // Controls stay off unless the car is to drive, so the driver's own ticks leave single
    // steps under test alone.
    explicit DriverWorld(bool physics = false, std::string scene = "TestTrack", int waypoints = 4, bool drive = false)
        : ai(physics) {
        ai_support::AiCarTuning tuning;
        tuning.controlsEnabled = drive;
        ai.load(scene, [&](engine::World& w) {
            if (physics) ai_support::addBox(w, "Ground", {0, -0.5f, 0}, {400, 1, 400});
            path = &ai_support::buildPath(w, "Path", ai_test::straightAhead(waypoints));
            car = &ai_support::buildAiCar(w, "IA1", {0, 0, 0}, 0, path, tuning);
            // Set inside the build callback, before the start calls that add any stored difficulty
            // increase. Nothing is stored here, so the top speed stays 100.
            car->maxSpeed = 100.0f;
        });
        ai.step();
    }
    // The spin commanded for a visible wheel: -15 rolling forward, 15 reversing and 0 stopped. It
    // is set by the driver and is separate from the rpm of the simulated wheel.
    float spinOf(int wheel) const { return car->wheels[wheel]->getComponent<GeneralRotation>()->rotationSpeedX; }
};

// Errors the world caught at a component call.
int callErrors(engine::World& w) {
    int n = 0;
    for (const auto& line : w.log().lines()) n += line.level == engine::Log::Level::Error;
    return n;
}

} // namespace

TEST(AiSpeedFigure, IsOnePointZeroFiveTimesTheRimSpeedForwardAndOnePointEightReversing) {
    struct Row {
        float radius, rpm;
    };
    // The negative row checks that the sign is carried through: 0.5 m at -200 rpm is about -37.7
    // km/h at the rim, so the reversing figure is about -67.9.
    for (const Row r : {Row{0.35f, 100.0f}, Row{0.5f, -200.0f}, Row{0.3f, 0.0f}, Row{0.42f, 1234.5f}}) {
        // Circumference times rpm is metres per minute; dividing by 60 and multiplying by 3.6
        // gives km/h. For 0.35 m at 100 rpm the rim does 13.19 km/h, so the forward figure is
        // 13.85 and the reversing one 23.75.
        const float rimKmh = r.radius * glm::two_pi<float>() * r.rpm / 60.0f * 3.6f;
        // The tolerance has a fixed part, which the row at 0 rpm needs, and a relative part for
        // float rounding at high speeds.
        EXPECT_NEAR(CarPropEngine::forwardSpeedFigure(r.radius, r.rpm), 1.05f * rimKmh, 1e-3f + std::abs(rimKmh) * 1e-5f)
            << r.radius << " m at " << r.rpm << " rpm";
        EXPECT_NEAR(CarPropEngine::reverseSpeedFigure(r.radius, r.rpm), 1.8f * rimKmh, 1e-3f + std::abs(rimKmh) * 1e-5f)
            << r.radius << " m at " << r.rpm << " rpm";
    }
}

TEST(AiDrive, ReadsTheSpeedFigureFromTheFrontLeftWheelOfTheSimulation) {
    DriverWorld d(true, "TestTrack", 4, true);
    // Long enough for the car to be rolling, so the comparison is not merely 0 against 0.
    d.ai.seconds(4);
    for (int i = 0; i < 5; ++i) {
        // Must be read before the step: the driver works from the rpm left by the previous step,
        // and the simulation then changes it.
        const float rpm = d.car->wheelFL->rpm(); // what the next physics tick reads
        d.ai.step();
        EXPECT_FLOAT_EQ(d.car->currentSpeed, CarPropEngine::forwardSpeedFigure(d.car->wheelFL->radius, rpm));
    }
    EXPECT_GT(d.car->currentSpeed, 10.0f) << "the car drives off";
}

TEST(AiDrive, LowersTheSteeringLimitAboveThirtyFiveAndNeverRaisesItAgain) {
    struct Row {
        float maxSpeed, previousSpeed, expected;
    };
    // Above 35 the limit becomes (top speed / speed + limit) / 1.5. At 50 of 100 that is (2 + 45)
    // / 1.5 = 31.33; at exactly 35 it stays 45. The speed is compared with its sign, so -20 counts
    // as slow.
    for (const Row r : {Row{100, 50, (2.0f + 45) / 1.5f}, Row{100, 35, 45}, Row{100, 35.5f, (100 / 35.5f + 45) / 1.5f},
                        Row{60, 120, (0.5f + 45) / 1.5f}, Row{100, 10, 45}, Row{100, -20, 45}}) {
        // A new world for each row, because a lowered limit would carry over into the next.
        DriverWorld d;
        d.car->maxSpeed = r.maxSpeed;
        // Stands for the speed of the last tick. Drive sets the limit from it first and recomputes
        // the speed afterwards, which is why one call both lowers the limit and leaves a speed of
        // 0.
        d.car->currentSpeed = r.previousSpeed;
        Access::Drive(*d.car);
        EXPECT_NEAR(d.car->maxSteerAngle, r.expected, 1e-4f) << "from speed " << r.previousSpeed;
        EXPECT_EQ(d.car->currentSpeed, 0.0f) << "recomputed from the standing wheel";
        Access::Drive(*d.car);
        EXPECT_NEAR(d.car->maxSteerAngle, r.expected, 1e-4f) << "slow again, the limit stays";
    }
    EXPECT_NEAR(CarPropEngine::steerLimitAtSpeed(100, 50, 45), 31.333f, 1e-3f);
}

TEST(AiDrive, MotorTorqueOnAllFourWheelsOnlyBelowTheTopSpeedAndWhenNotBraking) {
    struct Row {
        float maxSpeed;
        bool braking;
        float expected;
    };
    // The standing wheels give a speed figure of 0.
    for (const Row r : {Row{100, false, 80}, Row{100, true, 0}, Row{0, false, 0}, Row{-5, false, 0}, Row{0.01f, false, 80}}) {
        DriverWorld d;
        d.car->maxSpeed = r.maxSpeed;
        d.car->isBraking = r.braking;
        Access::Drive(*d.car);
        for (auto* w : {&d.car->wheelFL, &d.car->wheelFR, &d.car->wheelRL, &d.car->wheelRR})
            EXPECT_EQ((*w)->motorTorque, r.expected) << "top " << r.maxSpeed << " braking " << r.braking;
        // The visible wheels are told to spin in every row, even where braking or the top speed
        // has cut the torque.
        EXPECT_EQ(d.spinOf(0), -15.0f);
    }
}

TEST(AiDrive, ReversingPullsBackAtFullRightLockLogsOnceAndEndsAfterItsTime) {
    DriverWorld d;
    d.car->isDrivingBackwards = true;
    d.car->hasCollided = true;
    // 65 and 7 differ from the 45 and 5 expected at the end, so the checks below can tell a reset
    // from values left alone.
    d.car->maxSteerAngle = 65;
    d.car->turnSpeed = 7;
    // Two steps use 0.04 s and the car still reverses; the third brings it to 0.06 s, past the
    // 0.05 s allowed.
    d.car->reverseDriving = 0.05f;
    Access::DriveInverse(*d.car);
    EXPECT_EQ(d.car->wheelRR->motorTorque, -80.0f);
    // The target is the current limit, here 65, with a positive sign for right lock.
    EXPECT_EQ(d.car->targetSteerAngle, 65.0f);
    EXPECT_EQ(d.spinOf(3), 15.0f);
    EXPECT_TRUE(d.car->isDrivingBackwards);
    Access::DriveInverse(*d.car);
    EXPECT_TRUE(d.car->isDrivingBackwards);
    Access::DriveInverse(*d.car);
    EXPECT_FALSE(d.car->isDrivingBackwards) << "0.05 s of reversing is three steps of 0.02";
    EXPECT_FALSE(d.car->hasCollided);
    // Ending the reversal puts back the steering limit and the turn speed as well as both flags,
    // so normal driving resumes with its usual figures.
    EXPECT_EQ(d.car->maxSteerAngle, 45.0f);
    EXPECT_EQ(d.car->turnSpeed, 5.0f);
    EXPECT_EQ(d.ai.logCount("Vamos allá, marcha atrás"), 1) << "three steps of one reversal";

    d.car->isDrivingBackwards = true; // the next reversal, braking: torque and target stay as they were
    // A full second, so the single step below cannot end the reversal and mix its resets into the
    // checks.
    d.car->reverseDriving = 1;
    d.car->isBraking = true;
    d.car->targetSteerAngle = 3;
    d.car->wheelFL->motorTorque = 12;
    // Differs from the target of 3, so full lock applied despite the brake would show as 40.
    d.car->maxSteerAngle = 40;
    Access::DriveInverse(*d.car);
    EXPECT_EQ(d.car->targetSteerAngle, 3.0f);
    EXPECT_EQ(d.car->wheelFL->motorTorque, 12.0f);
    EXPECT_EQ(d.ai.logCount("Vamos allá, marcha atrás"), 2) << "the next reversal says so again";
}

TEST(AiBraking, RearBrakesAboveTwoAndTheVisibleWheelsStopAtTwoOrLess) {
    struct Row {
        float speed;
        bool braking;
        float rearBrake;
        bool wheelsStop;
    };
    // At 2 or less, sign included, the step stops the visible wheels and leaves brake torque and
    // light timer alone, braking or not. Above 2 the rear torque is 150 when braking and 0 when
    // not.
    for (const Row r : {Row{2.0f, true, 7, true}, Row{1.0f, false, 7, true}, Row{-30.0f, true, 7, true},
                        Row{2.01f, true, 150, false}, Row{50, false, 0, false}}) {
        DriverWorld d;
        Access::Drive(*d.car); // wheels spinning at -15
        // 7 is neither 150 nor 0, so a wheel that still reads 7 was not written to.
        d.car->wheelRL->brakeTorque = d.car->wheelRR->brakeTorque = 7;
        d.car->wheelFL->brakeTorque = 7;
        // Has to follow the Drive call above, which recomputes the speed from the standing wheels
        // and would overwrite it with 0.
        d.car->currentSpeed = r.speed;
        d.car->isBraking = r.braking;
        d.car->brakeLightsTimer = 0.1f;
        Access::Braking(*d.car);
        EXPECT_EQ(d.car->wheelRL->brakeTorque, r.rearBrake) << "speed " << r.speed;
        EXPECT_EQ(d.car->wheelRR->brakeTorque, r.rearBrake) << "speed " << r.speed;
        EXPECT_EQ(d.car->wheelFL->brakeTorque, 7.0f) << "the front wheels never brake";
        EXPECT_EQ(d.spinOf(1), r.wheelsStop ? 0.0f : -15.0f) << "speed " << r.speed;
        // Three outcomes: untouched at low speed, one step of 0.02 off while braking, and back to
        // 0.15 when moving without the brake.
        const float timer = r.wheelsStop ? 0.1f : r.braking ? 0.1f - 0.02f : 0.15f;
        EXPECT_NEAR(d.car->brakeLightsTimer, timer, 1e-6f) << "speed " << r.speed;
    }
}

TEST(AiWaypoints, AdvanceStrictlyInsideTheRadiusOnePerTickAndWrapAfterTheLast) {
    DriverWorld d(false, "TestTrack", 3);
    d.car->Radius = 5;
    // Offsets the car from the waypoint along z alone, so its distance is exactly the size of dz.
    auto placeAt = [&](int node, float dz) {
        d.car->transform().setPosition(d.car->nodes[node]->transform().position() + glm::vec3(0, 0, dz));
    };
    placeAt(0, -5.0f);
    Access::CheckWaypointDistance(*d.car);
    EXPECT_EQ(d.car->currentNode, 0) << "exactly at the radius is not reached";
    // A heading unlike the one at the start, so the check below proves that the rotation was taken
    // at the moment of advancing.
    d.car->transform().setEulerAngles({0, 30, 0});
    placeAt(0, -4.9f);
    Access::CheckWaypointDistance(*d.car);
    EXPECT_EQ(d.car->currentNode, 1);
    EXPECT_EQ(d.car->previousNode, 0);
    // For unit quaternions a dot product of 1 means the same rotation, which avoids comparing four
    // components.
    EXPECT_NEAR(glm::dot(d.car->rotacionInicio, engine::quatFromEuler({0, 30, 0})), 1.0f, 1e-5f);
    placeAt(1, 0);
    Access::CheckWaypointDistance(*d.car);
    EXPECT_EQ(d.car->currentNode, 2);
    EXPECT_EQ(d.car->previousNode, 1);
    placeAt(2, 0);
    Access::CheckWaypointDistance(*d.car);
    EXPECT_EQ(d.car->currentNode, 0) << "the last waypoint wraps to the first";
    // Reaching waypoint 2 would suggest a previous index of 2, but the wrap writes just the
    // current index. Code that reads previousNode must expect 1 here.
    EXPECT_EQ(d.car->previousNode, 1) << "and leaves the previous index alone";

    d.car->Radius = 0;
    // The distance is 0 as well, and 0 < 0 is false.
    placeAt(0, 0);
    Access::CheckWaypointDistance(*d.car);
    EXPECT_EQ(d.car->currentNode, 0) << "a radius of 0 reaches nothing";
}

TEST(AiSteering, TowardTheWaypointAsAFractionOfTheLimit) {
    struct Row {
        glm::vec3 waypointLocal;
        float expected;
    };
    // The target is local x divided by the full distance, times the limit of 45. For (3, 4, 0)
    // that is 3 / 5 * 45 = 27, so height counts. A waypoint straight behind gives 0, the same as
    // one straight ahead, and a distance of zero gives 0 too.
    for (const Row r : {Row{{0, 0, 10}, 0}, Row{{10, 0, 0}, 45}, Row{{-3, 0, 3}, -45 / std::sqrt(2.0f)},
                        Row{{0, 0, -10}, 0}, Row{{3, 4, 0}, 27}, Row{{0, 0, 0}, 0}}) {
        DriverWorld d;
        // With the car turned, steering worked out from world coordinates would give different
        // angles and fail the rows.
        d.car->transform().setEulerAngles({0, 90, 0}); // facing +x: local +x is world -z
        d.car->nodes[0]->transform().setPosition(d.car->transform().transformPoint(r.waypointLocal));
        // A value no row expects, so the rows for 0 pass only if the target is really written.
        d.car->targetSteerAngle = 99;
        Access::ApplySteer(*d.car);
        EXPECT_NEAR(d.car->targetSteerAngle, r.expected, 1e-3f) << "waypoint at local " << r.waypointLocal.x << ","
                                                                << r.waypointLocal.y << "," << r.waypointLocal.z;
        EXPECT_FALSE(std::isnan(d.car->targetSteerAngle));
    }
    DriverWorld d;
    d.car->avoiding = true;
    d.car->targetSteerAngle = 7;
    Access::ApplySteer(*d.car);
    EXPECT_EQ(d.car->targetSteerAngle, 7.0f) << "the sensors' swerve stands";
}

TEST(AiSteering, StandingOnTheWaypointKeepsTheWheelsAndTheSimulationFinite) {
    DriverWorld d(true, "TestTrack", 4, true);
    // Makes the vector to the waypoint zero long, the case where dividing by its length would give
    // NaN.
    d.car->nodes[0]->transform().setPosition(d.car->transform().position());
    d.car->Radius = 0; // so the car keeps aiming at the waypoint it stands on
    d.ai.step(3);
    // isfinite rejects both NaN and infinity. The position is checked too, because a bad wheel
    // angle would spread through the simulation to the body.
    EXPECT_TRUE(std::isfinite(d.car->wheelFL->steerAngle));
    EXPECT_TRUE(std::isfinite(d.car->transform().position().x));
}

TEST(AiSteering, FrontWheelsEaseTowardTheTargetByFrameTimeTimesTurnSpeed) {
    struct Row {
        float turnSpeed, expected;
    };
    // The share covered in one step is 0.02 * turn speed, held between 0 and 1. Speed 5 gives 0.1
    // of 20, which is 2; speed 100 would give 2 and is held at 1, landing on 20 without overshoot;
    // -10 is held at 0.
    for (const Row r : {Row{5, 2.0f}, Row{0, 0.0f}, Row{100, 20.0f}, Row{-10, 0.0f}}) {
        DriverWorld d;
        d.ai.world.frame(0.0f); // outside a physics tick: the frame time is 0 — step inside one
        d.car->turnSpeed = r.turnSpeed;
        d.car->targetSteerAngle = 20;
        // Runs the easing from inside a physics tick, where the frame time is 0.02.
        struct Lerp : engine::Component {
            CarPropEngine* car;
            explicit Lerp(CarPropEngine* c) : car(c) {}
            void physicsTick() override { Access::LerpToSteerAngle(*car); }
        };
        auto& lerp = d.ai.world.createObject("Lerp").addComponent<Lerp>(d.car);
        d.ai.step();
        lerp.setEnabled(false);
        EXPECT_NEAR(d.car->wheelFL->steerAngle, r.expected, 1e-4f) << "turn speed " << r.turnSpeed;
        EXPECT_NEAR(d.car->wheelFR->steerAngle, r.expected, 1e-4f);
        EXPECT_EQ(d.car->wheelRL->steerAngle, 0.0f) << "the rear wheels never steer";
    }
}

TEST(AiWatchdog, LowSpeedStartsACountdownBelowTenAndSavesThePositionAboveForty) {
    struct Row {
        float speed;
        bool circuitOut;
        bool countdown;
        bool saves;
    };
    // Both limits are strict and use the signed speed: 10 starts no countdown, -40 does, and 40
    // does not save. The last row is fast enough to save but is off the circuit, which forbids it.
    for (const Row r : {Row{9.99f, false, true, false}, Row{10, false, false, false}, Row{-40, false, true, false},
                        Row{40, false, false, false}, Row{40.01f, false, false, true}, Row{80, true, false, false}}) {
        DriverWorld d;
        d.car->transform().setPosition({3, 0.6f, 4});
        d.car->awaitingRespawn = false;
        d.car->respawnTimer = 4;
        // Less than one step, so the save timer runs out within this single call.
        d.car->savePositionTimer = 0.01f;
        d.car->currentSpeed = r.speed;
        d.car->circuitOut = r.circuitOut;
        // Lets the saved index show whether a save took place.
        d.car->currentNode = 2;
        Access::WatchRespawnAndSave(*d.car);
        EXPECT_EQ(d.car->awaitingRespawn, r.countdown) << "speed " << r.speed;
        // Starting the countdown also runs its first step at once, within the same call.
        EXPECT_EQ(d.car->respawnTimer < 4.0f, r.countdown) << "the countdown's first step ran, speed " << r.speed;
        EXPECT_EQ(d.car->saveCurrentNode == 2, r.saves) << "speed " << r.speed;
        // A save winds the timer back to 4 s. Without one it goes below zero and stays expired,
        // here at -0.01.
        EXPECT_NEAR(d.car->savePositionTimer, r.saves ? 4.0f : 0.01f - 0.02f, 1e-6f) << "speed " << r.speed;
        if (r.saves) {
            EXPECT_EQ(d.car->currentPosition, glm::vec3(3, 0.6f, 4));
        }
    }
}

TEST(AiWatchdog, FourSecondsBelowTenClearTheHoldAndTenOrMoreResetsTheClock) {
    struct Row {
        float speed;
        int ticks;
        bool cleared;
    };
    // 4 s are 200 steps of 0.02; the clock must go past 4.
    for (const Row r : {Row{9.99f, 199, false}, Row{9.99f, 202, true}, Row{10, 400, false}, Row{-15, 202, true}}) {
        DriverWorld d(false, "MainMenu"); // no hold-off routine there to clear the flag
        d.ai.seconds(2);                  // past the appearing blink, which clears it too
        d.car->currentSpeed = r.speed;    // a still car's speed figure is not recomputed
        d.car->awaitingRespawn = true;
        // Discards what the clock gathered during the two seconds above, so the ticks are counted
        // from here.
        d.car->mitiempo = 0;
        d.ai.step(r.ticks);
        EXPECT_EQ(!d.car->awaitingRespawn, r.cleared) << "speed " << r.speed << " for " << r.ticks << " ticks";
    }
}

TEST(AiStartUp, TakesItsFiguresRaisesTheTopSpeedAndListsTheWaypointsDepthFirst) {
    struct Row {
        bool written;
        float increase;
        float expectedTop;
    };
    for (const Row r : {Row{false, 0, 100}, Row{true, 12.5f, 112.5f}, Row{true, -20, 80}}) {
        AiWorld ai(false);
        // Must be stored before the scene loads, since start-up is when the figure is read.
        if (r.written) ai.game.store.writeFloat("DifficultyIncrease", r.increase);
        CarPropEngine* car = nullptr;
        std::vector<engine::SceneObject*> expectedOrder;
        ai.load("TestTrack", [&](engine::World& w) {
            auto& path = w.createObject("Path");
            auto& a = w.createObject("A", &path);
            auto& a1 = w.createObject("A1", &a);
            auto& a2 = w.createObject("A2", &a);
            auto& hidden = w.createObject("Hidden", &path);
            w.createObject("UnderHidden", &hidden);
            // Switching off Hidden leaves out its child as well, though the child itself is not
            // switched off.
            hidden.setActive(false);
            auto& b = w.createObject("B", &path);
            // Each parent comes before its children, and the Path object itself is not a waypoint.
            expectedOrder = {&a, &a1, &a2, &b};
            ai_support::AiCarTuning t;
            t.maxSpeed = 100;
            car = &ai_support::buildAiCar(w, "IA1", {5, 0, 7}, 90, &path, t);
            // Start-up inverts this mask: 0x0000ff00 goes in and 0xffff00ff comes out.
            car->layerMask.bits = 0x0000ff00u;
            car->maxSteerAngle = 40;
            car->centerOfMass = {0, -0.4f, 0.1f};
        });
        ai.step();
        EXPECT_EQ(car->maxSpeed, r.expectedTop);
        // The figure kept as the original is the one after the increase, so restoring it does not
        // lose the difficulty.
        EXPECT_EQ(car->originalMaxSpeed, r.expectedTop);
        EXPECT_EQ(car->originalSteerAngle, 40.0f);
        EXPECT_EQ(car->layerMask.bits, 0xffff00ffu) << "the scene names the layers to ignore";
        EXPECT_EQ(car->thisScene, "TestTrack");
        EXPECT_EQ(car->currentPosition, glm::vec3(5, 0.6f, 7));
        EXPECT_NEAR(glm::dot(car->rotacionInicio, engine::quatFromEuler({0, 90, 0})), 1.0f, 1e-5f);
        EXPECT_EQ(car->object().getComponent<physics::RigidBody>()->centerOfMass, glm::vec3(0, -0.4f, 0.1f));
        EXPECT_EQ(car->originalDrag, 0.1f);
        ASSERT_EQ(car->nodes.size(), expectedOrder.size());
        for (std::size_t i = 0; i < expectedOrder.size(); ++i) EXPECT_EQ(car->nodes[i].get(), expectedOrder[i]) << i;
        EXPECT_FALSE(ai.game.store.contains("DifficultyIncrease") && !r.written) << "reading writes nothing";
    }
}

TEST(AiStartUp, RespawningIsHeldOffForTenSecondsOfRealTimeOutsideTheMainMenu) {
    for (const std::string scene : {"TestTrack", "MainMenu"}) {
        DriverWorld d(false, scene);
        d.ai.game.seconds(2); // the appearing blink clears the hold: put it back
        d.car->awaitingRespawn = true;
        d.ai.world.time().setTimeScale(0.25f); // real time counts, not game time
        d.car->currentSpeed = 50; // and keep the watchdog quiet
        // With the 2 s above this makes 9.8 s, just short of ten; the next 0.4 s bring it to 10.2.
        // Counted in game time at a quarter speed, the hold would still be on at the end.
        d.ai.game.seconds(7.8);
        EXPECT_TRUE(d.car->awaitingRespawn) << scene;
        d.ai.game.seconds(0.4);
        // The main menu starts no hold-off routine, so there the flag put back by hand stays set.
        EXPECT_EQ(d.car->awaitingRespawn, scene == "MainMenu") << scene;
    }
}

TEST(AiDisabled, KeepsTorqueAndSteeringAndStopsTheVisibleWheels) {
    DriverWorld d(true, "TestTrack", 4, true);
    d.ai.seconds(2);
    // Confirms that the wheels were spinning, or the zeros at the end would prove nothing.
    ASSERT_EQ(d.spinOf(0), -15.0f);
    d.car->controlsEnabled = false;
    // Marker values: a driver still writing torque or steering would replace them within the five
    // steps.
    d.car->wheelFL->motorTorque = 33;
    d.car->wheelFR->steerAngle = 12;
    d.ai.step(5);
    EXPECT_EQ(d.car->wheelFL->motorTorque, 33.0f);
    EXPECT_EQ(d.car->wheelFR->steerAngle, 12.0f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.spinOf(i), 0.0f);
}

TEST(AiEmptyPath, NoSteeringTargetNoAdvanceAndNoRespawn) {
    DriverWorld d(true, "TestTrack", 0, true);
    ASSERT_TRUE(d.car->nodes.empty());
    d.car->targetSteerAngle = 0;
    // Wide enough that a waypoint near the car would count as reached, so the index staying at 0
    // comes from the empty list.
    d.car->Radius = 1000;
    float longestStep = 0;
    glm::vec3 last = d.car->transform().position();
    // Long enough for several countdowns: the car starts slow, and is stopped now and then.
    for (int i = 0; i < 25 * 50; ++i) {
        // Every 8 s, so the speed falls below ten again and the watchdog has cause to start
        // another countdown.
        if (i % 400 == 0) d.car->object().getComponent<physics::RigidBody>()->setVelocity({0, 0, 0});
        d.ai.step();
        longestStep = std::max(longestStep, glm::distance(d.car->transform().position(), last));
        last = d.car->transform().position();
    }
    EXPECT_EQ(d.car->currentNode, 0);
    EXPECT_EQ(d.car->targetSteerAngle, 0.0f);
    // One metre in a step of 0.02 s is 180 km/h, well above what this car drives, so a longer step
    // could only be a respawn.
    EXPECT_LT(longestStep, 1.0f) << "never put anywhere";
    // An exception from a component is caught by the world and logged, so without this check it
    // would pass unnoticed.
    EXPECT_EQ(callErrors(d.ai.world), 0);
}
