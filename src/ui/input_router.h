// The player's input from any device, turned into what the game does with it. A backend (the
// desktop window, the browser page) only translates its events into the calls below; the rules
// live here, the same on every platform:
// - a full-screen ad takes every key, button and press; back (Escape, B, Back), press (Enter,
//   Space, A), the pad's Start, a click or tap on its close control close it, and nothing pressed
//   to close it reaches the game;
// - the keyboard and pad focus, and its frame, which shows only once a key or pad button is used
//   (a mouse or touch player never sees it);
// - while driving, press clicks only what the player can see offered: a main action that showed
//   (a zone's Accept), a control of a shown panel, or a control the player moved the focus to;
// - the pause action presses the shown button that calls `Pausar`;
// - the letter keys that erase saved progress reach the game only in developer mode;
// - the run is over once the game asked to quit (the exit panel's Quit).
#pragma once
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/engine.h"
#include "ui/canvas_layout.h"
#include "ui/focus.h"
#include "ui/pointer.h"

namespace ui {

// The full-screen ads as the router sees them; the backend that draws them provides this.
class AdScreen {
public:
    virtual ~AdScreen() = default;
    virtual bool fullScreenShown() const = 0;
    virtual void closeFullScreen() = 0;
    // A press at a window pixel on the ads' pictures: true when the ads took it (a shown
    // full-screen ad takes every press and closes on its close control; a banner opens).
    virtual bool takePress(glm::vec2 point) = 0;
};

// What a key or pad button means to the UI and the game.
enum class Action { Press, Back, Pause, Next, Previous, Left, Right, Forward, Backward };
enum class PadButton { A, B, Back, Start, Up, Down, Left, Right };

// One key going down or up, as the backend's key bindings read it.
struct KeyEvent {
    std::string name;             // the key's name, for the key-test log
    std::optional<Action> action; // what the bindings make of it, if anything
    std::string gameKey;          // the name game code tests with keyDown ("back", "q"); may be empty
    bool down = true;
    bool repeat = false;
};

struct InputRouterOptions {
    bool developer = false; // the letter keys that erase progress ("v", "x", "m") reach the game
    bool verbose = false;   // a key-test line for every key
};

class InputRouter {
public:
    InputRouter(engine::World& world, InputRouterOptions options);

    void setAdScreen(AdScreen* ads) { ads_ = ads; }
    // Where the on-screen driving pads take a press that no control is under (finger −1: the mouse).
    void setTouchPads(std::function<bool(long finger, glm::vec2 point)> press) { padsPress_ = std::move(press); }
    // How the router learns that the game asked to quit.
    void setQuitRequested(std::function<bool()> asked) { quitAsked_ = std::move(asked); }

    // Once a frame: the window's size in pixels, the canvases laid out and the focus brought up to date.
    void beginFrame(glm::vec2 window);
    // The window's size for the events that follow (it may change between frames).
    void setWindow(glm::vec2 window) { window_ = window; }
    // The canvases laid out again for drawing.
    void layOut(glm::vec2 window);
    // The least size of a control in window pixels (a thumb's), for presses and drawing alike.
    void setMinimumTarget(float pixels) { minimumTarget_ = pixels; }
    // The city with its car running and no panel over it.
    bool driving() const;

    void key(const KeyEvent& key);
    void padButton(PadButton button);
    // The left stick outside driving steps the focus like the D-pad, once each time it is pushed over.
    void padStick(glm::vec2 leftStick);
    void pointerDown(glm::vec2 point, long finger = -1);
    void pointerUp(glm::vec2 point);
    void pointerMove(glm::vec2 point);
    // The window lost its keys (the background): held keys never come back up here.
    void releaseHeldKeys() { held_.clear(); }

    // The steering keys held: x right − left, y forward − backward.
    glm::vec2 heldKeys() const;
    bool adShown() const { return ads_ && ads_->fullScreenShown(); }
    bool runOver() const { return quitAsked_ && quitAsked_(); }
    // Where the focus frame goes (window pixels); zero size when none is to be drawn.
    glm::vec4 focusFrame() const;

    Focus& focus() { return focus_; }
    Pointer& pointer() { return pointer_; }
    const std::vector<LaidOut>& layout() const { return layout_; }

private:
    void refresh();
    void updateFocus();
    bool steeringKeysMoveTheFocus() const;
    bool closesAd(const KeyEvent& key) const;
    bool navigate(Action action);
    bool pressOffered();
    bool offered(const engine::SceneObject* control) const;
    bool moveFocus(Action action);
    void passGameKey(const std::string& game);
    bool goBack();
    void logKey(const KeyEvent& key, const std::string& outcome) const;

    engine::World& world_;
    InputRouterOptions options_;
    glm::vec2 window_{1280, 720};
    float minimumTarget_ = 0.0f;
    std::vector<LaidOut> layout_;
    Pointer pointer_;
    Focus focus_;
    AdScreen* ads_ = nullptr;
    std::function<bool(long, glm::vec2)> padsPress_;
    std::function<bool()> quitAsked_;
    bool keysUsed_ = false; // the focus frame shows after a key or pad button, until a mouse or finger press
    engine::Handle<engine::SceneObject> chosen_; // the control the player last moved the focus to
    glm::ivec2 stickHeld_{0};
    std::set<Action> held_;
    std::set<std::string> devKeysRefused_;
};

} // namespace ui
