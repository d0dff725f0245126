// Buttons, toggles and sliders: scene bindings, listeners from code, and when they fire.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "engine/audio.h"
#include "render/register.h"
#include "ui/register.h"
#include "ui/ui.h"

using namespace engine;

namespace {

// Leaves one number per call in a single vector, so a test sees both which calls arrived and in
// what order: Bump leaves -1, Add leaves its argument.
class Counter : public Component {
    CITYDRIVE_COMPONENT(Counter)
public:
    std::vector<int> calls;
    void Bump() { calls.push_back(-1); }
    void Add(int n) { calls.push_back(n); }
    static void describe(ComponentType<Counter>& t) { t.call("Bump", &Counter::Bump).call("Add", &Counter::Add); }
};

struct Controls : ::testing::Test {
    World world;
    ComponentRegistry registry;
    Counter* counter = nullptr;
    void SetUp() override {
        world.log().setEcho(false);
        ui::registerUiKinds(registry);
        registry.add<Counter>();
        world.provide(registry);
        counter = &world.createObject("Target").addComponent<Counter>();
    }
    // The binding holds the target's handle, not a pointer to the Counter, so a test can destroy
    // the target and still click.
    Binding bind(const char* call, std::optional<int> arg = {}) { return {counter->object().handle(), call, arg}; }
};

} // namespace

TEST_F(Controls, ButtonClickRunsItsBindingsThenItsListeners) {
    auto& b = world.createObject("Btn").addComponent<ui::Button>();
    b.onClick = {bind("Bump"), bind("Add", 250)};
    b.listeners.add([&] { counter->calls.push_back(0); });
    EXPECT_TRUE(b.click());
    EXPECT_EQ(counter->calls, (std::vector<int>{-1, 250, 0}));
}

TEST_F(Controls, HiddenOrDisabledButtonsTakeNoClick) {
    auto& parent = world.createObject("Panel");
    auto& b = world.createObject("Btn", &parent).addComponent<ui::Button>();
    b.onClick = {bind("Bump")};
    parent.setActive(false);
    EXPECT_FALSE(b.click());
    // The parent is shown again first, so that the second refusal can only be due to interactable.
    parent.setActive(true);
    b.interactable = false;
    EXPECT_FALSE(b.click());
    EXPECT_TRUE(counter->calls.empty());
}

TEST_F(Controls, ABindingWhoseTargetIsGoneIsSkippedWithAWarning) {
    auto& b = world.createObject("Btn").addComponent<ui::Button>();
    b.onClick = {bind("Bump")};
    // The Counter goes with its object, so counter must not be used after this; the frame that
    // follows lets the world finish the removal before the click.
    world.destroy(counter->object());
    world.frame(1.0f / 60.0f);
    // The result says whether the button took the click, not whether its bindings found a target,
    // so it is true even here.
    EXPECT_TRUE(b.click());
    EXPECT_TRUE(world.log().contains("binding to Target.Bump found nothing to call"));
}

TEST_F(Controls, ToggleFiresOnEveryChangeFromCodeOrPlayerButNotForTheSameState) {
    auto& t = world.createObject("Tog").addComponent<ui::Toggle>();
    t.onValueChanged = {bind("Bump")};
    std::vector<bool> seen;
    t.listeners.add([&](bool on) { seen.push_back(on); });
    t.setIsOn(true); // already on
    EXPECT_TRUE(seen.empty());
    t.setIsOn(false);
    EXPECT_TRUE(t.press());
    // The toggle starts on: setIsOn(false) reports false, then press() flips it back and reports
    // true. The binding ran both times too.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_EQ(counter->calls.size(), 2u);
}

TEST_F(Controls, SliderClampsRoundsAndFiresOnChange) {
    auto& s = world.createObject("S").addComponent<ui::Slider>();
    s.maxValue = 3;
    s.wholeNumbers = true;
    int fired = 0;
    s.listeners.add([&](float) { ++fired; });
    // The rows share one slider, so their order counts, and fired is a running total. 2.4 rounds
    // to 2 and fires; 2.2 also rounds to 2, which is no change, so the total stays 1; 9 is clamped
    // to 3 and -1 to the default minimum 0, each firing once more.
    struct Case {
        float in, shown;
        int fired;
    } cases[] = {{2.4f, 2, 1}, {2.2f, 2, 1}, {9, 3, 2}, {-1, 0, 3}};
    for (const Case& c : cases) {
        s.setValue(c.in);
        EXPECT_EQ(s.value, c.shown) << c.in;
        EXPECT_EQ(fired, c.fired) << c.in;
    }
}

