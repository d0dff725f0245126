// The input router on its own, driven with synthetic actions and no backend: every action that
// closes a full-screen ad closes it and reaches nothing else, the exit panel's Quit ends the run,
// the erasing letter keys need developer mode, a press while driving clicks only what is offered,
// and the focus frame shows only to a player who uses keys or a pad.
#include <gtest/gtest.h>

#include <variant>

#include "ui/input_router.h"
#include "ui/register.h"
#include "ui/ui.h"

using namespace engine;

namespace {

// Stands in for the pause and exit-panel components: counts pauses, raises the quit request.
class Game : public Component {
    CITYDRIVE_COMPONENT(Game)
public:
    int pauses = 0;
    bool quit = false;
    void Pausar() { ++pauses; }
    void Salir() { quit = true; }
    static void describe(ComponentType<Game>& t) { t.call("Pausar", &Game::Pausar).call("Salir", &Game::Salir); }
};

// A full-screen ad with its close control in the top right corner.
struct FakeAd : ui::AdScreen {
    bool shown = false;
    int closes = 0;
    // x, y, width and height from the top left: 1200 to 1260 across and 20 to 80 down, so a click
    // at {1230, 50} lands in the middle.
    static constexpr glm::vec4 kClose{1200, 20, 60, 60};
    bool fullScreenShown() const override { return shown; }
    void closeFullScreen() override {
        shown = false;
        // Counts calls, not changes of shown, so a second close of an ad already gone would show
        // up.
        ++closes;
    }
    bool takePress(glm::vec2 p) override {
        if (!shown) return false;
        if (p.x >= kClose.x && p.x <= kClose.x + kClose.z && p.y >= kClose.y && p.y <= kClose.y + kClose.w) closeFullScreen();
        // True on the X or off it: a shown ad keeps the press from whatever lies under it.
        return true;
    }
};

struct RouterTest : ::testing::Test {
    World world;
    ComponentRegistry registry;
    Game* game = nullptr;
    SceneObject* canvas = nullptr;
    FakeAd ad;
    // Declared last so that it is destroyed first, before the world and the ad it was given.
    std::unique_ptr<ui::InputRouter> router;

    void SetUp() override {
        world.log().setEcho(false);
        ui::registerUiKinds(registry);
        registry.add<Game>();
        world.provide(registry);
        game = &world.createObject("UI").addComponent<Game>();
        canvas = &world.createObject("Canvas");
        canvas->addComponent<ui::Canvas>();
        open({});
    }
    // Options are handed over at construction, so changing them takes a new router; the world, its
    // objects and its log carry over. Tests that add controls afterwards call beginFrame again.
    void open(ui::InputRouterOptions options) {
        router = std::make_unique<ui::InputRouter>(world, options);
        router->setAdScreen(&ad);
        // Reads the flag at each call, so a test can clear game->quit and go on with the same
        // router.
        router->setQuitRequested([this] { return game->quit; });
        router->beginFrame({1280, 720});
    }
    // The position runs from the parent's centre with y up: {-500, 300} on the canvas is centred
    // at {140, 60} in the window. A null call means no binding; a clicks counter must outlive the
    // last click.
    ui::Button& button(SceneObject& parent, const char* name, glm::vec2 pos, const char* call, int* clicks = nullptr) {
        auto& o = world.createObject(name, &parent);
        auto& r = o.addComponent<ui::Rect>();
        r.position = pos;
        r.size = {160, 60};
        auto& b = o.addComponent<ui::Button>();
        if (call) b.onClick = {{game->object().handle(), call, {}}};
        if (clicks) b.listeners.add([clicks] { ++*clicks; });
        return b;
    }
    SceneObject& panel(const char* name) {
        auto& p = world.createObject(name, canvas);
        p.addComponent<ui::Rect>().size = {600, 400};
        p.addComponent<ui::Image>();
        return p;
    }
    // Where a control lies in the 1280×720 window (its rectangle's centre).
    glm::vec2 centreOf(const char* name) {
        // Starts a frame so that controls just created or shown are in the layout. A name that is
        // not found fails the test but returns a point, so the run goes on.
        router->beginFrame({1280, 720});
        for (const ui::LaidOut& l : router->layout())
            if (l.object->name() == name) return {l.box.x + l.box.z / 2, l.box.y + l.box.w / 2};
        ADD_FAILURE() << name << " is not laid out";
        return {};
    }
    // The parameter game is the key's name as the game sees it, and hides the fixture's Game
    // pointer of the same name; letter() sends such a name with no action at all.
    void key(ui::Action action, const char* game = "") { router->key({"test key", action, game, true, false}); }
    void letter(const char* game) { router->key({game, std::nullopt, game, true, false}); }
    // Finger -1 stands for the mouse; a test that means a tap passes a number of its own.
    void click(glm::vec2 at, long finger = -1) {
        router->pointerDown(at, finger);
        router->pointerUp(at);
    }
    // The keys that went down since the last look, as the world's next frame sees them.
    bool reachedTheGame(const char* key) {
        world.input().beginFrame();
        return world.input().keyDown(key);
    }
};

} // namespace

