// Timed routines: the first step inline, the three waits, time scale 0, host destruction,
// routines started by name.
#include <gtest/gtest.h>

#include "engine/engine.h"

using namespace engine;

namespace {

// In scaled and real an entry is pushed on each side of the wait, so the size of steps tells a
// test how far the routine has got.
class Host : public Component {
    CITYDRIVE_COMPONENT(Host)
public:
    std::vector<std::string> steps;

    Routine scaled(double s) {
        steps.push_back("first");
        co_await waitSeconds(s);
        steps.push_back("second");
    }
    Routine real(double s) {
        steps.push_back("first");
        co_await waitRealSeconds(s);
        steps.push_back("second");
    }
    // The entry comes before the wait, so frames(3) pushes its first in the starting call and the
    // others in frames 1 and 2. Frame 3 only leaves the loop and ends the routine.
    Routine frames(int n) {
        for (int i = 0; i < n; ++i) {
            steps.push_back("frame");
            co_await nextFrame();
        }
    }
    // Waiting first moves the throw out of the starting call and into a later frame, where no
    // caller of startRoutine could catch it.
    Routine failing() {
        co_await nextFrame();
        throw EngineError("broken step");
    }
};

struct Routines : ::testing::Test {
    World world;
    Host* host = nullptr;
    void SetUp() override {
        world.log().setEcho(false);
        host = &world.createObject("Host").addComponent<Host>();
    }
};

} // namespace

TEST_F(Routines, FirstStepRunsInsideTheStartingCall) {
    host->startRoutine(host->scaled(1.0));
    EXPECT_EQ(host->steps, (std::vector<std::string>{"first"}));
}

TEST_F(Routines, ScaledWaitCountsGameTimeAndStandsStillAtTimeScaleZero) {
    host->startRoutine(host->scaled(2.5));
    world.runFrames(149); // 2.483 s
    EXPECT_EQ(host->steps.size(), 1u);
    world.time().setTimeScale(0.0f);
    // Ten seconds of frames pass here, far more than the 0.017 s still owed. At scale 0 none of it
    // counts, and the single frame after the scale returns to 1 completes 2.5 s.
    world.runFrames(600);
    EXPECT_EQ(host->steps.size(), 1u);
    world.time().setTimeScale(1.0f);
    world.runFrames(1);
    EXPECT_EQ(host->steps.size(), 2u);
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(Routines, RealWaitGoesOnAtTimeScaleZero) {
    world.time().setTimeScale(0.0f);
    host->startRoutine(host->real(1.0));
    // 59 frames make 0.983 s, just short of the wait; the 60th completes the second.
    world.runFrames(59);
    EXPECT_EQ(host->steps.size(), 1u);
    world.runFrames(1);
    EXPECT_EQ(host->steps.size(), 2u);
}

TEST_F(Routines, FrameWaitResumesOncePerFrame) {
    host->startRoutine(host->frames(3));
    EXPECT_EQ(host->steps.size(), 1u);
    world.frame(1.0f / 60.0f);
    EXPECT_EQ(host->steps.size(), 2u);
    world.frame(1.0f / 60.0f);
    EXPECT_EQ(host->steps.size(), 3u);
    world.frame(1.0f / 60.0f);
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(Routines, RoutinesEndWithTheirHostsDestructionButNotItsDeactivation) {
    host->startRoutine(host->scaled(0.1));
    host->object().setActive(false);
    world.runFrames(10);
    EXPECT_EQ(host->steps.size(), 2u) << "a deactivated host's routine goes on";

    host->steps.clear();
    host->startRoutine(host->scaled(0.5));
    world.destroy(host->object());
    world.runFrames(60);
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(Routines, ARoutineHostedByAnotherComponentRunsThere) {
    auto& other = world.createObject("Other").addComponent<Host>();
    // Inside the routine, this is still host, but its lifetime follows other, the component it was
    // started on.
    other.startRoutine(host->scaled(0.1));
    world.destroy(host->object());
    world.runFrames(10);
    EXPECT_EQ(world.routineCount(), 0u);
    // The creator was destroyed, its data was kept alive for the routine's steps.
}

TEST_F(Routines, RoutinesStartByName) {
    // A coroutine runs through once, so the name stands for a function that makes a routine, not
    // for a routine.
    host->registerRoutine("Blink", [this] { return host->frames(1); });
    host->startRoutine("Blink");
    EXPECT_EQ(host->steps.size(), 1u);
    EXPECT_THROW(host->startRoutine("Nope"), EngineError);
}

TEST_F(Routines, AnErrorInALaterStepIsLoggedAndEndsTheRoutine) {
    host->startRoutine(host->failing());
    // The first of these frames resumes the routine and meets the throw. The error must not leave
    // runFrames; it ends up in the log with the component kind and object name in front.
    world.runFrames(3);
    EXPECT_EQ(world.routineCount(), 0u);
    EXPECT_TRUE(world.log().contains("Host on 'Host': routine: broken step"));
}
