/*
 * Ties an SDL window to a world: events become router calls, while held keys, touch pads and
 * gamepads are merged into the game's axes. frame() fixes the order: scale and control sizes,
 * events, gamepads, axes, then the world's frame, whose draw hook comes back into draw(). While
 * the game is held, frame() calls draw() itself, so the window still gets a picture. Sizes and
 * presses are in drawable pixels throughout; mouse and finger positions are converted on the way
 * in.
 */
#include "backends/window/game_window.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include "platform/ads/test_ad_network.h"
#include "backends/window/ad_creatives.h"
#include "backends/window/screenshot.h"
#include "backends/gl/gl_renderer.h"
#include "ui/immediate_gui.h"
#include "backends/gl/ui_draw.h"

namespace platform {
namespace {

// A null name gives an empty string. The cast to unsigned char is needed because tolower is
// undefined for negative values.
std::string lowerName(const char* n) {
    std::string s(n ? n : "");
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// SDL's axes run from −32768 to 32767, so a full push the negative way comes out a hair beyond −1.
float stickValue(SDL_GameController* pad, SDL_GameControllerAxis axis) {
    return SDL_GameControllerGetAxis(pad, axis) / 32767.0f;
}

} // namespace

GameWindow::GameWindow(engine::World& world, GameWindowOptions options)
    : world_(world), options_(std::move(options)), router_(world, {options_.developer, options_.verbose}) {
    // The window is made before the renderer and the drawer and declared before them, so it is
    // also destroyed after them. Keep that order in the header as well.
    window_ = std::make_unique<Window>(options_.window);
    try {
        renderer_ = std::make_unique<render::GlRenderer>(options_.contentRoot);
        drawer_ = std::make_unique<ui::UiDrawer>(*renderer_,
                                                 options_.fontFile.empty() ? CITYDRIVE_FONT_FILE : options_.fontFile);
        if (options_.antialias) renderer_->setMultisampling(*options_.antialias);
    } catch (const std::exception& e) {
        // Only failures of the renderer, the drawer and the antialias setting are turned into a
        // WindowError here; what the window's own constructor throws passes through as it is.
        throw WindowError(std::string("cannot draw in this window: ") + e.what() + " (run with --headless)");
    }
    axes_.setDeadZone(options_.keys.deadZone);
    renderScale_.pin(options_.renderScale);
    renderScale_.setBehindVsync(window_->waitsForRefresh());
    scaleFigures_.pinned = renderScale_.pinned();
    showPads_ = options_.touchPads || SDL_GetNumTouchDevices() > 0;
    router_.setAdScreen(this);
    router_.setTouchPads([this](long finger, glm::vec2 px) { return padsPress(finger, px); });
    if (options_.quitRequested) router_.setQuitRequested(options_.quitRequested);
    world_.setDrawHook([this] { draw(); });

    // Gamepads: SDL's own database and SDL_GAMECONTROLLERCONFIG, then the player's extra mappings;
    // pads plugged in now or later arrive as device-added events.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0 && !options_.configDir.empty()) {
        const std::string db = options_.configDir + "/gamecontrollerdb.txt";
        // The mappings file is optional: when it cannot be opened, nothing is reported.
        if (SDL_RWops* f = SDL_RWFromFile(db.c_str(), "rb")) {
            // The 1 hands the file to SDL, which closes it whether or not the mappings could be
            // read.
            if (SDL_GameControllerAddMappingsFromRW(f, 1) < 0)
                world_.log().warning(fmt::format("{}: no gamepad mappings read: {}", db, SDL_GetError()));
        }
    }
}

GameWindow::~GameWindow() {
    // The world is only referenced and can live on after this window. The hook captures this, so
    // it must go before the members do.
    world_.setDrawHook({});
    // Pads are closed while the controller subsystem that owns them is still running.
    for (void* p : gamepads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(p));
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// A mouse at (100, 50) in an 800×600 window with 1600×1200 pixels lands at (200, 100). A window
// with no size returns the point unchanged rather than dividing by zero.
glm::vec2 GameWindow::toPixels(glm::vec2 p) const {
    const glm::vec2 ws = window_->windowSize(), ds = window_->drawableSize();
    return ws.x > 0 && ws.y > 0 ? p * ds / ws : p;
}

void GameWindow::flushStore() {
    if (world_.hasPrefs()) world_.prefs().flush();
}

AdCreatives* GameWindow::adCreatives() {
    auto* net = dynamic_cast<TestAdNetwork*>(world_.findService<AdsSdk>());
    if (!net) return nullptr;
    // The creatives hold a reference to their network, so they are made anew when the world's ad
    // service has become another object.
    if (!ads_ || adNetwork_ != net) {
        ads_ = std::make_unique<AdCreatives>(*net);
        adNetwork_ = net;
    }
    return ads_.get();
}

void GameWindow::pressAt(glm::vec2 px, long finger) {
    router_.setWindow(window_->drawableSize());
    // Presses are dropped in the background, but releases and moves still go through, so something
    // pressed before is not left held.
    if (!suspended_) router_.pointerDown(px, finger);
}

void GameWindow::releaseAt(glm::vec2 px, long finger) {
    // The pads let go of the finger first, whether or not it was on one and whatever the router
    // makes of the release.
    pads_.release(finger);
    router_.setWindow(window_->drawableSize());
    router_.pointerUp(px);
}

void GameWindow::moveTo(glm::vec2 px, long finger) {
    pads_.move(finger, px);
    router_.pointerMove(px);
}

bool GameWindow::fullScreenShown() const {
    auto* net = dynamic_cast<TestAdNetwork*>(world_.findService<AdsSdk>());
    return net && net->shown();
}

void GameWindow::closeFullScreen() {
    if (auto* net = dynamic_cast<TestAdNetwork*>(world_.findService<AdsSdk>())) net->closeShown();
}

bool GameWindow::takePress(glm::vec2 px) {
    AdCreatives* ads = adCreatives();
    // Without the test network no ad can take the press, and it goes on to the rest of the router.
    return ads && ads->press(px, window_->drawableSize(), pixelsPerPoint());
}

bool GameWindow::padsPress(long finger, glm::vec2 px) {
    // The window size is set here as well as in draw(), because a press may arrive after a resize
    // and before the next drawing.
    pads_.setWindow(window_->drawableSize());
    return touchPadsShown() && pads_.press(finger, px);
}

void GameWindow::suspend(bool on) {
    // Minimising usually loses the focus too, so two events can ask for the same state; the second
    // must not log and flush again.
    if (on == suspended_) return;
    suspended_ = on;
    world_.log().info(on ? "the window is in the background: the game is paused and saved"
                         : "the window is back: the game goes on");
    if (on) {
        flushStore();
        router_.releaseHeldKeys(); // keys let go of elsewhere never come back up here
    }
}

// Shift held with a "next" key gives Previous. A role not in the table, the empty one included,
// gives nullopt.
std::optional<ui::Action> GameWindow::actionOf(const std::string& role) {
    static const std::pair<const char*, ui::Action> kRoles[] = {
        {"press", ui::Action::Press},     {"back", ui::Action::Back},        {"pause", ui::Action::Pause},
        {"next", ui::Action::Next},       {"left", ui::Action::Left},        {"right", ui::Action::Right},
        {"forward", ui::Action::Forward}, {"backward", ui::Action::Backward}};
    for (const auto& [name, action] : kRoles)
        if (role == name)
            return action == ui::Action::Next && (SDL_GetModState() & KMOD_SHIFT) ? ui::Action::Previous : action;
    return std::nullopt;
}

void GameWindow::key(const std::string& name, bool down, bool repeat) {
    // Key repeat is left out, or holding F11 would flip the window back and forth.
    if (down && !repeat) {
        if (name == "f11") window_->toggleFullscreen();
        if (name == "f3") {
            renderer_->setShowDebug(!renderer_->showDebug());
            // The world's debug lines copy the renderer's new state, so one key keeps the two in
            // step.
            world_.debugDraw().setShown(renderer_->showDebug());
        }
    }
    // The router gets the key three ways: SDL's name, the menu action of its role and the name the
    // game knows. F3 and F11 are passed on too.
    router_.key({name, actionOf(options_.keys.roleOf(name)), gameKeyName(options_.keys, name), down, repeat});
}

std::optional<ui::PadButton> GameWindow::padButtonOf(int button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return ui::PadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return ui::PadButton::B;
    case SDL_CONTROLLER_BUTTON_BACK: return ui::PadButton::Back;
    case SDL_CONTROLLER_BUTTON_START: return ui::PadButton::Start;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return ui::PadButton::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return ui::PadButton::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return ui::PadButton::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return ui::PadButton::Right;
    default: return std::nullopt;
    }
}

void GameWindow::handle(const SDL_Event& e) {
    // Refreshed for each event, since a resize can come between two events of the same frame.
    router_.setWindow(window_->drawableSize());
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: key(lowerName(SDL_GetKeyName(e.key.keysym.sym)), e.type == SDL_KEYDOWN, e.key.repeat != 0); break;
    // Fingers come as finger events; SDL's mouse copies of them are left out, so a tap counts once.
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
            pressAt(toPixels({float(e.button.x), float(e.button.y)}));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
            releaseAt(toPixels({float(e.button.x), float(e.button.y)}));
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) moveTo(toPixels({float(e.motion.x), float(e.motion.y)}));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        showPads_ = true; // a touch screen: the pads appear
        // SDL gives finger positions as fractions of the window, so they go straight to drawable
        // pixels without toPixels(): 0.5 across 1600 pixels is 800.
        const glm::vec2 px = glm::vec2(e.tfinger.x, e.tfinger.y) * glm::vec2(window_->drawableSize());
        const long finger = static_cast<long>(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) pressAt(px, finger);
        else if (e.type == SDL_FINGERUP) releaseAt(px, finger);
        else moveTo(px, finger);
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        // In an added event `which` is a device index, good only for opening the pad; in a removed
        // event it is the instance id. The two must not be compared.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            gamepads_.push_back(pad);
            world_.log().info(fmt::format("gamepad connected: {}", SDL_GameControllerName(pad)));
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        for (auto it = gamepads_.begin(); it != gamepads_.end(); ++it) {
            auto* pad = static_cast<SDL_GameController*>(*it);
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == e.cdevice.which) {
                SDL_GameControllerClose(pad);
                gamepads_.erase(it);
                // The erase has made the iterator invalid, so the loop must end here.
                break;
            }
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        if (const auto button = padButtonOf(e.cbutton.button)) router_.padButton(*button);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) suspend(true);
        if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            suspend(false);
        break;
    case SDL_APP_WILLENTERBACKGROUND:
    // Flushed at once, because the system may stop the process before another frame runs.
    case SDL_APP_TERMINATING: flushStore(); break;
    default: break;
    }
}

