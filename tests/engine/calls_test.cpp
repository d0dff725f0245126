// The order of the component calls, for scenes that load and for objects that come later.
#include <gtest/gtest.h>

#include "support/recorder.h"

using namespace engine;
using testing_support::Journal;
using testing_support::Recorder;

namespace {

// A scene built in code: the loader path every scene file takes too.
void loadScene(World& world, std::function<void(World&)> build, std::string name = "Test") {
    // The outer lambda and the function it returns each hold their own copy of build, so the world
    // can still call it after this helper's parameter is gone.
    world.scenes().setPrepare([build](const SceneEntry&) { return build; });
    // Wake-ups and starts have already run when switchScene returns, so a test that only wants
    // later calls clears its journal after loading.
    ASSERT_TRUE(world.switchScene({name, ""}));
}

// Runs a function given by the test from inside start(), which lets a test act on the world in the
// middle of the start calls.
class Toggler : public Component {
public:
    explicit Toggler(std::function<void(Toggler&)> onStart) : onStart_(std::move(onStart)) {}
    void start() override { onStart_(*this); }
    std::function<void(Toggler&)> onStart_;
};

class Broken : public Component {
    CITYDRIVE_COMPONENT(Broken)
public:
    Handle<Recorder> missing;
    // The handle is never set, so every tick fails at the arrow, before setEnabled can be reached.
    void tick() override { missing->setEnabled(false); }
};

} // namespace

TEST(ComponentCalls, LoadedSceneWakesEverythingBeforeAnyStartAndStartsBeforeTicks) {
    World world;
    Journal j;
    loadScene(world, [&](World& w) {
        w.createObject("A").addComponent<Recorder>(j, "A");
        auto& b = w.createObject("B");
        b.addComponent<Recorder>(j, "B");
        w.createObject("C", &b).addComponent<Recorder>(j, "C");
    });
    // All three wake-ups come before the first start, so a start() may rely on every other object
    // of the scene being awake, even one created after its own.
    EXPECT_EQ(j, (Journal{"A:wake", "B:wake", "C:wake", "A:start", "B:start", "C:start"}));
    j.clear();
    // 0.02 s is exactly one physics step, so each component gets one physics call, and all of
    // those come before the first tick.
    world.frame(0.02f);
    EXPECT_EQ(j, (Journal{"A:physics", "B:physics", "C:physics", "A:tick", "B:tick", "C:tick"}));
}

TEST(ComponentCalls, PhysicsTicksRunAtAFixedStepOfScaledTime) {
    World world;
    Journal j;
    // With ticks left out, the journal's size is the number of physics steps.
    loadScene(world, [&](World& w) { w.createObject("A").addComponent<Recorder>(j, "A").recordTicks = false; });
    j.clear();
    world.runFrames(60, 1.0f / 60.0f); // one second
    EXPECT_EQ(j.size(), 50u);
    j.clear();
    // Each frame now adds half of 1/60 s, so 60 frames make 0.5 s of game time, and 0.5 / 0.02
    // gives 25 steps. At scale 1 the same frames made 50, fewer than one a frame, because time
    // short of a step is carried over.
    world.time().setTimeScale(0.5f);
    world.runFrames(60, 1.0f / 60.0f);
    EXPECT_EQ(j.size(), 25u);
    j.clear();
    world.time().setTimeScale(0.0f);
    world.runFrames(60, 1.0f / 60.0f);
    EXPECT_TRUE(j.empty());
}

TEST(ComponentCalls, ObjectActivatedLaterWakesAtActivationAndStartsBeforeItsFirstTick) {
    World world;
    Journal j;
    SceneObject* late = nullptr;
    loadScene(world, [&](World& w) {
        late = &w.createObject("Late");
        late->setActive(false);
        // A frame of 1/60 s is shorter than a physics step, so whether it holds a physics call
        // depends on the time carried over; leaving those calls out keeps the expected journal
        // exact.
        late->addComponent<Recorder>(j, "L").recordPhysics = false;
    });
    world.runFrames(3);
    EXPECT_TRUE(j.empty()) << "an inactive object gets no calls at all";
    late->setActive(true);
    // The wake-up happens inside setActive itself, before any frame runs; start waits for the next
    // frame and comes just ahead of the first tick.
    EXPECT_EQ(j, (Journal{"L:wake"}));
    world.frame(1.0f / 60.0f);
    EXPECT_EQ(j, (Journal{"L:wake", "L:start", "L:tick"}));
    late->setActive(false);
    late->setActive(true);
    world.frame(1.0f / 60.0f);
    EXPECT_EQ(testing_support::entries(j, "L:wake").size(), 1u) << "wake-up happens once";
    EXPECT_EQ(testing_support::entries(j, "L:start").size(), 1u) << "start happens once";
}

