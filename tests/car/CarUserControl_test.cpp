// The player car control: the axes become drive commands, the extra push at full throttle below
// 25 mph, and the speed readout with its rounding.
#include <gtest/gtest.h>

#include <cmath>

#include "car/CarUserControl.h"
#include "physics/drive_controller.h"
#include "physics/rigid_body.h"
#include "ui/text_label.h"

namespace {

// A world without a simulation: the body keeps the velocity a test gives it, and the forces
// added to it pile up where the test can read them.
struct CarControl : ::testing::Test {
    engine::World world;
    // These four are borrowed pointers: the world creates the objects and components, and SetUp
    // fills the pointers in afresh for each test.
    physics::RigidBody* body = nullptr;
    physics::DriveController* drive = nullptr;
    CarUserControl* control = nullptr;
    ui::TextLabel* readout = nullptr;

    void SetUp() override {
        world.log().setEcho(false);
        auto& label = world.createObject("Velocidad");
        readout = &label.addComponent<ui::TextLabel>();
        auto& car = world.createObject("Coche1");
        car.setTag("Player");
        // The car is turned 30 degrees so that its forward axis is not a world axis. A push of 50
        // sent along world z by mistake would measure only 50 * cos 30, about 43.3, and fail.
        car.transform().setRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)));
        body = &car.addComponent<physics::RigidBody>();
        body->mass = 1200.0f;
        drive = &car.addComponent<physics::DriveController>();
        control = &car.addComponent<CarUserControl>();
        control->texto = readout;
        world.frame(0.0f);
    }

    glm::vec3 forward() const { return body->transform().forward(); }
    // The slowest velocity along the car's forward axis at which the drive controller reports
    // at least this speed.
    void rollAt(float mph) {
        float ms = mph / physics::DriveController::kMphPerMetrePerSecond;
        body->setVelocity(forward() * ms);
        // The division can round so that the speed read back falls just short of mph. Stepping up
        // one float at a time ends on the first value that reaches it, which the 25 mph row needs:
        // a hair below 25 would still earn the push.
        while (drive->currentSpeed() < mph) {
            ms = std::nextafter(ms, 1e9f);
            body->setVelocity(forward() * ms);
        }
    }
    void axes(float h, float v) {
        world.input().setAxis(engine::kHorizontalAxis, h);
        world.input().setAxis(engine::kVerticalAxis, v);
    }
    // The forward force the control added during one physics step.
    float pushOfOneStep() {
        // Nothing clears the pending force between steps, so the push is the difference across one
        // frame, measured along the car's forward axis only.
        const float before = glm::dot(body->pendingForce(), forward());
        world.frame(engine::Time::kPhysicsStep);
        return glm::dot(body->pendingForce(), forward()) - before;
    }
};

} // namespace

TEST_F(CarControl, FullThrottleBelow25MphGetsThePushAlongTheCarsForwardAxis) {
    struct Case {
        float vertical, mph;
        int aceleracion;
        float push;
    } cases[] = {
        {1.0f, 24.9f, 50, 50.0f}, {1.0f, 0.0f, 73, 73.0f}, {1.0f, 25.0f, 50, 0.0f}, {1.0f, 40.0f, 50, 0.0f},
        {0.99f, 0.0f, 50, 0.0f},  {-1.0f, 0.0f, 50, 0.0f}, {1.0f, 0.0f, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "v " << c.vertical << " at " << c.mph << " mph, aceleracion " << c.aceleracion);
        control->aceleracion = c.aceleracion;
        axes(0.0f, c.vertical);
        rollAt(c.mph);
        EXPECT_NEAR(pushOfOneStep(), c.push, 1e-3f);
    }
}

// The sign of the axis picks the pedal and the other one gets zero. The footbrake keeps the
// negative sign, so -0.25 arrives as throttle 0 and footbrake -0.25.
TEST_F(CarControl, OneVerticalAxisDrivesForwardAndBrakesOrReverses) {
    struct Case {
        float h, v, steering, throttle, footbrake;
    } cases[] = {
        {-0.4f, 0.6f, -0.4f, 0.6f, 0.0f},
        {1.0f, -1.0f, 1.0f, 0.0f, -1.0f},
        {0.0f, -0.25f, 0.0f, 0.0f, -0.25f},
    };
    for (const Case& c : cases) {
        axes(c.h, c.v);
        world.frame(engine::Time::kPhysicsStep);
        EXPECT_FLOAT_EQ(drive->lastSteering(), c.steering);
        EXPECT_FLOAT_EQ(drive->lastAccel(), c.throttle);
        EXPECT_FLOAT_EQ(drive->lastFootbrake(), c.footbrake);
    }
}

TEST_F(CarControl, ReadoutIsOneAndAHalfTimesTheSpeedRoundedToWholeKm) {
    struct Case {
        float mph;
        const char* text;
    } cases[] = {{30.0f, "45KM"}, {16.7f, "25KM"}, {16.6f, "25KM"}, {16.3f, "24KM"}, {0.0f, "0KM"}, {100.0f, "150KM"}};
    for (const Case& c : cases) {
        rollAt(c.mph);
        world.frame(engine::Time::kPhysicsStep);
        EXPECT_EQ(readout->text, c.text) << c.mph << " mph";
    }
}

TEST_F(CarControl, DisabledControlSendsNothingAndTheReadoutKeepsItsLastText) {
    rollAt(30.0f);
    axes(0.5f, 1.0f);
    world.frame(engine::Time::kPhysicsStep);
    ASSERT_EQ(readout->text, "45KM");
    control->setEnabled(false);
    // At 10 mph with full throttle an enabled control would add its push, write 15KM and steer to
    // -1, so each check below would notice if it still ran.
    rollAt(10.0f);
    axes(-1.0f, 1.0f);
    EXPECT_FLOAT_EQ(pushOfOneStep(), 0.0f);
    EXPECT_EQ(readout->text, "45KM");
    EXPECT_FLOAT_EQ(drive->lastSteering(), 0.5f) << "no move while disabled";
}

// The first three rows lie on 22 / (22 + mph): 22 / 44 is 0.5 and 22 / 66 is a third. At 90 mph
// that would give about 0.2, but the row expects the floor kLeastKeyLock.
TEST_F(CarControl, KeysReachLessLockTheFasterTheCarGoesWhileAStickKeepsItsOwn) {
    struct Case {
        float mph;
        float keyLock; // of full lock, for a held key at full axis
    } cases[] = {{0.0f, 1.0f}, {22.0f, 0.5f}, {44.0f, 1.0f / 3.0f}, {90.0f, CarUserControl::kLeastKeyLock}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mph << " mph");
        rollAt(c.mph);
        world.input().setAxis(engine::kHorizontalAxis, -1.0f, engine::Input::AxisSource::Keys);
        world.frame(engine::Time::kPhysicsStep);
        EXPECT_NEAR(drive->lastSteering(), -c.keyLock, 2e-3f);
        rollAt(c.mph);
        // With no source named the axis does not count as keys, so 0.8 must arrive whole, even at
        // 22 and 44 mph where a key is held to 0.5 and a third.
        world.input().setAxis(engine::kHorizontalAxis, 0.8f);
        world.frame(engine::Time::kPhysicsStep);
        EXPECT_FLOAT_EQ(drive->lastSteering(), 0.8f);
    }
}
