// The scene's physics components under the real simulation: bodies follow and lead their
// objects, triggers reach components, ray casts name colliders, the drive controller drives.
#include <gtest/gtest.h>

#include "physics/physics_system.h"
#include "physics/sphere_collider.h"
#include "support/physics_car.h"
#include "support/recorder.h"

using namespace engine;
using testing_support::entries;

namespace {

// Every test gets a new fixture, so world, system and journal start empty. The system is declared
// after the world and is destroyed before it.
struct SceneWithPhysics : ::testing::Test {
    World world;
    std::unique_ptr<physics::PhysicsSystem> system = physics::PhysicsSystem::install(world);
    testing_support::Journal j;
    void SetUp() override { world.log().setEcho(false); }
    // Counts 60 frames to the second, rounded to the nearest: 0.2 s is 12 frames.
    void seconds(float s) { world.runFrames(static_cast<int>(s * 60.0f + 0.5f)); }
};

} // namespace

TEST_F(SceneWithPhysics, AFallingBodyMovesItsObjectAndMovingTheObjectMovesTheBody) {
    testing_support::buildGround(world);
    auto& crate = world.createObject("Crate");
    crate.transform().setPosition({0, 5, 0});
    crate.addComponent<physics::RigidBody>().mass = 10;
    crate.addComponent<physics::BoxCollider>();
    seconds(2);
    // The collider keeps its default size, one unit along each side, so its centre rests half a
    // unit above the ground.
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f) << "resting on the ground";
    // Moves the object, not the body. If the body did not take up the new place, its next pose
    // would pull the crate back to x = 0; instead it must stay at 20 and fall on from 3.
    crate.transform().setPosition({20, 3, 0});
    world.runFrames(3);
    EXPECT_NEAR(crate.transform().position().x, 20.0f, 0.01f);
    EXPECT_LT(crate.transform().position().y, 3.0f);
}

TEST_F(SceneWithPhysics, AStaticTriggerSeesACarDriveThrough) {
    testing_support::buildGround(world);
    auto& zone = world.createObject("Zone");
    zone.transform().setPosition({0, 1, 20});
    auto& box = zone.addComponent<physics::BoxCollider>();
    box.isTrigger = true;
    // Four long and centred at z = 20, the zone runs from 18 to 22, well ahead of the car's start.
    box.size = {6, 2, 4};
    zone.addComponent<testing_support::Recorder>(j, "Zone").recordPhysics = false;
    auto& car = testing_support::buildCar(world, "Car", {0, 0, 0});
    seconds(0.5f);
    auto& drive = *car.getComponent<physics::DriveController>();
    // Drives for at most 8 s and stops at the first exit, so the car has no chance to come back
    // and enter a second time.
    for (int i = 0; i < 60 * 8 && entries(j, "Zone:exit").empty(); ++i) {
        drive.move(0, 1, 0, 0);
        world.frame(1.0f / 60.0f);
    }
    // The car has wheels as well as a body, yet the zone must report it a single time.
    EXPECT_EQ(entries(j, "Zone:enter Car").size(), 1u) << "the body's collider reports once";
    EXPECT_GT(entries(j, "Zone:stay Car").size(), 2u);
    EXPECT_EQ(entries(j, "Zone:exit Car").size(), 1u);
}

TEST_F(SceneWithPhysics, DisablingATriggerMidContactEndsItWithoutExitAndReenablingEntersAgain) {
    testing_support::buildGround(world);
    auto& zone = world.createObject("Zone");
    auto& box = zone.addComponent<physics::BoxCollider>();
    box.isTrigger = true;
    // Large enough to surround the car where it is built, so contact begins without driving.
    box.size = {10, 4, 10};
    zone.addComponent<testing_support::Recorder>(j, "Zone").recordPhysics = false;
    testing_support::buildCar(world, "Car", {0, 0, 0});
    seconds(0.2f);
    ASSERT_EQ(entries(j, "Zone:enter Car").size(), 1u);
    // Switching the trigger off drops the contact without an exit. Since the contact is forgotten,
    // switching it on again with the car still inside counts as a new entry, which makes two in
    // all.
    box.setEnabled(false);
    seconds(0.2f);
    box.setEnabled(true);
    seconds(0.2f);
    EXPECT_TRUE(entries(j, "Zone:exit").empty());
    EXPECT_EQ(entries(j, "Zone:enter Car").size(), 2u);
}

