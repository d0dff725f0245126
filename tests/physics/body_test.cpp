// Rigid bodies: force against impulse, drag, gravity switch, centre of mass, teleport, the frame
// convention, static and kinematic bodies, and definitions refused with a named field.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include "physics/detail/drive_model.h"
#include "physics/detail/simulation.h"
#include "physics/physics.h"
#include "test_world.h"

namespace physics {
namespace {

// Without gravity, a change in velocity comes only from what the test itself applies.
BodyDef floatingBody(float mass = 2.0f) {
    BodyDef def;
    def.mass = mass;
    def.useGravity = false;
    return def;
}

TEST(Body, ContinuousForceActsOverOneStepAndImpulseAtOnce) {
    Simulation sim;
    Body& body = sim.createBody(floatingBody(2.0f));
    // 10 N on 2 kg is 5 m/s², which over one step of 0.02 s adds 0.1 m/s.
    body.addForce({10, 0, 0});
    sim.step();
    EXPECT_NEAR(body.velocity().x, 10.0f / 2.0f * fixedStep, 1e-5f);
    sim.step(); // the force was for one step only
    EXPECT_NEAR(body.velocity().x, 0.1f, 1e-5f);
    body.addImpulse({10, 0, 0});
    // Read before any further step: the impulse adds 10 / 2 = 5 m/s at once, whatever the step
    // length.
    EXPECT_NEAR(body.velocity().x, 0.1f + 5.0f, 1e-5f);
}

TEST(Body, GravitySwitchAndDrag) {
    Simulation sim;
    BodyDef falling;
    Body& faller = sim.createBody(falling);
    Body& floater = sim.createBody(floatingBody());
    BodyDef draggy = floatingBody();
    draggy.linearDrag = 2.0f;
    Body& dragged = sim.createBody(draggy);
    dragged.setVelocity({0, 0, 10});
    testworld::run(sim, 1.0f);
    EXPECT_NEAR(faller.velocity().y, -9.81f, 0.01f);
    EXPECT_EQ(floater.velocity(), glm::vec3(0.0f));
    // Drag is applied step by step: each of the 50 steps keeps 1 - 2 * 0.02 = 0.96 of the speed,
    // leaving about 1.30 of 10. The smooth decay e^-2 would leave about 1.35, outside the
    // tolerance.
    EXPECT_NEAR(dragged.velocity().z, 10.0f * std::pow(1.0f - 2.0f * fixedStep, 50.0f), 1e-3f);

    // Swapped on live bodies: the floater must begin to fall at the next step, while the faller
    // keeps the speed it has and gains no more.
    floater.setUseGravity(true);
    faller.setUseGravity(false);
    const float before = faller.velocity().y;
    sim.step();
    EXPECT_LT(floater.velocity().y, 0.0f);
    EXPECT_FLOAT_EQ(faller.velocity().y, before);
}

TEST(Body, PoseIsTheObjectFrameWhateverTheCentreOfMass) {
    Simulation sim;
    BodyDef def = floatingBody();
    // Set off from the origin so the two frames differ: a pose taken at the centre of mass would
    // read (1, 1.5, 4) instead of (1, 2, 3).
    def.centerOfMass = {0, -0.5f, 1.0f};
    def.pose.position = {1, 2, 3};
    Body& body = sim.createBody(def);
    EXPECT_NEAR(glm::distance(body.pose().position, glm::vec3(1, 2, 3)), 0.0f, 1e-5f);

    // A push through the centre of mass does not turn the body; through the origin it does.
    body.addForceAtPosition({0, 0, 100}, glm::vec3(1, 2, 3) + def.centerOfMass);
    sim.step();
    EXPECT_NEAR(glm::length(body.angularVelocity()), 0.0f, 1e-5f);
    // The object's origin is half a metre above and a metre behind the centre of mass, so this
    // sideways push has a lever arm and must turn the body.
    body.addForceAtPosition({100, 0, 0}, {1, 2, 3});
    sim.step();
    EXPECT_GT(glm::length(body.angularVelocity()), 0.01f);

    const Pose target{{5, 6, 7}, glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0))};
    // Moved again before the teleport, so setPose has to allow for the new centre and still land
    // the origin on the target.
    body.setCenterOfMass({0.3f, 0, 0});
    body.setPose(target);
    EXPECT_NEAR(glm::distance(body.pose().position, target.position), 0.0f, 1e-4f);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(glm::dot(body.pose().rotation, target.rotation)), 1.0f, 1e-5f);
}

TEST(Body, TeleportKeepsVelocity) {
    Simulation sim;
    Body& body = sim.createBody(floatingBody());
    body.setVelocity({0, 0, 3});
    body.setPose({{10, 0, 0}, glm::quat(1, 0, 0, 0)});
    sim.step();
    EXPECT_NEAR(body.pose().position.x, 10.0f, 1e-5f);
    // One step at the kept 3 m/s covers 0.06 m from the new place.
    EXPECT_NEAR(body.pose().position.z, 3.0f * fixedStep, 1e-5f);
}

TEST(Body, PositiveTurnAboutUpTurnsForwardTowardRight) {
    Simulation sim;
    Body& body = sim.createBody(floatingBody());
    EXPECT_EQ(body.right(), glm::vec3(1, 0, 0));
    // One radian per second for half a second turns the body about 0.5 rad, so forward.x and
    // -right.z approach sin 0.5, about 0.48. The limits of 0.3 check the direction of turn, not
    // its exact size.
    body.setAngularVelocity({0, 1, 0});
    testworld::run(sim, 0.5f);
    EXPECT_GT(body.forward().x, 0.3f);
    EXPECT_LT(body.right().z, -0.3f);
    // forward() must agree with the pose's rotation applied to +z.
    EXPECT_NEAR(glm::dot(body.pose().rotation * glm::vec3(0, 0, 1), body.forward()), 1.0f, 1e-5f);
}

