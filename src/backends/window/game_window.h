// A world played in a window: each frame hands the window's events (keyboard, mouse, touch,
// gamepads) to the input router, which decides what they do, runs the world's frame, and draws it —
// cameras, canvases, the focus frame, the immediate-mode buttons, the test ad creatives and, with
// F3, the debug lines. F11 toggles fullscreen. A full-screen ad holds the game (the world does not
// run); so does losing the focus or being minimised, which also flushes the store, as a phone does
// for an app sent to the background.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "backends/window/key_bindings.h"
#include "backends/window/touch_axes.h"
#include "backends/window/touch_pads.h"
#include "backends/window/window.h"
#include "render/render_scale.h"
#include "ui/input_router.h"

namespace render {
class GlRenderer;
}
namespace ui {
class UiDrawer;
}

namespace platform {

class AdCreatives;

// What the 3D view's scale did over a run, for the frame benchmark.
struct RenderScaleFigures {
    float last = 1.0f, lowest = 1.0f, highest = 0.0f;
    bool pinned = false;
};

struct GameWindowOptions {
    WindowOptions window;
    std::string contentRoot = "content";
    std::string fontFile;
    std::string configDir; // the player's gamecontrollerdb.txt is looked for here
    KeyBindings keys;
    bool touchPads = false;              // on-screen steering pad and pedals
    std::optional<int> antialias;        // the 3D view's samples a pixel; otherwise the renderer's choice
    std::optional<float> renderScale;    // the 3D view's resolution, fixed; otherwise it follows the frame rate
    bool verbose = false;                // a key-test line for every press
    bool developer = false;              // the letter keys that erase progress ("v", "x", "m") reach the game
    std::function<bool()> quitRequested; // true once the game asked to quit: the run is then over
};

// The window's part of the input is translating it: SDL's keys, buttons, mouse and fingers become
// the router's actions and pointer calls.
class GameWindow : private ui::AdScreen {
public:
    GameWindow(engine::World& world, GameWindowOptions options); // throws WindowError
    ~GameWindow();

    // One frame of dt seconds (the ad network's clock is the caller's, as in headless runs).
    // False once the player closed the window.
    bool frame(float dt);
    // The next frame's picture goes to this PNG file; the result is in screenshotError().
    void screenshotNextFrame(std::string path) { screenshotPath_ = std::move(path); }
    const std::optional<std::string>& screenshotError() const { return screenshotError_; }
    bool screenshotPending() const { return screenshotPath_.has_value(); }

    // Called with dt once the player's input is in, before the world's frame (the demo drives here).
    void setBeforeWorldFrame(std::function<void(float)> step) { beforeWorldFrame_ = std::move(step); }

    // Draws the world now (the world's draw hook calls it inside each frame).
    void drawNow() { draw(); }

    Window& window() { return *window_; }
    const Window& window() const { return *window_; }
    render::GlRenderer& renderer() { return *renderer_; }
    ui::Pointer& pointer() { return router_.pointer(); }
    ui::Focus& focus() { return router_.focus(); }
    const ui::InputRouter& router() const { return router_; }
    // True while the game stands still: a full-screen ad shows, or the window is in the background.
    bool holdingTheGame() const { return router_.adShown() || suspended_; }
    bool suspended() const { return suspended_; }
    // The picture of the last frame, RGBA rows from the top (valid until the next frame).
    const std::vector<unsigned char>& lastPixels() const { return pixels_; }
    glm::ivec2 lastPixelsSize() const { return pixelsSize_; }
    // Keeps each frame's picture in lastPixels() (tests).
    void setKeepPixels(bool on) { keepPixels_ = on; }

    // Window-pixel position of a mouse or finger event (a high-DPI window has more pixels).
    glm::vec2 toPixels(glm::vec2 windowPoint) const;
    // A press or release of a finger (or the mouse, finger −1) at window pixels.
    void pressAt(glm::vec2 pixel, long finger = -1);
    void releaseAt(glm::vec2 pixel, long finger = -1);
    const TouchPads& touchPads() const { return pads_; }
    bool touchPadsShown() const;
    const RenderScaleFigures& renderScaleFigures() const { return scaleFigures_; }
    // Window pixels a point (the window's coordinates; CSS pixels in a browser) covers.
    float pixelsPerPoint() const;
    // The least size of a control, in window pixels, for a thumb to hit it.
    float thumbTarget() const;

private:
    void handle(const union SDL_Event& e);
    void key(const std::string& sdlName, bool down, bool repeat);
    static std::optional<ui::Action> actionOf(const std::string& role);
    static std::optional<ui::PadButton> padButtonOf(int sdlButton);
    void moveTo(glm::vec2 pixel, long finger = -1);
    bool padsPress(long finger, glm::vec2 pixel);
    void suspend(bool on);
    // The test network's full-screen ads, for the router.
    bool fullScreenShown() const override;
    void closeFullScreen() override;
    bool takePress(glm::vec2 pixel) override;
    void draw();
    void drawFocus();
    void drawHeldOverlay();
    void readGamepads();
    void adaptRenderScale();
    void applyPixelsPerPoint();
    void flushStore();
    AdCreatives* adCreatives();

    engine::World& world_;
    GameWindowOptions options_;
    ui::InputRouter router_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<render::GlRenderer> renderer_;
    std::unique_ptr<ui::UiDrawer> drawer_;
    std::unique_ptr<AdCreatives> ads_;
    const void* adNetwork_ = nullptr;
    bool suspended_ = false; // focus lost or minimised
    TouchAxes axes_;
    TouchPads pads_;
    bool showPads_ = false; // a touch screen (or --touch): the pads show while driving
    std::vector<void*> gamepads_;
    glm::vec2 stick_{0};
    std::optional<std::string> screenshotPath_, screenshotError_;
    std::vector<unsigned char> pixels_;
    glm::ivec2 pixelsSize_{0};
    bool keepPixels_ = false;
    bool picturePending_ = false; // drawn, not yet presented
    std::function<void(float)> beforeWorldFrame_;
    render::RenderScale renderScale_;
    RenderScaleFigures scaleFigures_;
    std::chrono::steady_clock::time_point lastFrameStart_{};
};

} // namespace platform
