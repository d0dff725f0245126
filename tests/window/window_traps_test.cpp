// The shipped game in its window run, where a newcomer once got stuck: Quit on the exit panel
// ends the run (the save flushed, exit code 0) from the menu and from the city; the help button
// pressed twice leaves the screen as it was and Escape closes each panel; Escape on the loading
// screen's ad closes it and the city after it shows no exit panel; Enter after rolling out of a
// mission zone does not pause.
// Everything reaches the game as SDL events, as a player's keys and clicks do.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "app/session.h"
#include "app/window_run.h"
#include "backends/window/ad_creatives.h"
#include "backends/window/game_window.h"
#include "physics/physics.h"
#include "platform/memory_store.h"
#include "support/sdl_events.h"
#include "support/make_window.h"

using testing_support::pushKey;

namespace {

void pushClick(glm::vec2 at) {
    for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = int(at.x);
        e.button.y = int(at.y);
        SDL_PushEvent(&e);
    }
}

struct WindowGame {
    app::Session session{CITYDRIVE_SOURCE_DIR "/content"};
    platform::MemoryStore* store = nullptr;
    std::unique_ptr<app::WindowRun> run;
    bool over = false;

    bool open(const char* scene) {
        if (!std::getenv("DISPLAY") && !std::getenv("CITYDRIVE_REQUIRE_DISPLAY")) return false;
        session.world().log().setEcho(false);
        app::WindowRunOptions o;
        o.vsync = false;
        o.size = glm::ivec2(640, 360);
        o.frames = 100000; // scripted: the headless frame time, so the runs repeat
        o.contentDir = CITYDRIVE_SOURCE_DIR "/content";
        run = testing_support::makeWindow<app::WindowRun>(session, o);
        if (!run) return false;
        auto s = std::make_unique<platform::MemoryStore>();
        store = s.get();
        session.setStore(std::move(s));
        session.readContent();
        session.loadNow(session.sceneEntry(scene));
        run->begin();
        return true;
    }
    void frames(int n) {
        for (int i = 0; i < n && !over; ++i) over = !run->frame();
    }
    void seconds(float s) { frames(int(s / app::Session::kFrameTime + 0.5f)); }
    void tap(SDL_Keycode k) {
        pushKey(k, true);
        frames(1);
        pushKey(k, false);
        frames(1);
    }
    std::string scene() { return session.world().scenes().activeName(); }
    bool shown(const char* path) {
        engine::Handle<engine::SceneObject> o = session.world().find(path);
        return o && o->activeInHierarchy();
    }
    // The control with the focus frame, as the next frame shows it.
    std::string focused() {
        frames(1);
        return run->gameWindow().router().focusFrame().z > 0 ? name(focusedObject()) : "(no frame)";
    }
    engine::SceneObject* focusedObject() { return const_cast<platform::GameWindow&>(run->gameWindow()).focus().focused(); }
    static std::string name(engine::SceneObject* o) { return o ? o->name() : "(none)"; }
    // Where a control is in window pixels (a 640×360 window: one window pixel is one pixel).
    glm::vec2 centreOf(const char* path) {
        engine::SceneObject* o = session.world().find(path).get();
        for (const ui::LaidOut& l : run->gameWindow().router().layout())
            if (l.object == o) return {l.box.x + l.box.z / 2, l.box.y + l.box.w / 2};
        ADD_FAILURE() << path << " is not on the screen";
        return {};
    }
    // The names of everything shown, in drawing order: what the player sees.
    std::vector<std::string> screen() {
        frames(1);
        std::vector<std::string> names;
        for (const ui::LaidOut& l : run->gameWindow().router().layout()) names.push_back(l.object->name());
        return names;
    }
    // An ad asked for shows within a few frames, when one was loaded.
    void waitForAd() {
        for (int i = 0; i < 30 && !session.adShowing(); ++i) frames(1);
    }
};

#define OPEN_GAME_OR_SKIP(g, scene)                       \
    do {                                                  \
        if (!(g).open(scene)) {                           \
            if (::testing::Test::HasFailure()) return;    \
            GTEST_SKIP() << "no display";                 \
        }                                                 \
    } while (0)

} // namespace