TEST_F(RouterTest, EveryActionThatClosesAnAdClosesItAndReachesNothingElse) {
    int plays = 0;
    // The button under the ad is the main action, so an Enter or pad A that slipped past the ad
    // would raise plays; the pause key would raise pauses through the other button.
    button(*canvas, "Play", {0, 0}, nullptr, &plays).mainAction = true;
    button(*canvas, "Pause", {-500, 300}, "Pausar");
    using Do = std::function<void()>;
    const std::pair<const char*, Do> closers[] = {
        {"Escape", [&] { key(ui::Action::Back, "back"); }},
        {"Enter", [&] { key(ui::Action::Press); }},
        {"the pause key", [&] { key(ui::Action::Pause, "p"); }},
        {"pad A", [&] { router->padButton(ui::PadButton::A); }},
        {"pad B", [&] { router->padButton(ui::PadButton::B); }},
        {"pad Back", [&] { router->padButton(ui::PadButton::Back); }},
        {"pad Start", [&] { router->padButton(ui::PadButton::Start); }},
        {"a click on its X", [&] { click({1230, 50}); }},
        {"a tap on its X", [&] { click({1230, 50}, 7); }},
    };
    for (const auto& [what, act] : closers) {
        ad.shown = true;
        const int closes = ad.closes;
        act();
        EXPECT_FALSE(ad.shown) << what;
        EXPECT_EQ(ad.closes, closes + 1) << what << " closes it once";
        EXPECT_FALSE(reachedTheGame("back")) << what;
        EXPECT_FALSE(reachedTheGame("p")) << what;
    }
    EXPECT_EQ(plays, 0) << "the control under the ad was never pressed";
    EXPECT_EQ(game->pauses, 0);

    // Other keys and presses are the ad's too, and leave it showing.
    ad.shown = true;
    letter("q");
    key(ui::Action::Right);
    // Play's centre is {640, 360}, well off the ad's X: the ad takes the press and stays.
    click(centreOf("Play"));
    EXPECT_TRUE(ad.shown);
    EXPECT_FALSE(reachedTheGame("q"));
    EXPECT_EQ(router->heldKeys(), glm::vec2(0)) << "a steering key pressed on the ad does not steer afterwards";
    EXPECT_EQ(plays, 0);
}

TEST_F(RouterTest, TheExitPanelsQuitEndsTheRunByKeyPadOrClick) {
    // The lambdas run only in the loop below, after the panel and its buttons exist, so centreOf
    // finds Salir.
    const std::pair<const char*, std::function<void()>> quits[] = {
        {"Enter", [&] { key(ui::Action::Press); }},
        {"pad A", [&] { router->padButton(ui::PadButton::A); }},
        {"a click", [&] { click(centreOf("Salir")); }},
        {"a tap", [&] { click(centreOf("Salir"), 2); }},
    };
    SceneObject& exitPanel = panel("PanelSalida");
    // Being the main action, it gets Enter and pad A with no focus moved first. Had a press gone
    // to Volver, which has no binding, runOver would stay false.
    button(exitPanel, "Salir", {-100, 0}, "Salir").mainAction = true;
    button(exitPanel, "Volver", {100, 0}, nullptr);
    for (const auto& [how, quit] : quits) {
        game->quit = false;
        router->beginFrame({1280, 720});
        // Clearing the flag must clear runOver too; otherwise the next way to quit would pass
        // without doing anything.
        EXPECT_FALSE(router->runOver());
        quit();
        EXPECT_TRUE(router->runOver()) << how;
    }
}

