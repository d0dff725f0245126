// Physics wheels on a car body: motor torque and rpm, brakes, steering direction in the game's
// frame, suspension and pose, and the enabled flag.
#include <gtest/gtest.h>
#include "physics/detail/simulation.h"
#include "physics/physics.h"
#include "test_world.h"

namespace physics {
namespace {

using testworld::addCarBody;
using testworld::addFourWheels;
using testworld::addGround;
using testworld::run;

// Drives a four-wheeled car on flat ground and checks what its wheels report and do to the body.
// Building a WheeledCar creates the ground, body and wheels inside its own Simulation and runs it
// for a second, so a test starts from a car at rest on its springs. Tests then set torque, brake,
// steering or the enabled flag, step the simulation, and compare wheel readings with the body's
// motion. The body and wheel pointers refer to objects created by sim and are of use only as long
// as it lives.
struct WheeledCar {
    Simulation sim;
    Body* body = nullptr;
    std::array<Wheel*, 4> wheels{};

    explicit WheeledCar(float headingDegrees = 0.0f) {
        addGround(sim);
        body = &addCarBody(sim, {0.0f, 0.6f, 0.0f}, headingDegrees);
        wheels = addFourWheels(sim, *body);
        run(sim, 1.0f); // settle on the springs
    }
    void setMotor(float torque) {
        for (Wheel* w : wheels) w->setMotorTorque(torque);
    }
    void setBrake(float torque) {
        for (Wheel* w : wheels) w->setBrakeTorque(torque);
    }
    // Turns only wheels 0 and 1, the front pair in the order addFourWheels returns them.
    void setSteer(float degrees) {
        wheels[0]->setSteerAngle(degrees);
        wheels[1]->setSteerAngle(degrees);
    }
    // Signed speed along the car's own heading: negative when it rolls backward, and sideways
    // sliding does not count.
    float forwardSpeed() const { return glm::dot(body->velocity(), body->forward()); }
};

TEST(Wheel, SettledCarRestsOnItsSprings) {
    WheeledCar car;
    for (Wheel* w : car.wheels) {
        EXPECT_TRUE(w->isGrounded());
        EXPECT_GT(w->suspensionLength(), 0.05f);
        // Shorter than at rest length means that the spring carries load; the lower limit above
        // shows that it has not collapsed.
        EXPECT_LT(w->suspensionLength(), w->def().suspensionRestLength);
        EXPECT_NEAR(w->worldPose().position.y, w->radius(), 0.01f) << "wheel centre one radius above the road";
        EXPECT_EQ(w->groundHit().userId, 900u);
    }
    EXPECT_NEAR(glm::length(car.body->velocity()), 0.0f, 0.01f);
}

TEST(Wheel, MotorTorqueRollsForwardWithPositiveRpmAndBackwardWithNegative) {
    for (float torque : {300.0f, -300.0f}) {
        SCOPED_TRACE(torque);
        WheeledCar car;
        car.setMotor(torque);
        run(car.sim, 3.0f);
        const float speed = car.forwardSpeed();
        // Must hold for the sign check below to mean anything: with negative torque a car standing
        // still would also pass as "not forward".
        EXPECT_GT(std::abs(speed), 2.0f);
        EXPECT_EQ(speed > 0.0f, torque > 0.0f);
        for (Wheel* w : car.wheels) {
            EXPECT_EQ(w->rpm() > 0.0f, torque > 0.0f);
            // Turns per second times the circumference. A 0.3 m wheel at 60 rpm, for example,
            // gives about 1.88 m/s.
            const float rimSpeed = w->rpm() / 60.0f * 2.0f * glm::pi<float>() * w->radius();
            EXPECT_NEAR(rimSpeed, speed, std::abs(speed) * 0.1f) << "rpm follows the rolling";
        }
        EXPECT_NEAR(car.body->pose().position.x, 0.0f, 0.05f) << "drives straight";
    }
}

TEST(Wheel, BrakeTorqueStopsTheCarAndHoldsIt) {
    WheeledCar car;
    car.setMotor(600.0f);
    run(car.sim, 3.0f);
    ASSERT_GT(car.forwardSpeed(), 5.0f);
    car.setMotor(0.0f);
    car.setBrake(1000.0f);
    int steps = 0;
    // The limit on steps ends the loop if the brakes never stop the car, and the check below then
    // fails instead of the test hanging.
    while (car.forwardSpeed() > 0.01f && steps < 500) {
        car.sim.step();
        ++steps;
    }
    EXPECT_LT(steps, 250) << "stopped within 5 s";
    // The loop also ends when the speed drops below zero, so these two seconds show that the
    // brakes hold the car and do not push it backward.
    run(car.sim, 2.0f);
    EXPECT_NEAR(car.forwardSpeed(), 0.0f, 0.01f);
    for (Wheel* w : car.wheels) EXPECT_NEAR(w->rpm(), 0.0f, 1.0f);
}

TEST(Wheel, StrongerBrakeStopsSooner) {
    float distances[2];
    const float torques[2] = {300.0f, 900.0f};
    for (int i = 0; i < 2; ++i) {
        WheeledCar car;
        car.setMotor(600.0f);
        run(car.sim, 3.0f);
        car.setMotor(0.0f);
        car.setBrake(torques[i]);
        // Measured from the moment of braking. Both cars have had the same run-up, so only the
        // brake torque differs.
        const float start = car.body->pose().position.z;
        run(car.sim, 8.0f);
        distances[i] = car.body->pose().position.z - start;
    }
    // With three times the torque an ideal brake needs a third of the distance; 0.6 leaves room
    // for whatever else slows or limits the car.
    EXPECT_LT(distances[1], distances[0] * 0.6f);
}

// Left-handed, y up: driving toward +z with a positive steer angle ends up toward +x.
TEST(Wheel, PositiveSteerAngleTurnsRightWhateverTheHeading) {
    struct Case {
        float heading;
        float steer;
        glm::vec3 expectedSide;
    };
    const Case cases[] = {
        {0.0f, 20.0f, {1, 0, 0}},    // facing +z, right is +x
        {0.0f, -20.0f, {-1, 0, 0}},  // negative turns left
        {180.0f, 20.0f, {-1, 0, 0}}, // facing -z, right is -x
        {90.0f, 20.0f, {0, 0, -1}},  // facing +x, right is -z
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.heading) + " / " + ::testing::PrintToString(c.steer));
        WheeledCar car(c.heading);
        const glm::vec3 start = car.body->pose().position;
        const glm::vec3 startForward = car.body->forward();
        car.setSteer(c.steer);
        car.setMotor(250.0f);
        // Read before any step, so the wheel pose has to show the new steer angle at once. The
        // sine of 20 degrees is 0.34, just above the limit.
        EXPECT_GT(glm::dot(car.wheels[0]->worldPose().rotation * glm::vec3(0, 0, 1), c.expectedSide), 0.3f)
            << "wheel pose shows the steering";
        run(car.sim, 3.0f);
        const glm::vec3 moved = car.body->pose().position - start;
        EXPECT_GT(glm::dot(moved, startForward), 2.0f);
        EXPECT_GT(glm::dot(moved, c.expectedSide), 1.0f);
        EXPECT_GT(glm::dot(car.body->forward(), c.expectedSide), 0.2f) << "heading turned that way";
    }
}