TEST(WindowTraps, QuitOnTheExitPanelEndsTheRunWithTheSaveFlushedFromTheMenuByKeys) {
    WindowGame g;
    OPEN_GAME_OR_SKIP(g, "Menu");
    g.seconds(2.0f);
    g.tap(SDLK_ESCAPE);
    ASSERT_TRUE(g.shown("PanelSalida")) << "Escape opens the exit panel";
    g.waitForAd();
    if (g.session.adShowing()) g.tap(SDLK_ESCAPE); // the panel's interstitial, when it filled
    ASSERT_FALSE(g.session.adShowing());
    ASSERT_TRUE(g.shown("PanelSalida")) << "closing the ad leaves the panel";
    g.tap(SDLK_ESCAPE);
    EXPECT_TRUE(g.shown("PanelSalida")) << "the back key again keeps the panel open";
    g.waitForAd();
    if (g.session.adShowing()) g.tap(SDLK_ESCAPE);
    for (int i = 0; i < 3 && g.name(g.focusedObject()) != "Salir"; ++i) g.tap(SDLK_LEFT);
    ASSERT_EQ(g.focused(), "Salir");
    g.store->writeInt("Dinero", 1234);
    const int flushes = g.store->flushCount();
    g.tap(SDLK_RETURN);
    EXPECT_TRUE(g.over) << "Quit ends the run";
    EXPECT_GT(g.store->flushCount(), flushes) << "with the save flushed";
    std::ostringstream out, err;
    EXPECT_EQ(g.run->end(out, err), 0) << err.str();
}

TEST(WindowTraps, QuitOnTheExitPanelEndsTheRunFromTheCityByAClick) {
    WindowGame g;
    OPEN_GAME_OR_SKIP(g, "Ciudad");
    g.seconds(1.0f);
    g.tap(SDLK_ESCAPE);
    g.waitForAd();
    if (g.session.adShowing()) g.tap(SDLK_ESCAPE);
    // After the back key opened the panel, its Back's first press sets the panel's switch and
    // the second closes it.
    for (bool shown : {true, false}) {
        pushClick(g.centreOf("Canvas/PanelSalida/Volver"));
        g.frames(2);
        EXPECT_EQ(g.shown("Canvas/PanelSalida"), shown);
    }
    g.tap(SDLK_ESCAPE);
    ASSERT_TRUE(g.shown("Canvas/PanelSalida"));
    g.waitForAd();
    if (g.session.adShowing()) {
        const glm::vec4 x = platform::AdCreatives::closeButton({640, 360});
        pushClick({x.x + x.z / 2, x.y + x.w / 2});
        g.frames(2);
    }
    ASSERT_FALSE(g.session.adShowing()) << "a click on the ad's X closes it";
    const int flushes = g.store->flushCount();
    pushClick(g.centreOf("Canvas/PanelSalida/Salir"));
    g.frames(2);
    EXPECT_TRUE(g.over);
    EXPECT_GT(g.store->flushCount(), flushes);
    std::ostringstream out, err;
    EXPECT_EQ(g.run->end(out, err), 0) << err.str();
}

TEST(WindowTraps, TheHelpButtonTwiceLeavesTheScreenAsItWasAndTheHelpClosesEveryWay) {
    WindowGame g;
    OPEN_GAME_OR_SKIP(g, "Ciudad");
    g.seconds(1.0f);
    const std::vector<std::string> before = g.screen();
    const glm::vec2 help = g.centreOf("Canvas/Resto/BotonTutorial");
    pushClick(help);
    g.frames(2);
    ASSERT_TRUE(g.shown("Canvas/Resto/Tutorial")) << "? opens the help";
    pushClick(help);
    g.frames(2);
    EXPECT_FALSE(g.shown("Canvas/Resto/Tutorial")) << "? again closes it: the button stays reachable";
    EXPECT_EQ(g.screen(), before);

    // Its own close control, by click and by key; Escape closes it and opens nothing else.
    pushClick(help);
    g.frames(2);
    pushClick(g.centreOf("Canvas/Resto/Tutorial/Cerrar"));
    g.frames(2);
    EXPECT_FALSE(g.shown("Canvas/Resto/Tutorial")) << "its X";
    pushClick(help);
    g.frames(2);
    g.tap(SDLK_ESCAPE);
    EXPECT_FALSE(g.shown("Canvas/Resto/Tutorial")) << "Escape";
    EXPECT_FALSE(g.shown("Canvas/PanelSalida")) << "the Escape that closed the help opened no exit panel";
    EXPECT_FALSE(g.session.adShowing());
    pushClick(help);
    g.frames(2);
    EXPECT_EQ(g.focused(), "(no frame)") << "a mouse player sees no focus frame";
    g.tap(SDLK_RETURN);
    EXPECT_FALSE(g.shown("Canvas/Resto/Tutorial")) << "Enter on the help's focused X";
    EXPECT_EQ(g.screen(), before);
}