TEST(ComponentCalls, DisabledComponentWakesButStartsOnlyOnceEnabled) {
    World world;
    Journal j;
    Recorder* r = nullptr;
    loadScene(world, [&](World& w) {
        r = &w.createObject("A").addComponent<Recorder>(j, "A");
        r->recordPhysics = false;
        r->setEnabled(false);
    });
    world.runFrames(2);
    // Being disabled holds back start and tick but not the wake-up, which depends on the object
    // being active.
    EXPECT_EQ(j, (Journal{"A:wake"}));
    r->setEnabled(true);
    world.frame(1.0f / 60.0f);
    EXPECT_EQ(j, (Journal{"A:wake", "A:start", "A:tick"}));
}

TEST(ComponentCalls, WakeUpThatHidesAnotherObjectKeepsThatObjectAsleep) {
    World world;
    Journal j;
    SceneObject* other = nullptr;
    // Takes the address of the test's pointer, because the object to hide does not exist yet when
    // this component is made. The pointer is read only in wakeUp(), after the whole scene is
    // built.
    class Hider : public Component {
    public:
        SceneObject** target;
        explicit Hider(SceneObject** t) : target(t) {}
        void wakeUp() override { (*target)->setActive(false); }
    };
    loadScene(world, [&](World& w) {
        // Created first so that it wakes first; the other object must still be asleep when it is
        // hidden.
        w.createObject("Hider").addComponent<Hider>(&other);
        other = &w.createObject("Other");
        other->addComponent<Recorder>(j, "O");
    });
    // Activity has to be looked at when each object's turn comes: a list of objects to wake fixed
    // before the first wake-up would still have woken this one.
    EXPECT_TRUE(j.empty());
    other->setActive(true);
    EXPECT_EQ(j, (Journal{"O:wake"}));
}

TEST(ComponentCalls, ChildrenOfAnInactiveParentGetNoTicks) {
    World world;
    Journal j;
    SceneObject* parent = nullptr;
    loadScene(world, [&](World& w) {
        parent = &w.createObject("P");
        auto& r = w.createObject("C", parent).addComponent<Recorder>(j, "C");
        r.recordPhysics = false;
    });
    j.clear();
    parent->setActive(false);
    world.runFrames(2);
    EXPECT_TRUE(j.empty());
    // Deactivating the parent leaves the child's own flag alone and changes only the combined
    // state, so the child comes back as it was when the parent does.
    EXPECT_TRUE(parent->children()[0]->activeSelf());
    EXPECT_FALSE(parent->children()[0]->activeInHierarchy());
}

TEST(ComponentCalls, ComponentAddedDuringATickStartsNextFrame) {
    World world;
    Journal j;
    loadScene(world, [&](World& w) {
        // The object is created from start() while the scene loads. Its wake-up and start are both
        // done before loadScene returns, and its first tick comes with the next frame.
        w.createObject("Spawner").addComponent<Toggler>([&](Toggler& self) {
            self.world().createObject("Spawned").addComponent<Recorder>(j, "S").recordPhysics = false;
        });
    });
    EXPECT_EQ(j, (Journal{"S:wake", "S:start"}));
    world.frame(1.0f / 60.0f);
    EXPECT_EQ(j, (Journal{"S:wake", "S:start", "S:tick"}));
}

TEST(ComponentCalls, AnErrorInACallIsLoggedWithComponentAndCallAndTheFrameGoesOn) {
    World world;
    world.log().setEcho(false);
    Journal j;
    loadScene(world, [&](World& w) {
        // Created before "Good", so the failing tick comes first in each frame and the three
        // G:tick entries show that the components after it still run.
        w.createObject("Bad").addComponent<Broken>();
        w.createObject("Good").addComponent<Recorder>(j, "G").recordPhysics = false;
    });
    j.clear();
    world.runFrames(3);
    // Three frames fail three times, yet the log below holds a single line, and Good misses none
    // of its ticks.
    EXPECT_EQ(j, (Journal{"G:tick", "G:tick", "G:tick"}));
    ASSERT_FALSE(world.log().lines().empty());
    const std::string line(world.log().lines().front().text);
    EXPECT_NE(line.find("Broken on 'Bad': tick: call through an empty reference"), std::string::npos) << line;
    EXPECT_EQ(world.log().lines().size(), 1u) << "the same failure is not logged every frame";
}
