// The whole game in the window with one kind of input only, as a desktop player plays it: the
// keyboard alone, then a gamepad alone (SDL's virtual pad). Title → menu → garage (a purchase,
// car 2 then car 1 chosen, back to the menu and in again) → loading screen (its ad closed with a
// key or a button) → city (paused and resumed), where the car is driven to mission 0's zone, the mission accepted and
// its objective reached. The player "looks at the screen" (where the focus is, where the car is)
// to decide what to press; everything reaches the game as key or pad events.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

#include "harness/autopilot.h"
#include "navigation/road_graph.h"
#include "app/session.h"
#include "backends/window/game_window.h"
#include "platform/memory_store.h"
#include "support/sdl_events.h"
#include "support/make_window.h"

namespace {

// What the player can do; the keyboard and the pad each do it their own way.
class Hands {
public:
    virtual ~Hands() = default;
    virtual void press() = 0;            // Enter / A
    virtual void back() = 0;             // Escape / B
    virtual void pause() = 0;            // P / Start
    virtual void step(ui::FocusMove) = 0; // arrows / D-pad
    virtual void drive(app::Axes) = 0;   // held steering keys / stick and triggers
};

struct Playthrough {
    app::Session session{CITYDRIVE_SOURCE_DIR "/content"};
    platform::MemoryStore* store = nullptr;
    std::unique_ptr<platform::GameWindow> window;
    int drawn_ = 0;
    std::string shots_;

    void shot(const std::string& name) {
        if (shots_.empty()) return;
        window->screenshotNextFrame(shots_ + "/" + name + ".png");
        window->drawNow();
        EXPECT_FALSE(window->screenshotError()) << *window->screenshotError();
    }

    bool open() {
        session.world().log().setEcho(false);
        auto s = std::make_unique<platform::MemoryStore>();
        store = s.get();
        session.setStore(std::move(s));
        session.readContent();
        store->writeInt("Dinero", 500);
        platform::GameWindowOptions o;
        // CITYDRIVE_TEST_SHOTS: the README's pictures of focus and garage at the size they are shown.
        shots_ = std::getenv("CITYDRIVE_TEST_SHOTS") ? std::getenv("CITYDRIVE_TEST_SHOTS") : "";
        o.window.width = shots_.empty() ? 640 : 1280;
        o.window.height = shots_.empty() ? 360 : 720;
        o.window.vsync = false;
        o.contentRoot = CITYDRIVE_SOURCE_DIR "/content";
        window = testing_support::makeWindow<platform::GameWindow>(session.world(), o);
        if (!window) return false;
        // The picture is not what this test looks at: one frame in 30 is drawn, to keep it quick.
        session.world().setDrawHook([this] {
            if (++drawn_ % 30 == 0) window->drawNow();
        });
        session.loadNow(session.sceneEntry("0"));
        return true;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            window->frame(app::Session::kFrameTime);
            session.afterFrame(app::Session::kFrameTime);
        }
    }
    void seconds(float s) { frames(int(s / app::Session::kFrameTime + 0.5f)); }
    std::string scene() { return session.world().scenes().activeName(); }
    std::string focused() {
        frames(1);
        engine::SceneObject* f = window->focus().focused();
        return f ? f->name() : "(none)";
    }
    glm::vec4 boxOf(const std::string& name) {
        std::vector<ui::LaidOut> layout;
        ui::layoutCanvases(session.world(), window->window().drawableSize(), layout);
        for (const ui::LaidOut& l : layout)
            if (l.object->name() == name) return l.box;
        return {0, 0, 0, 0};
    }
    // Steps the focus toward the control, as a player does looking at where it is.
    bool focusOn(Hands& hands, const std::string& name) {
        for (int i = 0; i < 20; ++i) {
            if (focused() == name) return true;
            const glm::vec4 to = boxOf(name), from = window->focus().focusedBox();
            const glm::vec2 d = glm::vec2(to.x + to.z / 2, to.y + to.w / 2) - glm::vec2(from.x + from.z / 2, from.y + from.w / 2);
            hands.step(std::abs(d.x) > std::abs(d.y) ? (d.x > 0 ? ui::FocusMove::Right : ui::FocusMove::Left)
                                                     : (d.y > 0 ? ui::FocusMove::Down : ui::FocusMove::Up));
        }
        return focused() == name;
    }
    // Drives to the target with what the hands can do; the route is the player's own idea of it.
    void driveTo(Hands& hands, const char* target) {
        std::optional<navigation::RoadGraph> graph = navigation::RoadGraph::forScene(session.contentDir() / "scenes", scene());
        ASSERT_TRUE(graph);
        app::AutopilotLeg leg(session.world(), *graph, session.world().find(target), 200.0f);
        for (;;) {
            const app::Axes a = leg.next(app::Session::kFrameTime);
            if (leg.state() != app::AutopilotLeg::State::Driving) break;
            hands.drive(a);
            frames(1);
        }
        hands.drive({});
        frames(1);
        ASSERT_EQ(leg.state(), app::AutopilotLeg::State::Arrived) << leg.failure();
    }