// With several pads connected the one pushed furthest wins; they are not added up. Both values
// start from zero, so a pad that was unplugged leaves nothing behind.
void GameWindow::readGamepads() {
    stick_ = {0, 0};
    glm::vec2 leftStick{0};
    for (void* p : gamepads_) {
        auto* pad = static_cast<SDL_GameController*>(p);
        const float steer = stickValue(pad, SDL_CONTROLLER_AXIS_LEFTX);
        const float triggers =
            stickValue(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) - stickValue(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        // SDL's vertical axis grows downwards, so it is negated to make pushing up mean forward.
        const float rightStick = -stickValue(pad, SDL_CONTROLLER_AXIS_RIGHTY);
        // The stronger control decides: triggers at 0.3 against a stick at −0.8 give −0.8.
        const glm::vec2 v{steer, std::abs(triggers) > std::abs(rightStick) ? triggers : rightStick};
        if (glm::length(v) > glm::length(stick_)) stick_ = v;
        // This one keeps SDL's sign, down being positive, and goes to the router rather than to
        // the driving axes.
        const glm::vec2 l{steer, stickValue(pad, SDL_CONTROLLER_AXIS_LEFTY)};
        if (glm::length(l) > glm::length(leftStick)) leftStick = l;
    }
    router_.padStick(leftStick);
}

// Past this many screen pixels per point the 3D view's extra detail cannot be seen (a phone at 2.6
// draws it at 2); the UI's text still gets every pixel.
constexpr float kSharpestPixelRatio = 2.0f;

// The ratio is taken from the heights alone, and is 1 while the window has none.
float GameWindow::pixelsPerPoint() const {
    const glm::vec2 points = window_->windowSize(), pixels = window_->drawableSize();
    return points.y > 0 ? pixels.y / points.y : 1.0f;
}

float GameWindow::thumbTarget() const { return ui::kThumbTarget * pixelsPerPoint(); }

// The pads are there on a touch screen while driving; anywhere else they would cover the screen's own buttons.
bool GameWindow::touchPadsShown() const { return showPads_ && router_.driving() && !holdingTheGame(); }

// Presses and drawing alike: controls a thumb's size, immediate-mode buttons placed in points.
void GameWindow::applyPixelsPerPoint() {
    if (auto* gui = world_.findService<ui::ImmediateGui>()) gui->setPixelsPerPoint(pixelsPerPoint());
    router_.setMinimumTarget(thumbTarget());
}

void GameWindow::adaptRenderScale() {
    const auto now = std::chrono::steady_clock::now();
    // The first frame has no earlier start to measure from, so no time is added for it.
    if (lastFrameStart_ != std::chrono::steady_clock::time_point{})
        renderScale_.addFrame(std::chrono::duration<double, std::milli>(now - lastFrameStart_).count());
    lastFrameStart_ = now;
    // At 2.6 pixels a point the ceiling is 2 / 2.6, about 0.77; at 2 or fewer it stays at 1.
    renderScale_.setHighest(std::min(1.0f, kSharpestPixelRatio / pixelsPerPoint()));
    const float s = renderScale_.scale();
    renderer_->setRenderScale(s);
    scaleFigures_.last = s;
    scaleFigures_.lowest = std::min(scaleFigures_.lowest, s);
    scaleFigures_.highest = std::max(scaleFigures_.highest, s);
}

// The steps depend on their order: control sizes must be set before the events that are tested
// against them, and the axes are read only after all events are in.
bool GameWindow::frame(float dt) {
    adaptRenderScale();
    applyPixelsPerPoint();
    router_.beginFrame(window_->drawableSize());
    const bool open = window_->pollEvents([this](const SDL_Event& e) { handle(e); });
    readGamepads();
    axes_.setKeys(router_.heldKeys());
    if (!touchPadsShown()) pads_.releaseAll(); // a pad held as a panel opens is not held after it
    const glm::vec2 pads = pads_.value();
    // As among gamepads, the stronger of touch pads and stick is used whole, so the two together
    // cannot exceed one of them.
    axes_.setAnalogue(glm::length(pads) > glm::length(stick_) ? pads : stick_);
    // While the game is held its axes are left as they were.
    if (!holdingTheGame()) axes_.update(dt, world_.input());
    // This tests only for the background, so the step still runs under a full-screen ad, where the
    // world stands still.
    if (!suspended_ && beforeWorldFrame_) beforeWorldFrame_(dt); // after the player's axes: the demo drives over them
    if (holdingTheGame()) draw();                                // the picture stays; nothing of the game moves
    else world_.frame(dt);
    // The exit panel's Quit ends the run as closing the window does (the game flushed the save).
    const bool goOn = open && !router_.runOver();
    // The last chance to save from here: the caller makes no more frames after false.
    if (!goOn) flushStore();
    return goOn;
}

void GameWindow::drawFocus() {
    const glm::vec4 b = router_.focusFrame();
    // A frame without width means that nothing has the focus.
    if (b.z <= 0) return;
    ui::Painter& p = drawer_->painter();
    const float u = std::max(1.0f, window_->drawableSize().y / 720.0f);
    p.begin(window_->drawableSize());
    p.outline({b.x - 5 * u, b.y - 5 * u, b.z + 10 * u, b.w + 10 * u}, {1.0f, 0.85f, 0.1f, 1.0f}, 4 * u);
    p.outline({b.x - 9 * u, b.y - 9 * u, b.z + 18 * u, b.w + 18 * u}, {0.1f, 0.1f, 0.1f, 0.8f}, 2 * u);
    p.end();
}

// While the window is in the background the game is held: the last picture, dimmed, says so.
void GameWindow::drawHeldOverlay() {
    // Only the background gets this overlay; a game held by a full-screen ad shows the ad instead.
    if (!suspended_) return;
    const glm::ivec2 size = window_->drawableSize();
    const float u = std::max(1.0f, size.y / 720.0f);
    ui::Painter& p = drawer_->painter();
    p.begin(size);
    p.rect({0, 0, float(size.x), float(size.y)}, {0.0f, 0.0f, 0.0f, 0.55f});
    drawer_->text("Paused", int(72 * u), {0, 0, float(size.x), float(size.y)}, "MiddleCenter", {1, 1, 1, 1}, false,
                  true);
    p.end();
}

// A frame's picture is presented just before the next one goes to the screen, not as soon as it is
// sent: the GL (a software rasteriser above all) fills its pixels while the next frame's events,
// physics, game and off-screen pictures are made, instead of the game waiting for it.
void GameWindow::draw() {
    renderer_->drawOffScreen(world_);
    // This must come before drawScreen(), which draws over the buffer still holding the last
    // picture. On the first call there is nothing to present.
    if (picturePending_) window_->swap();
    const glm::ivec2 size = window_->drawableSize();
    renderer_->drawScreen(world_, size);
    // Laid out before the drawer and the focus frame, which both use the result.
    router_.layOut(size);
    drawer_->draw(world_, router_.layout(), &router_.pointer(), size);
    drawFocus();
    if (touchPadsShown()) {
        pads_.setWindow(size);
        pads_.draw(*drawer_);
    }
    // Drawn after the interface and the pads so that an ad covers them, just as it gets presses
    // before them.
    if (AdCreatives* ads = adCreatives()) ads->draw(*drawer_, size, pixelsPerPoint());
    drawHeldOverlay();
    if (screenshotPath_ || keepPixels_) {
        // The pixels are read now, while the picture is still in the back buffer; after a swap its
        // contents are undefined.
        glFinish();
        pixels_ = window_->readPixels(pixelsSize_);
    }
    if (screenshotPath_) {
        std::string error;
        if (writePng(*screenshotPath_, pixels_, pixelsSize_, &error)) screenshotError_.reset();
        else screenshotError_ = error;
        // Cleared on failure as well, so each request is tried once and screenshotPending() turns
        // false either way.
        screenshotPath_.reset();
    }
    // Without the flush the commands could sit in the queue until the next swap, and the time
    // between frames would be lost.
    glFlush();
    picturePending_ = true;
}

} // namespace platform
