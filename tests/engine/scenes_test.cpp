// Scene switches: asynchronous loads, the build list, objects kept across loads, refused scenes.
#include <gtest/gtest.h>

#include "support/recorder.h"

using namespace engine;
using testing_support::Journal;
using testing_support::Recorder;

namespace {

// Its routine never ends by itself, so a rising count shows that the routine is still being
// scheduled after a scene switch.
class Counter : public Component {
public:
    int resumed = 0;
    Routine count() {
        while (true) {
            co_await waitSeconds(0.1);
            ++resumed;
        }
    }
};

struct SceneSwitch : ::testing::Test {
    World world;
    Journal j;
    void SetUp() override {
        world.log().setEcho(false);
        // The position in this list is the scene number: Menu is 0, Ciudad is 1 and Bad is 2. The
        // tests load by number and check the size of 3 in a log message.
        world.scenes().setBuildList({{"Menu", ""}, {"Ciudad", ""}, {"Bad", ""}});
        // Preparing and building are separate steps. "Bad" throws here, before an object exists,
        // while the other names return a builder that runs later. For "Ciudad" the builder makes
        // "CiudadRoot", whose Recorder writes entries such as "Ciudad:wake".
        world.scenes().setPrepare([this](const SceneEntry& e) -> SceneManager::Instantiate {
            if (e.name == "Bad") throw SceneError("bad.json: /objects/0: expected an object");
            // The entry is captured by value because the builder is called after this function has
            // returned, when the reference may no longer be valid.
            return [this, e](World& w) { w.createObject(e.name + "Root").addComponent<Recorder>(j, e.name); };
        });
        // Puts Menu in place without running a frame, so each test begins with MenuRoot present.
        ASSERT_TRUE(world.switchScene(*world.scenes().entry(0)));
    }
};

} // namespace

TEST_F(SceneSwitch, LoadReplacesTheSceneAtTheStartOfTheNextFrame) {
    world.scenes().load("Ciudad");
    // The request alone changes nothing: Menu and its objects stay usable until the next frame
    // begins.
    EXPECT_EQ(world.scenes().activeName(), "Menu");
    EXPECT_TRUE(world.find("MenuRoot"));
    world.frame(1.0f / 60.0f);
    EXPECT_EQ(world.scenes().activeName(), "Ciudad");
    EXPECT_FALSE(world.find("MenuRoot"));
    EXPECT_TRUE(world.find("CiudadRoot"));
    auto city = testing_support::entries(j, "Ciudad:");
    // Stops the test here if there are too few entries, since the indexing below would run past
    // the end.
    ASSERT_GE(city.size(), 3u);
    EXPECT_EQ(city[0], "Ciudad:wake");
    EXPECT_EQ(city[1], "Ciudad:start");
    EXPECT_EQ(world.scenes().activeIndex(), 1);
}

TEST_F(SceneSwitch, LoadByIndexAndUnknownTargetsAreLoggedAndIgnored) {
    world.scenes().load(1);
    world.frame(1.0f / 60.0f);
    EXPECT_EQ(world.scenes().activeName(), "Ciudad");
    world.scenes().load(7);
    world.scenes().load("Nowhere");
    world.frame(1.0f / 60.0f);
    EXPECT_EQ(world.scenes().activeName(), "Ciudad");
    EXPECT_TRUE(world.log().contains("cannot load scene number 7: the build list has 3 scenes"));
    EXPECT_TRUE(world.log().contains("cannot load scene 'Nowhere': it is not in the build list"));
}

TEST_F(SceneSwitch, ARefusedSceneLeavesTheRunningSceneAsItWas) {
    world.scenes().load("Bad");
    world.frame(1.0f / 60.0f);
    EXPECT_EQ(world.scenes().activeName(), "Menu");
    EXPECT_TRUE(world.find("MenuRoot"));
    EXPECT_TRUE(world.log().contains("bad.json: /objects/0: expected an object"));
}