    void play(Hands& hands) {
        EXPECT_EQ(scene(), "Titulo");
        seconds(3.0f);
        ASSERT_EQ(focused(), "BotonStart") << "the title's button takes the focus when it appears";
        hands.press();
        seconds(4.0f);
        ASSERT_EQ(scene(), "Menu");
        ASSERT_EQ(focused(), "Jugar");
        shot("menu_focus");
        hands.press();
        frames(3);
        ASSERT_EQ(scene(), "MenuMejoras");
        EXPECT_EQ(focused(), "IrALaCiudad") << "the garage starts on Drive!";
        frames(2);
        shot("garage_back");

        ASSERT_TRUE(focusOn(hands, "BotonVelocidad"));
        hands.press();
        EXPECT_EQ(store->readInt("velocidad1"), 1);
        hands.press(); // 200 coins left, the level costs 300: nothing is bought
        EXPECT_EQ(store->readInt("velocidad1"), 1);
        EXPECT_EQ(store->readInt("Dinero"), 200);
        ASSERT_TRUE(focusOn(hands, "BotonCoche2"));
        hands.press();
        EXPECT_EQ(store->readInt("Coche"), -1);
        ASSERT_TRUE(focusOn(hands, "BotonCoche1"));
        hands.press();
        EXPECT_EQ(store->readInt("Coche"), 0) << "Car 1 selects the first car";
        hands.back();
        frames(3);
        ASSERT_EQ(scene(), "Menu") << "the back key leaves the garage";
        ASSERT_EQ(focused(), "Jugar");
        hands.press();
        frames(3);
        ASSERT_EQ(scene(), "MenuMejoras");
        ASSERT_EQ(focused(), "IrALaCiudad");
        hands.press();
        frames(3);
        ASSERT_EQ(scene(), "Loading");
        for (int i = 0; i < 300 && !session.adShowing(); ++i) frames(1);
        ASSERT_TRUE(session.adShowing()) << "the loading screen's interstitial";
        seconds(1.0f);
        EXPECT_EQ(scene(), "Loading") << "held under the ad";
        hands.press();
        EXPECT_FALSE(session.adShowing()) << "a press closes the ad";
        seconds(1.0f);
        ASSERT_EQ(scene(), "Ciudad");

        frames(10);
        hands.pause();
        EXPECT_EQ(session.world().time().timeScale(), 0.0f) << "the pause key presses the pause button";
        EXPECT_EQ(focused(), "Seguir") << "the pause menu holds the focus";
        hands.press();
        EXPECT_EQ(session.world().time().timeScale(), 1.0f) << "Resume";
        driveTo(hands, "Zona0");
        for (int i = 0; i < 120 && focused() != "BotonMision0"; ++i) frames(1);
        ASSERT_EQ(focused(), "BotonMision0") << "the zone's Accept takes the focus when it appears";
        hands.press();
        ASSERT_EQ(store->readInt("Int0"), 0);
        driveTo(hands, "Objetivo0");
        frames(2);
        EXPECT_EQ(store->readInt("Int0"), 1) << "mission 0 completed";
        EXPECT_EQ(store->readInt("MisionesCompletadas"), 1);
    }
};

using testing_support::pushKey;

