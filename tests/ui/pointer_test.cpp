// Presses on the canvases: the topmost shown element takes a press, images shield what is
// under them, controls under a hidden parent get nothing, a click needs the release over the
// pressed control, sliders follow the drag.
#include <gtest/gtest.h>

#include "ui/canvas_layout.h"
#include "ui/pointer.h"
#include "ui/ui.h"

using namespace engine;

namespace {

// Sends presses, moves and releases at window pixels to a canvas built afresh for each test, and
// counts the clicks that come out. The pointer keeps the address of the fixture's laid-out list,
// so the list must be laid out again after a scene change and before the next press. click() does
// that by itself; the tests that press, slide and release step by step lay out by hand. The
// closing test needs no world and checks only the scale arithmetic.
struct PointerTest : ::testing::Test {
    World world;
    SceneObject* canvas = nullptr;
    std::vector<ui::LaidOut> layout;
    ui::Pointer pointer;

    void SetUp() override {
        world.log().setEcho(false);
        canvas = &world.createObject("Canvas");
        canvas->addComponent<ui::Canvas>();
        pointer.setLayout(&layout);
    }
    SceneObject& element(SceneObject& parent, const char* name, glm::vec2 pos, glm::vec2 size) {
        auto& o = world.createObject(name, &parent);
        auto& r = o.addComponent<ui::Rect>();
        r.position = pos;
        r.size = size;
        return o;
    }
    ui::Button& button(SceneObject& parent, const char* name, glm::vec2 pos, int& clicks) {
        auto& o = element(parent, name, pos, {200, 100});
        auto& b = o.addComponent<ui::Button>();
        // The counter is captured by reference, so it must outlive the last click on the button.
        b.listeners.add([&clicks] { ++clicks; });
        return b;
    }
    // A window the size of the reference resolution, so window pixels are layout pixels.
    void click(glm::vec2 p) {
        ui::layoutCanvases(world, {1280, 720}, layout);
        pointer.press(p);
        pointer.release(p);
    }
};

// Where an element at position {0, 0} has its middle. Layout y grows upwards and window y
// downwards, so position {0, 200} is found at pixel {640, 160}.
const glm::vec2 kCentre{640, 360};

} // namespace

TEST_F(PointerTest, TheTopmostOfOverlappingButtonsTakesThePress) {
    int below = 0, above = 0;
    button(*canvas, "Below", {0, 0}, below);
    button(*canvas, "Above", {50, 0}, above);
    click(kCentre); // both cover the centre; "Above" is drawn later
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    // x = 550 lies within "Below" (540 to 740) and left of "Above" (590 to 790).
    click({kCentre.x - 90, kCentre.y}); // only "Below" is there
    EXPECT_EQ(below, 1);
}

TEST_F(PointerTest, AnImageOverAButtonShieldsItButATextDoesNot) {
    int clicks = 0;
    button(*canvas, "Btn", {0, 0}, clicks);
    auto& label = element(*canvas, "Label", {0, 0}, {300, 200});
    label.addComponent<ui::TextLabel>().text = "over the button";
    click(kCentre);
    EXPECT_EQ(clicks, 1);
    auto& panel = element(*canvas, "Panel", {0, 0}, {400, 300});
    panel.addComponent<ui::Image>();
    click(kCentre);
    EXPECT_EQ(clicks, 1);
    // Hiding the panel lets the same press through again, which shows that the image alone was
    // stopping it.
    panel.setActive(false);
    click(kCentre);
    EXPECT_EQ(clicks, 2);
}