TEST(WindowTraps, EscapeOnTheLoadingScreensAdClosesItAndTheCityShowsNoExitPanel) {
    WindowGame g;
    OPEN_GAME_OR_SKIP(g, "Loading");
    for (int i = 0; i < 300 && !g.session.adShowing(); ++i) g.frames(1);
    ASSERT_TRUE(g.session.adShowing()) << "the loading screen's interstitial";
    g.tap(SDLK_ESCAPE);
    EXPECT_FALSE(g.session.adShowing()) << "Escape closes it";
    for (int i = 0; i < 600 && g.scene() != "Ciudad"; ++i) g.frames(1);
    ASSERT_EQ(g.scene(), "Ciudad");
    g.seconds(1.0f);
    EXPECT_FALSE(g.shown("Canvas/PanelSalida")) << "the Escape that closed the ad reached nothing else";
    EXPECT_FALSE(g.session.adShowing());
}

TEST(WindowTraps, EnterAfterRollingOutOfAZoneDoesNotPause) {
    WindowGame g;
    OPEN_GAME_OR_SKIP(g, "Ciudad");
    g.seconds(1.0f);
    engine::SceneObject* car = g.session.world().find("Coche1").get();
    engine::SceneObject* zone = g.session.world().find("Zona0").get();
    ASSERT_TRUE(car && zone);
    const glm::vec3 start = car->transform().position();
    const glm::quat facing = car->transform().rotation();
    auto place = [&](glm::vec3 at) {
        car->transform().setPositionAndRotation(at, facing);
        if (auto body = car->getComponent<physics::RigidBody>()) body->setVelocity({0, 0, 0});
    };
    g.tap(SDLK_UP); // a key used: the keyboard player's focus frame shows where it is offered
    place(zone->transform().position() + glm::vec3(0, 0.6f, 0));
    for (int i = 0; i < 180 && !g.shown("Canvas/Resto/BotonMision0"); ++i) g.frames(1);
    ASSERT_TRUE(g.shown("Canvas/Resto/BotonMision0")) << "in the zone, its Accept";
    EXPECT_EQ(g.focused(), "BotonMision0");
    place(start); // rolled out of it
    for (int i = 0; i < 180 && g.shown("Canvas/Resto/BotonMision0"); ++i) g.frames(1);
    ASSERT_FALSE(g.shown("Canvas/Resto/BotonMision0"));
    EXPECT_EQ(g.focused(), "(no frame)") << "nothing is offered: no frame on the pause button";
    g.tap(SDLK_RETURN);
    g.tap(SDLK_SPACE);
    g.frames(2);
    EXPECT_EQ(g.session.world().time().timeScale(), 1.0f) << "Enter and Space did not pause";
    EXPECT_FALSE(g.shown("Canvas/PausaMenu"));
    g.tap(SDLK_p);
    EXPECT_EQ(g.session.world().time().timeScale(), 0.0f) << "the pause key still pauses";
}

TEST(WindowTraps, EscapeClosesTheSettingsAndResumesFromThePauseMenuOpeningNothingElse) {
    WindowGame g;
    OPEN_GAME_OR_SKIP(g, "Ciudad");
    g.seconds(1.0f);
    pushClick(g.centreOf("Canvas/Resto/BotonAjustes"));
    g.frames(2);
    ASSERT_TRUE(g.shown("Canvas/Ajustes"));
    g.tap(SDLK_ESCAPE);
    EXPECT_FALSE(g.shown("Canvas/Ajustes")) << "Escape presses the settings' X";
    EXPECT_TRUE(g.shown("Canvas/Resto")) << "and the HUD is back";
    g.tap(SDLK_p);
    ASSERT_TRUE(g.shown("Canvas/PausaMenu"));
    g.tap(SDLK_ESCAPE);
    EXPECT_FALSE(g.shown("Canvas/PausaMenu")) << "Escape presses Resume";
    EXPECT_EQ(g.session.world().time().timeScale(), 1.0f);
    EXPECT_FALSE(g.shown("Canvas/PanelSalida")) << "neither Escape reached the game";
    EXPECT_FALSE(g.session.adShowing());
}