class Keyboard : public Hands {
public:
    explicit Keyboard(Playthrough& p) : p_(p) {}
    void tap(SDL_Keycode k) {
        pushKey(k, true);
        p_.frames(1);
        pushKey(k, false);
        p_.frames(1);
    }
    void press() override { tap(SDLK_RETURN); }
    void back() override { tap(SDLK_ESCAPE); }
    void pause() override { tap(SDLK_p); }
    void step(ui::FocusMove m) override {
        tap(m == ui::FocusMove::Up ? SDLK_UP : m == ui::FocusMove::Down ? SDLK_DOWN : m == ui::FocusMove::Left ? SDLK_LEFT : SDLK_RIGHT);
    }
    // Keys are on or off: held while the game's axis is short of what the driver wants, let go
    // while it is past it (the axes ramp, so this averages out to the wanted value).
    void drive(app::Axes a) override {
        engine::Input& in = p_.session.world().input();
        hold(SDLK_RIGHT, a.horizontal > in.axis("Horizontal") + 0.02f || a.horizontal > 0.97f);
        hold(SDLK_LEFT, a.horizontal < in.axis("Horizontal") - 0.02f || a.horizontal < -0.97f);
        hold(SDLK_UP, a.vertical > in.axis("Vertical") + 0.02f || a.vertical > 0.97f);
        hold(SDLK_DOWN, a.vertical < in.axis("Vertical") - 0.02f || a.vertical < -0.97f);
    }

private:
    void hold(SDL_Keycode k, bool on) {
        bool& held = held_[k];
        if (held != on) pushKey(k, on);
        held = on;
    }
    Playthrough& p_;
    std::map<SDL_Keycode, bool> held_;
};

class Gamepad : public Hands {
public:
    Gamepad(Playthrough& p, SDL_Joystick* stick) : p_(p), stick_(stick) {}
    void tap(SDL_GameControllerButton b) {
        SDL_JoystickSetVirtualButton(stick_, b, 1);
        p_.frames(1);
        SDL_JoystickSetVirtualButton(stick_, b, 0);
        p_.frames(1);
    }
    void press() override { tap(SDL_CONTROLLER_BUTTON_A); }
    void back() override { tap(SDL_CONTROLLER_BUTTON_B); }
    void pause() override { tap(SDL_CONTROLLER_BUTTON_START); }
    void step(ui::FocusMove m) override {
        tap(m == ui::FocusMove::Up     ? SDL_CONTROLLER_BUTTON_DPAD_UP
            : m == ui::FocusMove::Down ? SDL_CONTROLLER_BUTTON_DPAD_DOWN
            : m == ui::FocusMove::Left ? SDL_CONTROLLER_BUTTON_DPAD_LEFT
                                       : SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    }
    // A player pushes a little past the stick's dead zone for a small correction, as one learns to.
    void drive(app::Axes a) override {
        SDL_JoystickSetVirtualAxis(stick_, SDL_CONTROLLER_AXIS_LEFTX, Sint16(pastDeadZone(a.horizontal) * 32767));
        SDL_JoystickSetVirtualAxis(stick_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, trigger(pastDeadZone(a.vertical)));
        SDL_JoystickSetVirtualAxis(stick_, SDL_CONTROLLER_AXIS_TRIGGERLEFT, trigger(-pastDeadZone(a.vertical)));
    }

private:
    static float pastDeadZone(float v) {
        const float deadZone = platform::KeyBindings{}.deadZone;
        return std::abs(v) < 0.01f ? 0.0f : std::copysign(deadZone + std::abs(v) * (1.0f - deadZone), v);
    }
    // A virtual pad's trigger goes over the whole joystick range: -32768 is let go, 32767 fully in.
    static Sint16 trigger(float v) { return Sint16(-32768 + std::lround(std::clamp(v, 0.0f, 1.0f) * 65535)); }
    Playthrough& p_;
    SDL_Joystick* stick_;
};

#define OPEN_PLAYTHROUGH_OR_SKIP(p)                                                                            \
    do {                                                                                                       \
        if (!std::getenv("DISPLAY") && !std::getenv("CITYDRIVE_REQUIRE_DISPLAY")) GTEST_SKIP() << "no display"; \
        if (!(p).open()) GTEST_SKIP() << "no window";                                                          \
    } while (0)

} // namespace

TEST(WindowPlaythrough, TheKeyboardAloneTakesThePlayerFromTheTitleToACompletedMission) {
    Playthrough p;
    OPEN_PLAYTHROUGH_OR_SKIP(p);
    Keyboard keys(p);
    p.play(keys);
}

TEST(WindowPlaythrough, AGamepadAloneTakesThePlayerFromTheTitleToACompletedMission) {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    Playthrough p;
    OPEN_PLAYTHROUGH_OR_SKIP(p);
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    p.frames(2); // the device-added event
    Gamepad pad(p, stick);
    pad.drive({}); // at rest
    p.play(pad);
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
}
