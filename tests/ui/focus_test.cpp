// Keyboard and pad focus over the canvases: a screen starts on its main action, arrows go to the
// nearest control that way, Tab goes round in reading order, a shown panel holds the focus,
// covered and hidden controls are skipped, a press clicks, left/right move a focused slider.
#include <gtest/gtest.h>

#include "ui/canvas_layout.h"
#include "ui/focus.h"
#include "ui/ui.h"

using namespace engine;

namespace {

// Drives keyboard focus over a small canvas built afresh for each test. The fixture owns the
// world, the laid-out list and the focus object, which keeps a pointer to that list from SetUp on.
// A test that changes the scene calls update(), which lays the canvas out again before the focus
// looks at it; moves, Tab and presses then work on that list. The last test leaves the focus out
// and hands the list straight to the functions that look for a button.
struct FocusTest : ::testing::Test {
    World world;
    SceneObject* canvas = nullptr;
    std::vector<ui::LaidOut> layout;
    ui::Focus focus;

    void SetUp() override {
        world.log().setEcho(false);
        canvas = &world.createObject("Canvas");
        canvas->addComponent<ui::Canvas>();
        focus.setLayout(&layout);
    }
    // Positions are offsets from the canvas centre with y upwards, so a larger y is nearer the top
    // of the screen.
    SceneObject& element(SceneObject& parent, const char* name, glm::vec2 pos, glm::vec2 size = {160, 60}) {
        auto& o = world.createObject(name, &parent);
        auto& r = o.addComponent<ui::Rect>();
        r.position = pos;
        r.size = size;
        return o;
    }
    ui::Button& button(SceneObject& parent, const char* name, glm::vec2 pos, int* clicks = nullptr) {
        auto& b = element(parent, name, pos).addComponent<ui::Button>();
        // The listener keeps the raw pointer, so the counter must live for as long as the button
        // can be clicked.
        if (clicks) b.listeners.add([clicks] { ++*clicks; });
        return b;
    }
    SceneObject& panel(const char* name, glm::vec2 size) {
        auto& p = element(*canvas, name, {0, 0}, size);
        p.addComponent<ui::Image>();
        return p;
    }
    // Layout has to come first: the focus picks among the entries of the list, which would
    // otherwise still describe the scene before the change.
    std::string update() {
        ui::layoutCanvases(world, {1280, 720}, layout);
        focus.update();
        return focused();
    }
    std::string focused() const { return focus.focused() ? focus.focused()->name() : "(none)"; }
};

} // namespace

TEST_F(FocusTest, AScreenStartsOnItsMainActionAndArrowsGoToTheNearestControlThatWay) {
    // A 3×2 grid, "Play" in the middle of the top row.
    button(*canvas, "A", {-300, 100});
    button(*canvas, "Play", {0, 100}).mainAction = true;
    button(*canvas, "C", {300, 100});
    button(*canvas, "D", {-300, -100});
    button(*canvas, "E", {20, -100}); // a little off the column: still straight below Play
    button(*canvas, "F", {300, -100});
    EXPECT_EQ(update(), "Play");
    // The walk starts on Play. Down from C (300, 100) reaches F (300, -100), Left then passes E at
    // x = 20 before D at x = -300, and Up and Right lead back to Play. The last Down accepts E
    // although it is 20 units off Play's column.
    const std::pair<ui::FocusMove, const char*> steps[] = {
        {ui::FocusMove::Right, "C"}, {ui::FocusMove::Right, "C"}, // nothing further right: stays
        {ui::FocusMove::Down, "F"},  {ui::FocusMove::Left, "E"},  {ui::FocusMove::Left, "D"},
        {ui::FocusMove::Up, "A"},    {ui::FocusMove::Right, "Play"}, {ui::FocusMove::Down, "E"}};
    for (const auto& [move, expected] : steps) {
        focus.move(move);
        EXPECT_EQ(focused(), expected);
    }
}

TEST_F(FocusTest, TabGoesRoundInReadingOrderAndSkipsHiddenCoveredAndDisabledControls) {
    button(*canvas, "TopLeft", {-200, 100});
    button(*canvas, "TopRight", {200, 100});
    button(*canvas, "Hidden", {0, 0}).object().setActive(false);
    button(*canvas, "Off", {-200, 0}).interactable = false;
    button(*canvas, "Covered", {200, 0});
    // The picture spans x 100 to 300 and y -50 to 50, which hides all of "Covered" (120 to 280,
    // -30 to 30) but stops short of "TopRight", whose lower edge is at y = 70.
    element(*canvas, "Picture", {200, 0}, {200, 100}).addComponent<ui::Image>(); // drawn over "Covered"
    button(*canvas, "Bottom", {0, -100});
    EXPECT_EQ(update(), "TopLeft") << "no main action: the first control in reading order";
    std::vector<std::string> seen;
    // Only three controls can be reached, so the fourth step shows the wrap from the last back to
    // the first.
    for (int i = 0; i < 4; ++i) {
        focus.next();
        seen.push_back(focused());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"TopRight", "Bottom", "TopLeft", "TopRight"}));
    focus.next(true);
    EXPECT_EQ(focused(), "TopLeft") << "shift-Tab goes back";
}

