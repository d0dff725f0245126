// The drive model's contract: speed in miles per hour, inputs clamped, footbrake that brakes
// then reverses, handbrake, slip limit and brake torque as tuning, gears and revs, and a car
// that accelerates, stops and corners like a car.
#include <gtest/gtest.h>
#include "physics/detail/drive_model.h"
#include "physics/physics.h"
#include "test_world.h"

namespace physics {
namespace {

using testworld::addCarBody;
using testworld::addGround;

// Metres per second to miles per hour: 10 m/s is about 22.4 mph.
constexpr float mph = 2.23693629f;

// One car on its own ground in its own simulation, so several can be compared in a test without
// meeting. The simulation is declared first and therefore outlives the drive model that refers to
// it.
struct Car {
    Simulation sim;
    Body* body = nullptr;
    std::unique_ptr<DriveModel> drive;

    explicit Car(const DriveModelDef& def = {}) {
        addGround(sim);
        body = &addCarBody(sim);
        drive = std::make_unique<DriveModel>(sim, *body, def);
        // A second without input lets the car settle on its wheels before a test measures
        // anything.
        hold(0, 0, 0, 0, 1.0f);
    }
    // Calls move once per physics tick, as the controlling component does.
    void hold(float steering, float throttle, float footbrake, float handbrake, float seconds) {
        // Rounds to the nearest step, so a hold of exactly fixedStep is one step, which the loops
        // below use to look at the car after each one.
        const int steps = static_cast<int>(seconds / fixedStep + 0.5f);
        for (int i = 0; i < steps; ++i) {
            drive->move(steering, throttle, footbrake, handbrake);
            sim.step();
        }
    }
    // The signed position along world z: it goes negative in reverse, and equals the way driven
    // only while the car keeps straight.
    float distanceDriven() const { return body->pose().position.z; }
};

TEST(DriveModel, CurrentSpeedIsBodySpeedInMphAndNeverNegative) {
    Car car;
    struct Case {
        glm::vec3 velocity;
        float expected;
    };
    // The speed is the length of the velocity, so (3, 0, 4) counts as 5 m/s and reversing at 10
    // reads the same as driving at 10.
    const Case cases[] = {{{0, 0, 10}, 10 * mph}, {{0, 0, -10}, 10 * mph}, {{3, 0, 4}, 5 * mph}, {{0, 0, 0}, 0}};
    for (const Case& c : cases) {
        // No step runs before the reading, so currentSpeed has to come from the body and not from
        // a value stored by move.
        car.body->setVelocity(c.velocity);
        EXPECT_NEAR(car.drive->currentSpeed(), c.expected, 1e-4f);
    }
}

TEST(DriveModel, AcceleratesToHundredKmhInABelievableTimeAndStopsAtTopSpeed) {
    Car car;
    float seconds = 0.0f;
    // 100 km/h is about 27.8 m/s. The 30 s cap ends the loop for a car that is too slow, which the
    // upper bound below then reports.
    while (car.body->velocity().z * 3.6f < 100.0f && seconds < 30.0f) {
        car.hold(0, 1, 0, 0, fixedStep);
        seconds += fixedStep;
    }
    EXPECT_GT(seconds, 5.0f);
    EXPECT_LT(seconds, 14.0f);
    EXPECT_GE(car.drive->gear(), 2) << "shifted up on the way";
    car.hold(0, 1, 0, 0, 40.0f);
    EXPECT_NEAR(car.body->velocity().z, car.drive->def().topSpeed, 1.0f);
    EXPECT_NEAR(car.body->pose().position.x, 0.0f, 0.5f) << "drives straight";
}

TEST(DriveModel, FootbrakeBrakesWhileRollingForwardThenReverses) {
    Car car;
    car.hold(0, 1, 0, 0, 4.0f);
    float speed = car.drive->forwardSpeed();
    ASSERT_GT(speed, 10.0f);
    // While still rolling forward it only slows down, never speeding up.
    while (car.drive->forwardSpeed() > 0.3f) {
        car.hold(0, 0, -1, 0, fixedStep);
        EXPECT_LE(car.drive->forwardSpeed(), speed + 1e-4f);
        EXPECT_GE(car.drive->gear(), 0);
        speed = car.drive->forwardSpeed();
    }
    car.hold(0, 0, -1, 0, 3.0f);
    EXPECT_LT(car.drive->forwardSpeed(), -2.0f);
    EXPECT_EQ(car.drive->gear(), -1);
    // The forward speed is negative here, while the speed for display stays positive.
    EXPECT_GT(car.drive->currentSpeed(), 0.0f);
    EXPECT_LT(car.drive->wheel(WheelPosition::RearLeft).rpm(), 0.0f);
    // Throttle again: brakes the backward roll through the wheels and drives forward.
    car.hold(0, 1, 0, 0, 4.0f);
    EXPECT_GT(car.drive->forwardSpeed(), 2.0f);
    EXPECT_GE(car.drive->gear(), 0);
}

TEST(DriveModel, FootbrakeFromStandstillReverses) {
    Car car;
    car.hold(0, 0, -1, 0, 2.0f);
    EXPECT_LT(car.drive->forwardSpeed(), -1.0f);
    EXPECT_LT(car.distanceDriven(), -0.5f);
}

TEST(DriveModel, InputsAreClamped) {
    Car a;
    Car b;
    a.hold(5, 7, 0, 0, 2.0f);
    b.hold(1, 1, 0, 0, 2.0f);
    // Equal hashes mean equal poses bit for bit, so 5 and 7 must have become 1 before anything
    // used them.
    EXPECT_EQ(a.sim.poseHash(), b.sim.poseHash());
    EXPECT_FLOAT_EQ(a.drive->wheel(WheelPosition::FrontLeft).steerAngle(), a.drive->def().maxSteerAngle);

    Car c;
    c.hold(-3, 0, 0, 0, 0.1f);
    EXPECT_FLOAT_EQ(c.drive->wheel(WheelPosition::FrontRight).steerAngle(), -c.drive->def().maxSteerAngle);
    c.hold(0, -1, 0.5f, -2, 2.0f); // negative throttle, positive footbrake: nothing
    EXPECT_NEAR(c.drive->forwardSpeed(), 0.0f, 0.05f);
    c.hold(0, 0, -9, 0, 1.0f);
    // Repeats the calls made on c with one difference, -1 for -9 in the last, so a differing hash
    // can only come from the footbrake's clamp.
    Car d;
    d.hold(-3, 0, 0, 0, 0.1f);
    d.hold(0, -1, 0.5f, -2, 2.0f);
    d.hold(0, 0, -1, 0, 1.0f);
    EXPECT_EQ(c.sim.poseHash(), d.sim.poseHash());
}

TEST(DriveModel, HandbrakeHoldsTheRearWheels) {
    Car car;
    car.hold(0, 1, 0, 0, 3.0f);
    // A very short hold: the torques are set by move itself, so they can be read before the wheels
    // have locked.
    car.hold(0, 0, 0, 1, 0.02f);
    EXPECT_EQ(car.drive->wheel(WheelPosition::RearLeft).brakeTorque(), car.drive->def().handbrakeTorque);
    EXPECT_EQ(car.drive->wheel(WheelPosition::RearRight).brakeTorque(), car.drive->def().handbrakeTorque);
    EXPECT_EQ(car.drive->wheel(WheelPosition::FrontLeft).brakeTorque(), 0.0f);
    car.hold(0, 0, 0, 1, 0.5f);
    EXPECT_NEAR(car.drive->wheel(WheelPosition::RearLeft).rpm(), 0.0f, 1.0f) << "locked";
    car.hold(0, 0, 0, 1, 6.0f);
    EXPECT_NEAR(car.drive->forwardSpeed(), 0.0f, 0.05f);
}

TEST(DriveModel, HigherSlipLimitLetsMoreTorqueThrough) {
    Car tight;
    Car loose;
    // Both cars start from the same default, so the setters below are their only difference.
    EXPECT_FLOAT_EQ(tight.drive->slipLimit(), DriveModelDef{}.slipLimit);
    tight.drive->setSlipLimit(0.03f);
    loose.drive->setSlipLimit(0.3f);
    EXPECT_FLOAT_EQ(loose.drive->slipLimit(), 0.3f);
    tight.hold(0, 1, 0, 0, 3.0f);
    loose.hold(0, 1, 0, 0, 3.0f);
    EXPECT_GT(loose.distanceDriven(), tight.distanceDriven() * 1.2f);
    // An upgrade-sized step on the default still shows.
    Car base;
    Car upgraded;
    // 0.06 on top of the default is a much smaller change than 0.03 against 0.3, so it is held to
    // half a metre and not to a ratio.
    upgraded.drive->setSlipLimit(upgraded.drive->slipLimit() + 0.06f);
    base.hold(0, 1, 0, 0, 3.0f);
    upgraded.hold(0, 1, 0, 0, 3.0f);
    EXPECT_GT(upgraded.distanceDriven(), base.distanceDriven() + 0.5f);
}

TEST(DriveModel, HigherBrakeTorqueStopsShorter) {
    float stopping[2];
    const float extra[2] = {0.0f, 1000.0f};
    for (int i = 0; i < 2; ++i) {
        Car car;
        // The extra torque is added to the model's own default, so the first car is the plain one.
        car.drive->setBrakeTorque(car.drive->brakeTorque() + extra[i]);
        car.hold(0, 1, 0, 0, 5.0f);
        // Measured from where the braking begins, so the run-up is left out of the stopping
        // distance.
        const float start = car.distanceDriven();
        while (car.drive->forwardSpeed() > 0.3f) car.hold(0, 0, -1, 0, fixedStep);
        stopping[i] = car.distanceDriven() - start;
    }
    EXPECT_LT(stopping[1], stopping[0] * 0.85f);
}

TEST(DriveModel, TuningSettersRefuseNegativeValues) {
    Car car;
    EXPECT_THROW(car.drive->setSlipLimit(-0.1f), DefinitionError);
    EXPECT_THROW(car.drive->setBrakeTorque(-1.0f), DefinitionError);
    // A refused value must leave the old one in place, not just throw.
    EXPECT_FLOAT_EQ(car.drive->slipLimit(), DriveModelDef{}.slipLimit);
    EXPECT_FLOAT_EQ(car.drive->brakeTorque(), DriveModelDef{}.brakeTorque);
}

TEST(DriveModel, RevsRiseWithSpeedAndDropAtAnUpshift) {
    Car car;
    EXPECT_EQ(car.drive->revs(), 0.0f);
    EXPECT_EQ(car.drive->gear(), 0);
    float lastRevs = 0.0f;
    int lastGear = 0;
    bool sawUpshift = false;
    for (int i = 0; i < 500; ++i) {
        car.hold(0, 1, 0, 0, fixedStep);
        const float revs = car.drive->revs();
        EXPECT_GE(revs, 0.0f);
        EXPECT_LE(revs, 1.0f);
        if (car.drive->gear() > lastGear) {
            // Upshifts go one gear at a time, with no gear skipped between two steps.
            EXPECT_EQ(car.drive->gear(), lastGear + 1);
            sawUpshift = true;
        } else if (i > 10 && car.drive->gear() == lastGear && revs < lastRevs - 0.2f) {
            // Reached only when the gear is unchanged, since a shift is expected to drop the revs.
            // The first steps are left out, and a dip of up to 0.2 is allowed.
            ADD_FAILURE() << "revs fell without a shift at step " << i;
        }
        if (car.drive->gear() > lastGear) {
            EXPECT_LT(car.drive->revs(), 0.9f);
        }
        // Updated last, because both checks above compare with the step before.
        lastRevs = revs;
        lastGear = car.drive->gear();
    }
    EXPECT_TRUE(sawUpshift);
}

TEST(DriveModel, TurnsRightWithPositiveSteeringAndStaysUpright) {
    for (float steering : {1.0f, -1.0f}) {
        SCOPED_TRACE(steering);
        Car car;
        car.hold(0, 1, 0, 0, 5.0f); // about 60 km/h
        const float x = car.body->pose().position.x;
        for (int i = 0; i < 250; ++i) {
            car.hold(steering, 0.6f, 0, 0, fixedStep);
            // Checked on every step, so a car that rolls right over and lands on its wheels still
            // fails.
            ASSERT_GT(car.body->up().y, 0.9f) << "rolled over at step " << i;
        }
        // Multiplying by the steering sign lets one check serve both directions: a move of -12
        // with steering at -1 counts as 12.
        EXPECT_GT((car.body->pose().position.x - x) * steering, 10.0f);
    }
}

TEST(DriveModel, AllWheelDriveDrivesTheFrontWheelsToo) {
    DriveModelDef def;
    def.drive = DriveType::AllWheels;
    Car awd(def);
    Car rwd;
    // Read a moment after the start, while the throttle is still held and the torque is on the
    // wheels.
    awd.hold(0, 1, 0, 0, 0.1f);
    rwd.hold(0, 1, 0, 0, 0.1f);
    EXPECT_GT(awd.drive->wheel(WheelPosition::FrontLeft).motorTorque(), 0.0f);
    EXPECT_EQ(rwd.drive->wheel(WheelPosition::FrontLeft).motorTorque(), 0.0f);
    EXPECT_GT(rwd.drive->wheel(WheelPosition::RearLeft).motorTorque(), 0.0f);
}

} // namespace
} // namespace physics
