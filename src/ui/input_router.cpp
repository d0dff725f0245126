#include "ui/input_router.h"

#include <algorithm>
#include <fmt/format.h>

#include "ui/button.h"
#include "ui/immediate_gui.h"

namespace ui {
namespace {

const char* roleName(Action a) {
    switch (a) {
    case Action::Press: return "press";
    case Action::Back: return "back";
    case Action::Pause: return "pause";
    case Action::Next: return "next";
    case Action::Previous: return "previous";
    case Action::Left: return "left";
    case Action::Right: return "right";
    case Action::Forward: return "forward";
    case Action::Backward: return "backward";
    }
    return "";
}

bool steers(Action a) {
    return a == Action::Left || a == Action::Right || a == Action::Forward || a == Action::Backward;
}

bool isMainAction(const engine::SceneObject* o) {
    auto b = o ? o->getComponent<Button>() : engine::Handle<Button>();
    return b && b->mainAction;
}

} // namespace

InputRouter::InputRouter(engine::World& world, InputRouterOptions options) : world_(world), options_(options) {
    pointer_.setLayout(&layout_);
    focus_.setLayout(&layout_);
}

void InputRouter::beginFrame(glm::vec2 window) {
    window_ = window;
    refresh();
}

void InputRouter::layOut(glm::vec2 window) {
    window_ = window;
    layoutCanvases(world_, window_, layout_, minimumTarget_);
}

// Each event sees the UI as it is now: an earlier event of the frame may have opened or closed a panel.
void InputRouter::refresh() {
    layOut(window_);
    updateFocus();
}

// A control the player chose stays chosen only while the focus stays on it: once a main action took
// the focus, the one it falls back to afterwards was nobody's choice.
void InputRouter::updateFocus() {
    focus_.update();
    if (chosen_.get() != focus_.focused()) chosen_.reset();
}

// While driving, the steering keys drive; in menus, and while a panel shows, they move the focus.
bool InputRouter::driving() const {
    if (focus_.panelShown()) return false;
    return world_.findWithTag("Player") && world_.time().timeScale() > 0.0f;
}

bool InputRouter::steeringKeysMoveTheFocus() const { return !driving(); }

// While driving, the focus may rest on a HUD control nobody chose (it falls back to the first one
// when a zone's Accept hides): that one is not offered, and a press must not click it.
bool InputRouter::offered(const engine::SceneObject* control) const {
    if (!control) return false;
    return !driving() || isMainAction(control) || chosen_.get() == control;
}

bool InputRouter::pressOffered() { return offered(focus_.focused()) && focus_.press(); }

bool InputRouter::moveFocus(Action action) {
    bool moved = false;
    switch (action) {
    case Action::Left: moved = focus_.adjust(-1) || focus_.move(FocusMove::Left); break;
    case Action::Right: moved = focus_.adjust(1) || focus_.move(FocusMove::Right); break;
    case Action::Forward: moved = focus_.move(FocusMove::Up); break;
    case Action::Backward: moved = focus_.move(FocusMove::Down); break;
    case Action::Next:
    case Action::Previous: moved = focus_.next(action == Action::Previous); break;
    default: break;
    }
    if (focus_.focused()) chosen_ = focus_.focused()->handle();
    return moved;
}

// True when the key did something to the UI (and is not the game's then).
bool InputRouter::navigate(Action action) {
    switch (action) {
    case Action::Press: return pressOffered();
    case Action::Pause: return pressButtonCalling(layout_, "Pausar");
    case Action::Next:
    case Action::Previous: return moveFocus(action);
    case Action::Back: return false;
    default: break;
    }
    if (!steeringKeysMoveTheFocus() || !focus_.focused()) return false;
    moveFocus(action);
    return true; // up and down at the edge of a menu still belong to the UI, not the car
}

bool InputRouter::closesAd(const KeyEvent& key) const {
    return key.action == Action::Back || key.action == Action::Press || key.action == Action::Pause;
}

void InputRouter::key(const KeyEvent& key) {
    if (!key.down) {
        if (key.action) held_.erase(*key.action);
        return;
    }
    keysUsed_ = true;
    if (adShown()) {
        if (!key.repeat && closesAd(key)) {
            ads_->closeFullScreen();
            logKey(key, "closes the ad");
        }
        return;
    }
    const bool oneShot = key.action == Action::Press || key.action == Action::Pause;
    if (key.repeat && oneShot) return; // a held key repeats focus steps, never presses
    refresh();
    if (key.action && navigate(*key.action)) {
        logKey(key, "(the UI)");
        return;
    }
    if (!key.repeat) {
        // On a screen with a way-back button the back key presses it, and the game does not see the
        // key as well (the next scene would, in the same frame).
        const bool wentBack = key.gameKey == "back" && goBack();
        if (!wentBack && !key.gameKey.empty()) passGameKey(key.gameKey);
        logKey(key, key.gameKey.empty() ? "" : "key \"" + key.gameKey + "\"");
    }
    if (key.action && steers(*key.action)) held_.insert(*key.action);
}

void InputRouter::logKey(const KeyEvent& key, const std::string& outcome) const {
    if (!options_.verbose) return;
    const std::string role = key.action ? roleName(*key.action) : "";
    const std::string what = role.empty()             ? (outcome.empty() ? "nothing" : outcome)
                             : outcome.empty()        ? role
                             : outcome.front() == '(' ? role + " " + outcome
                                                      : role + ", " + outcome;
    world_.log().info(fmt::format("key test: {} → {}", key.name, what));
}

// The keys that erase progress are a developer's tools: a player's keyboard must not reach them.
void InputRouter::passGameKey(const std::string& game) {
    static constexpr const char* kErasing[] = {"v", "x", "m"};
    const bool erasing = std::find(std::begin(kErasing), std::end(kErasing), game) != std::end(kErasing);
    if (erasing && !options_.developer) {
        if (devKeysRefused_.insert(game).second)
            world_.log().info(fmt::format(
                "the \"{}\" key erases saved progress and works only in developer mode (--dev); ignored", game));
        return;
    }
    world_.input().pressKey(game);
}

bool InputRouter::goBack() { return pressCancelButton(layout_); }

void InputRouter::padButton(PadButton button) {
    keysUsed_ = true;
    if (adShown()) {
        if (button == PadButton::A || button == PadButton::B || button == PadButton::Back || button == PadButton::Start)
            ads_->closeFullScreen();
        return;
    }
    refresh();
    switch (button) {
    case PadButton::A: pressOffered(); break;
    case PadButton::B:
    case PadButton::Back:
        if (!goBack()) world_.input().pressKey("back");
        break;
    case PadButton::Start: pressButtonCalling(layout_, "Pausar"); break;
    case PadButton::Up: moveFocus(Action::Forward); break;
    case PadButton::Down: moveFocus(Action::Backward); break;
    case PadButton::Left: moveFocus(Action::Left); break;
    case PadButton::Right: moveFocus(Action::Right); break;
    }
}

void InputRouter::padStick(glm::vec2 v) {
    const glm::ivec2 dir{std::abs(v.x) > 0.6f ? (v.x > 0 ? 1 : -1) : 0, std::abs(v.y) > 0.6f ? (v.y > 0 ? 1 : -1) : 0};
    const glm::ivec2 was = stickHeld_;
    stickHeld_ = dir;
    if (!steeringKeysMoveTheFocus() || adShown()) return;
    if (dir.x != 0 && dir.x != was.x) padButton(dir.x > 0 ? PadButton::Right : PadButton::Left);
    if (dir.y != 0 && dir.y != was.y) padButton(dir.y > 0 ? PadButton::Down : PadButton::Up);
}

void InputRouter::pointerDown(glm::vec2 p, long finger) {
    refresh();
    keysUsed_ = false;
    if (ads_ && ads_->takePress(p)) return;
    if (padsPress_ && !pointer_.controlAt(p) && padsPress_(finger, p)) return; // a button over a pad wins
    // The immediate-mode buttons are drawn over the canvases, so a canvas image under one (a
    // full-screen background) must not take its press.
    auto* gui = world_.findService<ImmediateGui>();
    if (gui && gui->buttonAt(p)) {
        gui->pressAt(p);
        return;
    }
    if (pointer_.press(p)) return;
    if (gui) gui->pressAt(p);
}

void InputRouter::pointerUp(glm::vec2 p) {
    refresh();
    pointer_.release(p);
}

// A move only changes what the pointer is over: the frame's layout serves every move of it.
void InputRouter::pointerMove(glm::vec2 p) { pointer_.move(p); }

glm::vec2 InputRouter::heldKeys() const {
    auto held = [&](Action a) { return held_.count(a) ? 1.0f : 0.0f; };
    return {held(Action::Right) - held(Action::Left), held(Action::Forward) - held(Action::Backward)};
}

glm::vec4 InputRouter::focusFrame() const {
    if (!keysUsed_ || !offered(focus_.focused())) return {0, 0, 0, 0};
    return focus_.focusedBox();
}

} // namespace ui