TEST_F(FocusTest, APanelHoldsTheFocusUntilItClosesAndANewMainActionTakesIt) {
    int pauses = 0, resumes = 0;
    button(*canvas, "Pause", {-500, 300}, &pauses);
    auto& accept = button(*canvas, "Accept", {0, -200});
    accept.mainAction = true;
    // Hidden at first, so the main action cannot claim the focus and "Pause" gets it.
    accept.object().setActive(false);
    EXPECT_EQ(update(), "Pause");
    EXPECT_TRUE(focus.press());
    EXPECT_EQ(pauses, 1);

    // The panel reaches only 250 units left and 150 up, so "Pause" at (-500, 300) is not covered
    // by it. What keeps the focus away from that button is the panel being shown.
    SceneObject& menu = panel("PauseMenu", {500, 300});
    button(menu, "Resume", {0, 50}, &resumes);
    button(menu, "Quit", {0, -50});
    EXPECT_EQ(update(), "Resume") << "the panel takes the focus";
    EXPECT_TRUE(focus.panelShown());
    focus.move(ui::FocusMove::Up);
    EXPECT_EQ(focused(), "Resume") << "the button outside the panel cannot be reached";
    // Two steps over two buttons: Resume to Quit, then round to Resume.
    focus.next();
    focus.next();
    EXPECT_EQ(focused(), "Resume") << "Tab goes round the panel only";
    focus.press();
    EXPECT_EQ(resumes, 1);
    menu.setActive(false);
    EXPECT_EQ(update(), "Pause") << "closed: back to the screen";
    EXPECT_FALSE(focus.panelShown());

    accept.object().setActive(true);
    EXPECT_EQ(update(), "Accept") << "a main action that appears takes the focus";
    focus.move(ui::FocusMove::Up);
    // Uses update() rather than focused() to show that a main action claims the focus when it
    // appears, not again on each update.
    EXPECT_EQ(update(), "Pause") << "and lets it go again";
}

TEST_F(FocusTest, LeftAndRightMoveAFocusedSliderAndPressClicksButtonsAndFlipsToggles) {
    auto& slider = element(*canvas, "Rating", {0, 100}, {400, 40}).addComponent<ui::Slider>();
    slider.maxValue = 10;
    slider.wholeNumbers = true;
    slider.value = 5;
    auto& toggle = element(*canvas, "Music", {0, 0}).addComponent<ui::Toggle>();
    EXPECT_EQ(update(), "Rating");
    EXPECT_TRUE(focus.adjust(1));
    EXPECT_TRUE(focus.adjust(1));
    EXPECT_FLOAT_EQ(slider.value, 7.0f);
    // 7 - 20 would give -13; the value stops at the lower end, 0.
    EXPECT_TRUE(focus.adjust(-20));
    EXPECT_FLOAT_EQ(slider.value, 0.0f) << "kept in its range";
    EXPECT_FALSE(focus.press()) << "a slider is not pressed";
    focus.move(ui::FocusMove::Down);
    // The false result tells the caller that the step was not used up, leaving it free to move the
    // focus.
    EXPECT_FALSE(focus.adjust(1)) << "left/right on a toggle move the focus instead";
    EXPECT_TRUE(focus.press());
    EXPECT_FALSE(toggle.isOn);
}

TEST_F(FocusTest, ThePauseKeyAndTheBackKeyFindTheirButtons) {
    int pauses = 0, backs = 0;
    button(*canvas, "Menu", {0, 0});
    auto& pause = button(*canvas, "Pause", {-500, 300}, &pauses);
    // The button is found by the method name in its onClick entry, not by its object's name; the
    // click that follows also runs the listener that counts.
    pause.onClick.push_back({world.find("Canvas"), "Pausar", std::nullopt});
    ui::layoutCanvases(world, {1280, 720}, layout);
    EXPECT_FALSE(ui::pressCancelButton(layout)) << "no way back on this screen";
    EXPECT_TRUE(ui::pressButtonCalling(layout, "Pausar"));
    EXPECT_EQ(pauses, 1);
    EXPECT_FALSE(ui::pressButtonCalling(layout, "Salir"));
    auto& back = button(*canvas, "Back", {-500, -300}, &backs);
    back.cancel = true;
    // The search sees only the list it is given, so each change to the buttons is followed by a
    // new layout.
    ui::layoutCanvases(world, {1280, 720}, layout);
    EXPECT_TRUE(ui::pressCancelButton(layout));
    EXPECT_EQ(backs, 1);
    back.object().setActive(false);
    ui::layoutCanvases(world, {1280, 720}, layout);
    EXPECT_FALSE(ui::pressCancelButton(layout)) << "a hidden back button is not pressed";
}