TEST(Wheel, PoseSpinsForwardWhenRollingForward) {
    WheeledCar car;
    car.setMotor(200.0f);
    // Only two steps, so that the wheel has turned a little. After more than half a turn its up
    // axis would point backward and the check would no longer tell the direction.
    car.sim.step();
    car.sim.step();
    // Rolling toward +z, the top of the wheel moves forward: its up axis tips toward +z.
    const glm::vec3 up = car.wheels[2]->worldPose().rotation * glm::vec3(0, 1, 0);
    EXPECT_GT(up.z, 0.0f);
}

TEST(Wheel, DisabledWheelsGiveNoContactAndTheBodyDrops) {
    WheeledCar car;
    const float rideHeight = car.body->pose().position.y;
    for (Wheel* w : car.wheels) w->setEnabled(false);
    run(car.sim, 1.5f);
    for (Wheel* w : car.wheels) EXPECT_FALSE(w->isGrounded());
    // The box collider's underside is 0.15 m below the body's origin (centre 0.2, half height
    // 0.35), so on flat ground the body comes to rest near y = 0.15.
    EXPECT_LT(car.body->pose().position.y, rideHeight - 0.3f) << "resting on its box collider";
    for (Wheel* w : car.wheels) w->setEnabled(true);
    run(car.sim, 1.5f);
    EXPECT_NEAR(car.body->pose().position.y, rideHeight, 0.02f);
}

TEST(Wheel, AirborneWheelIsNotGroundedAndSpinsFree) {
    WheeledCar car;
    // High enough that the car is still far above the road after the half second of braking below.
    car.body->setPose({{0, 20, 0}, glm::quat(1, 0, 0, 0)});
    car.setMotor(50.0f);
    car.sim.step();
    car.sim.step();
    for (Wheel* w : car.wheels) {
        EXPECT_FALSE(w->isGrounded());
        // Exact equality: with nothing beneath it the spring is fully extended, not merely close
        // to it.
        EXPECT_EQ(w->suspensionLength(), w->def().suspensionRestLength);
        EXPECT_GT(w->rpm(), 0.0f);
    }
    car.setMotor(0.0f);
    car.setBrake(100.0f);
    run(car.sim, 0.5f);
    // Exactly zero, so the brake has to stop at standstill and may not leave a wheel turning
    // slowly or spinning backward.
    for (Wheel* w : car.wheels) EXPECT_EQ(w->rpm(), 0.0f);
}

} // namespace
} // namespace physics