TEST_F(SceneSwitch, KeptObjectsAndTheirRoutinesSurviveTheSwitch) {
    auto& audio = world.createObject("Audio");
    auto& child = world.createObject("Clip", &audio);
    Counter& counter = child.addComponent<Counter>();
    counter.startRoutine(counter.count());
    world.keepAcrossLoads(child); // keeps its root
    world.scenes().load("Ciudad");
    // The switch happens in the first of these frames. Four wake-ups at 0.1 s apart need about 0.4
    // s of game time, so the routine must go on running in the new scene.
    world.runFrames(30);
    EXPECT_TRUE(world.find("Audio/Clip"));
    EXPECT_FALSE(world.find("MenuRoot"));
    EXPECT_GE(counter.resumed, 4);
    world.scenes().load("Menu");
    world.runFrames(2);
    // A CiudadRoot left behind by the second switch would raise this count to four.
    EXPECT_EQ(world.findAllWithTag("Untagged").size(), 3u) << "Audio, Clip and the new MenuRoot";
}

TEST_F(SceneSwitch, AFailureWhileBuildingDiscardsThePartBuiltAndKeepsTheRunningScene) {
    // Replaces the fixture's function so that the error comes from the builder, after one object
    // has already been created, and not from the prepare step as with "Bad".
    world.scenes().setPrepare([this](const SceneEntry&) -> SceneManager::Instantiate {
        return [this](World& w) {
            w.createObject("Half").addComponent<Recorder>(j, "Half");
            throw SceneError("half.json: /objects/1/components/0: unknown component kind 'Nope'");
        };
    });
    world.scenes().load("Ciudad");
    world.runFrames(2);
    EXPECT_EQ(world.scenes().activeName(), "Menu");
    EXPECT_TRUE(world.find("MenuRoot"));
    // Searches inactive objects too, so a leftover that was merely switched off would also be
    // found.
    EXPECT_FALSE(world.findIncludingInactive("Half"));
    EXPECT_TRUE(testing_support::entries(j, "Half:").empty()) << "a refused scene never wakes";
}

TEST_F(SceneSwitch, TheOldSceneIsFreedEvenWhenItsComponentsHoldHandlesToEachOther) {
    class Holder : public Component {
    public:
        Handle<Component> other;
    };
    // Weak pointers watch the lifetimes without prolonging them.
    std::weak_ptr<Life> aLife, bLife;
    Handle<Holder> keptHandle;
    world.scenes().setPrepare([&](const SceneEntry& e) -> SceneManager::Instantiate {
        return [&, e](World& w) {
            // Ciudad is built empty, so the tokens and the handle keep pointing at what the Menu
            // load created.
            if (e.name != "Menu") return;
            auto& a = w.createObject("A").addComponent<Holder>();
            auto& b = w.createObject("B").addComponent<Holder>();
            // The two handles form a loop. If a handle owned its target, neither component could
            // ever be freed.
            a.other = Handle<Component>(&b);
            b.other = Handle<Component>(&a);
            aLife = a.lifeToken();
            // This token comes from the object and the one above from the component, so the test
            // follows the end of both kinds.
            bLife = b.object().lifeToken();
            keptHandle = Handle<Holder>(&a);
        };
    });
    world.scenes().load("Menu");
    world.frame(1.0f / 60.0f);
    // A weak pointer that was never set also counts as expired, so this proves the tokens were
    // live before the second load.
    ASSERT_FALSE(aLife.expired());
    world.scenes().load("Ciudad");
    world.frame(1.0f / 60.0f);
    EXPECT_FALSE(keptHandle);
    EXPECT_THROW((void)keptHandle.data(), EngineError) << "a read through a handle into a freed scene is refused";
    // Emptied before the last checks, so that nothing outside the old scene can be what keeps a
    // token alive.
    keptHandle.reset();
    EXPECT_TRUE(aLife.expired());
    EXPECT_TRUE(bLife.expired());
}