// The title's fade: a black image over the whole screen, part way through its fade, must not
// swallow a tap on the menu appearing under it.
TEST_F(PointerTest, AFadeOverTheScreenLetsPressesThrough) {
    int clicks = 0;
    button(*canvas, "Btn", {0, 0}, clicks);
    auto& fadeCanvas = world.createObject("Fade");
    fadeCanvas.addComponent<ui::Canvas>().sortingOrder = 100;
    auto& fade = element(fadeCanvas, "Black", {0, 0}, {1280, 720}).addComponent<ui::Image>();
    fade.colour = {0, 0, 0, 0.6f};
    click(kCentre);
    EXPECT_EQ(clicks, 0) << "an image catches presses unless told otherwise";
    fade.catchesPresses = false;
    click(kCentre);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerTest, ControlsUnderAHiddenParentOrAHiddenCanvasGetNothing) {
    int clicks = 0;
    auto& group = element(*canvas, "Group", {0, 0}, {600, 400});
    button(group, "Btn", {0, 0}, clicks);
    group.setActive(false);
    click(kCentre);
    EXPECT_EQ(clicks, 0);
    // The group is shown again before the canvas is hidden, so each of the two parents is tested
    // alone. The last click, with both shown, proves that the button itself works.
    group.setActive(true);
    canvas->setActive(false);
    click(kCentre);
    EXPECT_EQ(clicks, 0);
    canvas->setActive(true);
    click(kCentre);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerTest, APressOnAChildGoesToTheControlAboveIt) {
    int clicks = 0;
    auto& b = button(*canvas, "Btn", {0, 0}, clicks);
    // The icon is an image drawn over the button, like a shielding panel, but it is the button's
    // child: the press climbs from it to the nearest control above.
    auto& icon = element(b.object(), "Icon", {0, 0}, {50, 50});
    icon.addComponent<ui::Image>();
    click(kCentre);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerTest, AClickNeedsTheReleaseOverThePressedControl) {
    int a = 0, b = 0;
    button(*canvas, "A", {-300, 0}, a);
    button(*canvas, "B", {300, 0}, b);
    ui::layoutCanvases(world, {1280, 720}, layout);
    pointer.press({340, 360});
    pointer.release({940, 360}); // slid from A to B
    // Neither button counts: A lost the release and B never had the press. The full click on B
    // afterwards shows that the abandoned press leaves nothing behind.
    EXPECT_EQ(a + b, 0);
    pointer.press({940, 360});
    pointer.release({940, 360});
    EXPECT_EQ(b, 1);
}

TEST_F(PointerTest, TogglesFlipAndSlidersFollowTheDragWithinTheirRange) {
    auto& t = element(*canvas, "Tog", {0, 200}, {40, 40}).addComponent<ui::Toggle>();
    click({640, 160});
    // The toggle starts on, so one click turns it off.
    EXPECT_FALSE(t.isOn);
    auto& s = element(*canvas, "Vol", {0, -200}, {400, 30}).addComponent<ui::Slider>();
    s.minValue = 0;
    s.maxValue = 10;
    s.wholeNumbers = true;
    ui::layoutCanvases(world, {1280, 720}, layout);
    // The slider is 400 wide around x = 640, so it runs from 440 to 840. The press alone already
    // sets the value, before any move.
    pointer.press({440, 560}); // the left end
    EXPECT_EQ(s.value, 0);
    // (740 - 440) / 400 = 0.75, which is 7.5 on the 0 to 10 range.
    pointer.move({740, 560}); // three quarters along
    EXPECT_EQ(s.value, 8); // 7.5 rounded
    // Far outside the slider, yet the drag still holds it and the value stops at the maximum.
    pointer.move({2000, 560}); // past the end
    EXPECT_EQ(s.value, 10);
    pointer.release({2000, 560});
    pointer.move({440, 560}); // released: no more dragging
    EXPECT_EQ(s.value, 10);
}

// The factor is the smaller of width / 1280 and height / 720, and the logical size is the window
// divided by it. For 640x720 that is min(0.5, 1) = 0.5, giving 1280x1440, so neither logical side
// falls below the reference.
TEST(CanvasLayout, TheReferenceResolutionFitsTheWindowsSmallerSide) {
    struct Case {
        glm::vec2 window;
        float factor;
        glm::vec2 logical;
    } cases[] = {
        {{1280, 720}, 1.0f, {1280, 720}},
        {{2560, 1440}, 2.0f, {1280, 720}},
        {{1280, 1024}, 1.0f, {1280, 1024}}, // taller: anchors stretch over the extra height
        {{1920, 720}, 1.0f, {1920, 720}},
        {{640, 720}, 0.5f, {1280, 1440}},
    };
    for (const Case& c : cases) {
        const ui::CanvasScale s = ui::canvasScale({1280, 720}, c.window);
        EXPECT_FLOAT_EQ(s.factor, c.factor) << c.window.x << "x" << c.window.y;
        EXPECT_FLOAT_EQ(s.logical.x, c.logical.x);
        EXPECT_FLOAT_EQ(s.logical.y, c.logical.y);
    }
}