TEST(Rect, AnchorsPivotAndSizeGiveTheScreenBox) {
    World world;
    auto& canvas = world.createObject("Canvas");
    auto& full = canvas.addComponent<ui::Rect>();
    full.anchorMin = {0, 0};
    full.anchorMax = {1, 1};
    // With anchors on opposite corners the size adds to the span between them, so zero means
    // exactly the canvas.
    full.size = {0, 0};
    auto& corner = world.createObject("BottomRight", &canvas).addComponent<ui::Rect>();
    corner.anchorMin = corner.anchorMax = {1, 0};
    // Anchor and pivot both name the bottom right corner. Position counts y upwards, the resolved
    // box counts it down from the top, so the box's top left is x = 1280 - 10 - 200 = 1070, y =
    // 720 - 10 - 50 = 660.
    corner.pivot = {1, 0};
    corner.position = {-10, 10};
    corner.size = {200, 50};
    const auto box = corner.resolve({1280, 720});
    EXPECT_FLOAT_EQ(box.x, 1280 - 10 - 200);
    EXPECT_FLOAT_EQ(box.y, 720 - 10 - 50);
    EXPECT_FLOAT_EQ(box.w, 200);
    EXPECT_FLOAT_EQ(box.h, 50);
}

TEST(ImmediateGui, AButtonIsClickedByAPressInsideItOrByItsCaption) {
    ui::ImmediateGui gui;
    // The press is handed over before the pass, and each button answers as it is declared: {30,
    // 30} misses the first and lies inside the second.
    gui.pressAt({30, 30});
    gui.beginPass();
    EXPECT_FALSE(gui.button(500, 500, 10, 10, "Elsewhere"));
    EXPECT_TRUE(gui.button(20, 20, 400, 50, "Promo"));
    gui.endPass();
    gui.beginPass();
    EXPECT_FALSE(gui.button(20, 20, 400, 50, "Promo")) << "a press counts once";
    gui.endPass();
    gui.pressCaption("Promo");
    gui.beginPass();
    EXPECT_TRUE(gui.button(20, 20, 400, 50, "Promo"));
    gui.endPass();
    // The list covers the last pass alone: the three passes declared four buttons in all, the last
    // of them one.
    ASSERT_EQ(gui.widgets().size(), 1u);
}

TEST(AudioSource, IsPlayingForTheClipsLengthAndStopsWhenDisabled) {
    World world;
    AudioClips clips;
    clips.add("sting", 1.0f);
    world.provide(clips);
    auto& src = world.createObject("Fail").addComponent<AudioSource>();
    src.clip.name = "sting";
    src.play();
    // At 60 frames a second this is 0.5 s into the 1 s clip; the next 31 make 61 frames, just past
    // the end and off the exact boundary.
    world.runFrames(30);
    EXPECT_TRUE(src.isPlaying());
    world.runFrames(31);
    EXPECT_FALSE(src.isPlaying());
    src.play();
    src.setEnabled(false);
    EXPECT_FALSE(src.isPlaying());
    src.play();
    EXPECT_EQ(src.playCount(), 2u) << "a disabled source does not play";
    src.setEnabled(true);
    src.loop = true;
    src.play();
    world.runFrames(600);
    EXPECT_TRUE(src.isPlaying());
    src.object().setActive(false);
    // Active again before the check, so false means the sound was stopped for good and not merely
    // held while the object was hidden.
    src.object().setActive(true);
    EXPECT_FALSE(src.isPlaying()) << "deactivating stops it";
}

