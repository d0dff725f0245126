// Trigger calls from a contact source the test drives: enter, stay every step, exit; contacts
// cut off by disabling, deactivating or destroying end without an exit.
#include <gtest/gtest.h>

#include "support/recorder.h"

using namespace engine;
using testing_support::entries;
using testing_support::Journal;
using testing_support::Recorder;

namespace {

class FakeCollider : public Collider {
public:
    // Null means that the collider has no body; a test points it at the object that should count
    // as the body.
    SceneObject* body = nullptr;
    SceneObject* bodyObject() const override { return body; }
};

// Nothing is simulated here. The engine asks for overlaps and gets the pairs the test has listed,
// so each test decides exactly when a contact begins and ends.
class FakePhysics : public PhysicsBackend {
public:
    std::vector<ContactPair> touching;
    void step(float) override {}
    void overlaps(std::vector<ContactPair>& out) override {
        // A pair counts only while both colliders are live, so a test can leave it listed while it
        // switches one side off.
        for (const ContactPair& p : touching)
            if (p.a->live() && p.b->live()) out.push_back(p);
    }
};

struct Triggers : ::testing::Test {
    World world;
    FakePhysics physics;
    Journal j;
    FakeCollider* zone = nullptr;
    FakeCollider* car = nullptr;
    SceneObject* carObject = nullptr;

    void SetUp() override {
        world.setPhysics(&physics);
        auto& z = world.createObject("Zone");
        zone = &z.addComponent<FakeCollider>();
        // Only the zone is a trigger and only the car has a body; the tests below vary this
        // starting point.
        zone->isTrigger = true;
        z.addComponent<Recorder>(j, "Zone").recordPhysics = false;
        carObject = &world.createObject("Car");
        car = &carObject->addComponent<FakeCollider>();
        car->body = carObject;
        carObject->addComponent<Recorder>(j, "Car").recordPhysics = false;
        world.frame(0.02f);
        // Drops what the first frame recorded, so the journal holds only the calls that a test
        // causes.
        j.clear();
    }
    // Only changes the list. The calls come when the next physics step asks for the overlaps.
    void touch() { physics.touching = {{zone, car}}; }
    void part() { physics.touching.clear(); }
    std::vector<std::string> zoneCalls() { return entries(j, "Zone:"); }
};

} // namespace

TEST_F(Triggers, EnterThenStayEveryStepThenExitGoToBothObjects) {
    touch();
    world.frame(0.02f);
    world.frame(0.02f);
    part();
    world.frame(0.02f);
    world.frame(0.02f);
    // The four frames are one step each: enter, stay, exit, then nothing. In each frame the
    // trigger call comes before the tick.
    EXPECT_EQ(zoneCalls(), (std::vector<std::string>{"Zone:enter Car", "Zone:tick", "Zone:stay Car", "Zone:tick",
                                                      "Zone:exit Car", "Zone:tick", "Zone:tick"}));
    EXPECT_EQ(entries(j, "Car:enter").size(), 1u);
    EXPECT_EQ(entries(j, "Car:exit Zone").size(), 1u);
}

TEST_F(Triggers, StayComesOncePerPhysicsStepNotPerFrame) {
    touch();
    world.frame(0.1f); // five steps
    EXPECT_EQ(entries(j, "Zone:enter").size(), 1u);
    // Of the five steps of 0.02 s the first gives the enter and the other four give a stay.
    EXPECT_EQ(entries(j, "Zone:stay").size(), 4u);
}

TEST_F(Triggers, CutOffContactsEndWithoutExitAndComeBackAsANewEnter) {
    struct Case {
        const char* name;
        // Both take the fixture as a parameter, so the table can be built without capturing a
        // particular test object.
        std::function<void(Triggers&)> cut, restore;
    };
    // One case switches off the trigger's collider, the other the whole object on the far side, so
    // the contact is cut from either end.
    const Case cases[] = {
        {"disable", [](Triggers& f) { f.zone->setEnabled(false); }, [](Triggers& f) { f.zone->setEnabled(true); }},
        {"deactivate", [](Triggers& f) { f.carObject->setActive(false); },
         [](Triggers& f) { f.carObject->setActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case ended with its contact parted and a frame run, so clearing the journal
        // is enough to start afresh.
        j.clear();
        touch();
        world.frame(0.02f);
        c.cut(*this);
        world.frame(0.02f);
        EXPECT_TRUE(entries(j, "Zone:exit").empty());
        c.restore(*this);
        world.frame(0.02f);
        // One enter from before the cut and one after the restore. The pair stayed listed
        // throughout, so only the cut can have ended the first contact.
        EXPECT_EQ(entries(j, "Zone:enter").size(), 2u);
        part();
        world.frame(0.02f);
        // The renewed contact is a full one: parted normally, it does end with an exit.
        EXPECT_EQ(entries(j, "Zone:exit").size(), 1u);
    }
}

TEST_F(Triggers, DisableAndReenableWithinOneFrameIsStillANewEnter) {
    touch();
    world.frame(0.02f);
    // No step runs between these two calls, so the overlap list never shows a gap. The contact has
    // to be ended by the disabling itself.
    zone->setEnabled(false);
    zone->setEnabled(true);
    world.frame(0.02f);
    EXPECT_EQ(entries(j, "Zone:enter").size(), 2u);
    EXPECT_TRUE(entries(j, "Zone:stay").empty());
}

TEST_F(Triggers, DestroyedColliderEndsItsContactWithoutExit) {
    touch();
    world.frame(0.02f);
    world.destroy(*carObject);
    world.frame(0.02f); // the car still overlaps this frame
    part();
    world.frame(0.02f);
    EXPECT_TRUE(entries(j, "Zone:exit").empty());
}

TEST_F(Triggers, ChildColliderReportsToItsOwnObjectAndToTheBodyObject) {
    auto& bumper = world.createObject("Bumper", carObject);
    auto& childCollider = bumper.addComponent<FakeCollider>();
    childCollider.body = carObject;
    bumper.addComponent<Recorder>(j, "Bumper").recordPhysics = false;
    // The car's own collider is not in the list, so the car can hear of this contact only as the
    // body of the bumper's collider.
    physics.touching = {{zone, &childCollider}};
    world.frame(0.02f);
    EXPECT_EQ(entries(j, "Bumper:enter Zone").size(), 1u);
    EXPECT_EQ(entries(j, "Car:enter Zone").size(), 1u);
    // The zone is told about the object that holds the collider, not about the body object.
    EXPECT_EQ(entries(j, "Zone:enter Bumper").size(), 1u);
}

TEST_F(Triggers, NoCallsWhenNeitherSideHasABody) {
    // The zone's body is null from the start, so now neither side has one, although the pair is
    // still reported as touching.
    car->body = nullptr;
    touch();
    world.frame(0.02f);
    EXPECT_TRUE(entries(j, "Zone:enter").empty());
}

TEST_F(Triggers, NoPhysicsStepsAtTimeScaleZero) {
    touch();
    // With the scale at zero no game time builds up for the physics, so the listed contact is
    // never asked about, however many frames run.
    world.time().setTimeScale(0.0f);
    world.runFrames(5);
    EXPECT_TRUE(entries(j, "Zone:enter").empty());
}