TEST(Body, StaticAndKinematicBodiesStayWhereTheyArePut) {
    Simulation sim;
    BodyDef staticDef;
    // Zero mass is what makes a body static; the kinematic one below keeps its default mass and is
    // not reported as static.
    staticDef.mass = 0.0f;
    Body& fixed = sim.createBody(staticDef);
    BodyDef kinematicDef;
    kinematicDef.kinematic = true;
    kinematicDef.pose.position = {5, 0, 0};
    Body& moved = sim.createBody(kinematicDef);
    // Neither the force nor the velocity may move the static body, so its position is compared
    // exactly.
    fixed.addForce({0, 1000, 0});
    fixed.setVelocity({1, 0, 0});
    testworld::run(sim, 0.5f);
    EXPECT_TRUE(fixed.isStatic());
    EXPECT_FALSE(moved.isStatic());
    EXPECT_EQ(fixed.pose().position, glm::vec3(0.0f));
    EXPECT_EQ(moved.pose().position, glm::vec3(5, 0, 0));
    // A kinematic body moves only by being placed, and the next step must leave it there.
    moved.setPose({{6, 0, 0}, glm::quat(1, 0, 0, 0)});
    sim.step();
    EXPECT_EQ(moved.pose().position, glm::vec3(6, 0, 0));
}

TEST(Body, DisabledColliderFallsThroughTheFloor) {
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        Simulation sim;
        ShapeDef floor = ShapeDef::box({5, 0.5f, 5});
        // Half a metre down with a half height of 0.5 puts the floor's top at y = 0. It has no
        // body, so it stays fixed.
        floor.localPose.position = {0, -0.5f, 0};
        sim.createShape(floor);
        BodyDef def;
        def.pose.position = {0, 1, 0};
        Body& body = sim.createBody(def);
        Shape& box = sim.createShape(ShapeDef::box(glm::vec3(0.5f)), &body);
        box.setEnabled(enabled);
        testworld::run(sim, 2.0f);
        if (enabled) {
            // The box has half extents of 0.5, so it rests with its centre that far above the
            // floor.
            EXPECT_NEAR(body.pose().position.y, 0.5f, 0.05f);
        } else {
            // Two seconds of free fall is nearly 20 m, so -5 is well past any slow sinking into
            // the floor.
            EXPECT_LT(body.pose().position.y, -5.0f);
        }
    }
}

TEST(Body, BadDefinitionsAreRefusedNamingTheField) {
    struct Case {
        const char* field;
        // Each case makes its own bad definition in an empty simulation; the text beside it must
        // appear in the error.
        std::function<void(Simulation&)> create;
    };
    const Case cases[] = {
        {"BodyDef.mass", [](Simulation& s) { BodyDef d; d.mass = -1; s.createBody(d); }},
        {"BodyDef.linearDrag", [](Simulation& s) { BodyDef d; d.linearDrag = -0.1f; s.createBody(d); }},
        {"BodyDef.pose.rotation", [](Simulation& s) { BodyDef d; d.pose.rotation = glm::quat(2, 0, 0, 0); s.createBody(d); }},
        {"ShapeDef.halfExtents.y", [](Simulation& s) { s.createShape(ShapeDef::box({1, 0, 1})); }},
        {"ShapeDef.radius", [](Simulation& s) { s.createShape(ShapeDef::sphere(-1)); }},
        {"ShapeDef.layer", [](Simulation& s) { ShapeDef d = ShapeDef::sphere(1); d.layer = 32; s.createShape(d); }},
        {"ShapeDef.mesh.indices[2]",
         [](Simulation& s) { s.createShape(ShapeDef::triangleMesh({{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3}})); }},
        {"ShapeDef.mesh.indices", [](Simulation& s) { s.createShape(ShapeDef::triangleMesh({{{0, 0, 0}}, {0, 0}})); }},
        {"static only",
         [](Simulation& s) {
             // The triangle itself is valid here; the refusal comes from attaching a mesh to a
             // body that is not static.
             Body& b = s.createBody({});
             s.createShape(ShapeDef::triangleMesh({{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2}}), &b);
         }},
        {"WheelDef.radius", [](Simulation& s) { WheelDef w; w.radius = 0; s.createWheel(s.createBody({}), w); }},
        {"DriveModelDef.gearRatios",
         [](Simulation& s) { DriveModelDef d; d.gearRatios.clear(); DriveModel car(s, s.createBody({}), d); }},
        {"Simulation::step", [](Simulation& s) { s.step(0.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        Simulation sim;
        try {
            c.create(sim);
            // Reached only if nothing was thrown; an exception of another type escapes the catch
            // and fails the test too.
            ADD_FAILURE() << "accepted";
        } catch (const DefinitionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
        }
        // The simulation must still answer queries after the refusal.
        EXPECT_TRUE(sim.triggerPairs().empty());
    }
}

TEST(Body, RefusedShapeLeavesTheWorldAsItWas) {
    Simulation sim;
    Body& body = sim.createBody({});
    // The zero radius must be caught before the shape is attached, or the body would keep a shape
    // that was never finished.
    EXPECT_THROW(sim.createShape(ShapeDef::sphere(0), &body), DefinitionError);
    EXPECT_TRUE(body.shapes().empty());
    // The ray runs from y = 5 down through the body's place at the origin to y = -5, so a leftover
    // shape there would be hit.
    EXPECT_FALSE(sim.rayCast({0, 5, 0}, {0, -1, 0}, 10));
}

} // namespace
} // namespace physics