TEST(AudioSource, AOneShotCountsAsPlayingForItsClipsLengthUntilTheSourceStops) {
    World world;
    AudioClips clips;
    clips.add("track", 1.0f);
    world.provide(clips);
    auto& src = world.createObject("Music").addComponent<AudioSource>();
    EXPECT_FALSE(src.isPlaying());
    // The source has no clip of its own; a one-shot names its clip. With no AudioOutput provided,
    // the frame clock decides.
    src.playOneShot({"track"});
    EXPECT_TRUE(src.isPlaying());
    world.runFrames(30);
    EXPECT_TRUE(src.isPlaying());
    world.runFrames(31);
    EXPECT_FALSE(src.isPlaying());
    src.playOneShot({"track"});
    src.setEnabled(false);
    EXPECT_FALSE(src.isPlaying());
    src.setEnabled(true);
    EXPECT_FALSE(src.isPlaying()) << "disabling ended the one-shot";
    src.playOneShot({"no-such-clip"});
    EXPECT_FALSE(src.isPlaying()) << "a clip of no length is over at once";
}

// A sound device that says, voice by voice, whether it still plays what it was given.
struct TellingOutput : AudioOutput {
    std::map<std::uint64_t, std::optional<bool>> says; // unlisted: still playing
    // Voices are numbered from 1 in the order of the play calls, which lets a test fill says by
    // voice number.
    std::uint64_t next = 1;
    std::uint64_t play(std::string_view, bool, float) override { return next++; }
    void stop(std::uint64_t) override {}
    void setVolume(std::uint64_t, float) override {}
    std::optional<bool> playing(std::uint64_t voice) const override {
        // Looked up with find, since an unlisted voice (still playing) differs from a listed one
        // that holds nullopt (cannot tell).
        auto it = says.find(voice);
        return it == says.end() ? std::optional<bool>(true) : it->second;
    }
};

// A clip that ends by itself ends when the device has played it out, not when a clock of frames
// says so: frames clamped after a stall run the clock slow, a device may play a shade fast.
TEST(AudioSource, AClipThatEndsByItselfPlaysUntilTheDeviceHasPlayedItOut) {
    struct Case {
        const char* what;
        bool oneShot;
        std::optional<bool> deviceSays; // of the voice, 0.5 s into a 1 s clip and again at 1.5 s
        bool playingAtHalf, playingAfter;
    };
    const Case cases[] = {
        {"one-shot the device has played out early", true, false, false, false},
        {"one-shot the device still plays past the clock", true, true, true, true},
        {"one-shot the device cannot tell of: the clock", true, std::nullopt, true, false},
        {"clip the device has played out early", false, false, false, false},
        {"clip the device still plays past the clock", false, true, true, true},
        {"clip the device cannot tell of: the clock", false, std::nullopt, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        AudioClips clips;
        clips.add("track", 1.0f);
        world.provide(clips);
        TellingOutput device;
        world.provide<AudioOutput>(device);
        auto& src = world.createObject("Music").addComponent<AudioSource>();
        src.clip.name = "track";
        c.oneShot ? src.playOneShot({"track"}) : src.play();
        device.says[1] = c.deviceSays;
        world.runFrames(30);
        EXPECT_EQ(src.isPlaying(), c.playingAtHalf);
        // 30 + 60 = 90 frames, or 1.5 s, is past the clip's end by the clock, so only a device
        // that says true keeps it playing.
        world.runFrames(60);
        EXPECT_EQ(src.isPlaying(), c.playingAfter);
        device.says[1] = false;
        EXPECT_FALSE(src.isPlaying()) << "once the device has played it out";
    }
}

// Of two one-shots on a source, the one that ends last decides, whichever the device ends first.
TEST(AudioSource, OverlappingOneShotsPlayUntilTheLastOfThemHasEnded) {
    World world;
    AudioClips clips;
    clips.add("long", 2.0f);
    clips.add("short", 0.5f);
    world.provide(clips);
    TellingOutput device;
    world.provide<AudioOutput>(device);
    auto& src = world.createObject("Stings").addComponent<AudioSource>();
    src.playOneShot({"long"});  // voice 1
    src.playOneShot({"short"}); // voice 2
    // No frames run in this test, so the clock never moves and the changes in isPlaying come from
    // what the device says.
    device.says[2] = false;
    EXPECT_TRUE(src.isPlaying()) << "the long one still plays";
    device.says[1] = false;
    EXPECT_FALSE(src.isPlaying());
    src.playOneShot({"short"}); // voice 3: the long one is over, so this one now decides
    EXPECT_TRUE(src.isPlaying());
    device.says[3] = false;
    EXPECT_FALSE(src.isPlaying());
}