TEST_F(SceneWithPhysics, RayCastsNameTheColliderAndRespectLayers) {
    auto& wall = world.createObject("Wall");
    wall.transform().setPosition({0, 1, 10});
    wall.setLayer(3);
    wall.addComponent<physics::BoxCollider>().size = {4, 2, 1};
    world.frame(1.0f / 60.0f);
    auto hit = system->raycast({0, 1, 0}, {0, 0, 1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->object(), &wall);
    // The wall is one thick and centred at z = 10, so its near face is at 9.5.
    EXPECT_NEAR(hit->distance, 9.5f, 0.01f);
    // The mask holds every layer but 3, the wall's own.
    EXPECT_FALSE(system->raycast({0, 1, 0}, {0, 0, 1}, 20, LayerMask{~(1u << 3)}));
    // A length of 5 ends well before the face at 9.5.
    EXPECT_FALSE(system->raycast({0, 1, 0}, {0, 0, 1}, 5));
    // No frame runs before the next cast, so the change must count at once.
    wall.getComponent<physics::BoxCollider>()->setEnabled(false);
    EXPECT_FALSE(system->raycast({0, 1, 0}, {0, 0, 1}, 20)) << "a disabled collider is not hit";
}

TEST_F(SceneWithPhysics, TheDriveControllerDrivesBrakesReversesAndTurnsRight) {
    testing_support::buildGround(world);
    auto& car = testing_support::buildCar(world, "Car", {0, 0, 0});
    auto& drive = *car.getComponent<physics::DriveController>();
    auto drive_for = [&](float s, float steer, float v) {
        for (int i = 0; i < static_cast<int>(s * 60); ++i) {
            // The same value goes to throttle and footbrake, as from a single axis: the throttle
            // uses only its positive part and the footbrake only its negative part.
            drive.move(steer, v, v, 0);
            world.frame(1.0f / 60.0f);
        }
    };
    seconds(0.5f);
    ASSERT_TRUE(drive.simulated());
    drive_for(4, 0, 1);
    const float fast = drive.currentSpeed();
    EXPECT_GT(fast, 25.0f) << "mph after 4 s of full throttle";
    EXPECT_GT(car.transform().position().z, 10.0f);
    EXPECT_GT(drive.wheels[2]->rpm(), 0.0f);
    drive_for(4, 0, -1);
    EXPECT_LT(drive.currentSpeed(), fast);
    drive_for(3, 0, -1);
    // Projecting the velocity on the car's forward direction gives a signed speed, which
    // currentSpeed cannot show because it has no sign.
    EXPECT_LT(glm::dot(car.getComponent<physics::RigidBody>()->velocity(), car.transform().forward()), -0.5f)
        << "footbrake from standstill reverses";
    EXPECT_LT(drive.wheels[2]->rpm(), 0.0f) << "rolling backwards spins the wheels backwards";
    EXPECT_GE(drive.currentSpeed(), 0.0f);
    drive_for(3, 0, -1);
    const glm::vec3 before = car.transform().position();
    // A second without pedals, then the turn; both fall after the position was noted, so the
    // sideways move covers them together.
    drive_for(1, 0, 0);
    drive_for(3, 1, 0.6f);
    EXPECT_GT(car.transform().position().x, before.x + 1.0f) << "positive steering turns right";
}

TEST_F(SceneWithPhysics, SameInputsGiveTheSamePoses) {
    // Builds its own world and system and leaves the fixture's alone, so the two runs share no
    // state.
    auto run = [](std::uint64_t& hash) {
        World w;
        auto sys = physics::PhysicsSystem::install(w);
        testing_support::buildGround(w);
        auto& car = testing_support::buildCar(w, "Car", {0, 0, 0});
        auto& drive = *car.getComponent<physics::DriveController>();
        for (int i = 0; i < 300; ++i) {
            // Straight for the first 151 frames and then half lock, so the hash covers cornering
            // as well as a straight run.
            drive.move(i > 150 ? 0.5f : 0.0f, 1, 1, 0);
            w.frame(1.0f / 60.0f);
        }
        hash = sys->poseHash();
    };
    std::uint64_t a = 0, b = 0;
    run(a);
    run(b);
    EXPECT_EQ(a, b);
}

TEST_F(SceneWithPhysics, DrawingShowsBodiesBetweenStepsWhileGameCodeSeesSteppedPoses) {
    auto& puck = world.createObject("Puck");
    auto& rb = puck.addComponent<physics::RigidBody>();
    // Without gravity the puck keeps a steady 10 m/s along z, so every 0.01 s frame should draw it
    // about 0.1 further on.
    rb.useGravity = false;
    puck.addComponent<physics::SphereCollider>();
    rb.setVelocity({0, 0, 10});
    std::vector<float> drawn, seenByGame;
    // Reads the same transform as the Watcher does, but while drawing, when it holds the pose
    // between steps.
    world.setDrawHook([&] { drawn.push_back(puck.transform().position().z); });
    class Watcher : public Component {
    public:
        std::vector<float>* out;
        SceneObject* target;
        void tick() override { out->push_back(target->transform().position().z); }
    };
    auto& watcher = world.createObject("Watcher").addComponent<Watcher>();
    watcher.out = &seenByGame;
    watcher.target = &puck;
    world.runFrames(40, 0.01f); // two frames per physics step
    ASSERT_EQ(drawn.size(), 40u);
    // The first ten frames are left for the drawing to get going; after that each frame must be
    // strictly further than the last.
    for (std::size_t i = 10; i < drawn.size(); ++i) EXPECT_GT(drawn[i], drawn[i - 1]) << "frame " << i;
    int repeats = 0;
    // With two frames to a step about half of the 30 comparisons should be repeats, around 15;
    // asking for 10 leaves some room.
    for (std::size_t i = 10; i < seenByGame.size(); ++i) repeats += seenByGame[i] == seenByGame[i - 1];
    EXPECT_GE(repeats, 10) << "between steps the game sees the stepped pose";
    EXPECT_FLOAT_EQ(puck.transform().position().z, seenByGame.back()) << "the true pose is back after drawing";
}

// A body whose motion stops being a number (here a mass code set far below what a scene may hold)
// is put back where it last was, at rest, and said once; nothing else takes up the NaN.
TEST_F(SceneWithPhysics, ABodyWhoseMotionStopsBeingANumberIsPutBackAndSaidOnce) {
    testing_support::buildGround(world);
    auto& crate = world.createObject("Crate");
    crate.transform().setPosition({0, 0.5f, 0});
    auto& body = crate.addComponent<physics::RigidBody>();
    // Below the smallest normal float. Its inverse, 1e38, still fits, but a little more
    // multiplication overflows to infinity, and infinities taken from each other give NaN.
    body.mass = 1e-38f;
    crate.addComponent<physics::BoxCollider>();
    auto& other = world.createObject("Other");
    // Both boxes are one wide, so at 0.8 apart they overlap by 0.2. They push on each other from
    // the start, which gives the NaN a way to spread.
    other.transform().setPosition({0.8f, 0.5f, 0});
    other.addComponent<physics::RigidBody>().mass = 10;
    other.addComponent<physics::BoxCollider>();
    seconds(5);
    for (const SceneObject* o : {&crate, &other}) {
        const glm::vec3 p = o->transform().position();
        // Infinity is refused as well as NaN.
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << o->name();
    }
    int said = 0;
    for (const auto& line : world.log().lines())
        if (line.text.find("RigidBody on 'Crate': its motion stopped being a number") != std::string_view::npos) ++said;
    // Five seconds leave time for the motion to fail many times over, so exactly one line means
    // that repeats are kept quiet.
    EXPECT_EQ(said, 1);
}