TEST_F(RouterTest, TheKeysThatEraseProgressReachTheGameOnlyInDeveloperMode) {
    for (const char* erasing : {"v", "x", "m"}) {
        letter(erasing);
        EXPECT_FALSE(reachedTheGame(erasing)) << erasing;
        // A second press of the same key: its notice must stay at a count of one, and each key has
        // its own.
        letter(erasing);
        EXPECT_EQ(world.log().count(std::string("the \"") + erasing + "\" key erases saved progress and works only in developer mode (--dev); ignored"), 1u)
            << "said once";
    }
    letter("q");
    EXPECT_TRUE(reachedTheGame("q")) << "other letters reach the game";

    open({.developer = true});
    for (const char* erasing : {"v", "x", "m"}) {
        letter(erasing);
        EXPECT_TRUE(reachedTheGame(erasing)) << erasing << " with --dev";
    }
}

TEST_F(RouterTest, WhileDrivingAPressClicksOnlyWhatIsOffered) {
    world.createObject("Car").setTag("Player");
    button(*canvas, "Pausar", {-560, 320}, "Pausar"); // first in reading order: where a lost focus falls
    int accepts = 0;
    ui::Button& accept = button(*canvas, "Aceptar", {0, -200}, nullptr, &accepts);
    accept.mainAction = true;
    // Hidden from the start, as outside a zone: the focus has only Pausar to fall on, and that is
    // not offered.
    accept.object().setActive(false);

    router->beginFrame({1280, 720});
    key(ui::Action::Press);
    EXPECT_EQ(game->pauses, 0) << "nothing was offered";

    accept.object().setActive(true); // into a zone
    router->beginFrame({1280, 720});
    key(ui::Action::Press);
    EXPECT_EQ(accepts, 1) << "the zone's Accept";

    accept.object().setActive(false); // rolled out of it
    router->beginFrame({1280, 720});
    key(ui::Action::Press);
    router->padButton(ui::PadButton::A);
    EXPECT_EQ(game->pauses, 0) << "Enter and A after leaving the zone do not pause";
    // z is the frame's width, so zero means there is no frame to show.
    EXPECT_EQ(router->focusFrame().z, 0.0f) << "no frame on a control that is not offered";

    key(ui::Action::Next); // chosen with Tab: offered now
    key(ui::Action::Press);
    EXPECT_EQ(game->pauses, 1);
    key(ui::Action::Pause, "p");
    EXPECT_EQ(game->pauses, 2) << "the pause key presses the pause button";

    key(ui::Action::Next);
    ASSERT_EQ(router->focus().focused()->name(), "Pausar");
    accept.object().setActive(true); // another zone's Accept takes the focus from the chosen one
    router->beginFrame({1280, 720});
    // Accept was shown for one frame and is hidden again: it took the focus and lost it, which
    // wipes out the earlier choice by Tab. The focus is back on Pausar, yet the press leaves
    // pauses at 2.
    accept.object().setActive(false);
    router->beginFrame({1280, 720});
    key(ui::Action::Press);
    EXPECT_EQ(game->pauses, 2) << "the focus fell back to the pause button by itself: not a choice";
}

TEST_F(RouterTest, TheFocusFrameShowsOnlyOnceAKeyOrPadButtonIsUsed) {
    button(*canvas, "Play", {0, 0}, nullptr).mainAction = true;
    router->beginFrame({1280, 720});
    EXPECT_EQ(router->focusFrame().z, 0.0f) << "before any key";
    key(ui::Action::Forward);
    EXPECT_GT(router->focusFrame().z, 0.0f);
    // No control lies at {10, 10}, so it is the touch itself that hides the frame.
    click({10, 10}, 4);
    EXPECT_EQ(router->focusFrame().z, 0.0f) << "a touch hides it";
    router->padButton(ui::PadButton::Down);
    EXPECT_GT(router->focusFrame().z, 0.0f) << "a pad button brings it back";
}
