// The windowed run: the game's window around a session's world, the window options of the
// command line and the settings files, and the loop that runs until the window is closed or the
// exit panel's Quit is pressed (or for --frames N, then --screenshot FILE).
#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include <glm/glm.hpp>

namespace engine {
class World;
}
namespace platform {
class GameWindow;
class LinkOpener;
class MixerAudio;
} // namespace platform
namespace render {
class MaterialLibrary;
}

namespace app {

class FrameMeter;
class Session;

struct WindowRunOptions {
    std::optional<bool> fullscreen; // --fullscreen / --windowed; otherwise the remembered mode
    std::optional<glm::ivec2> size; // --size WxH; otherwise the remembered size
    bool vsync = true;
    std::optional<int> antialias;     // samples a pixel; otherwise the renderer's choice for the GL
    std::optional<float> renderScale; // the 3D view's; otherwise it follows the frame rate
    bool touch = false;
    bool verbose = false;
    bool developer = false; // --dev: the keys that erase progress reach the game
    std::optional<int> frames;
    std::optional<std::string> screenshot;
    // --bench-frames: the meter of the frames, made once the first scene is in; empty otherwise.
    std::function<std::unique_ptr<FrameMeter>(engine::World&)> frameMeter;
    std::filesystem::path contentDir;
    std::filesystem::path configDir;        // empty: remember nothing
    std::function<void(float)> beforeFrame; // after the player's input, before the world's frame
};

class WindowRun {
public:
    // Opens the window; throws platform::WindowError when there is no display or no GL context.
    WindowRun(Session& session, WindowRunOptions options);
    ~WindowRun();

    // After the content is read: begin() reads the materials and key bindings; then frame() while
    // it returns true (false: the window closed or the scripted frames are done), from whichever
    // loop runs the frames (the desktop's or the browser's); then end() returns the exit code.
    void begin();
    bool frame();
    int end(std::ostream& out, std::ostream& err);

    const platform::GameWindow& gameWindow() const { return *window_; }

private:
    void readSettings();
    void rememberWindow();
    bool backToTheTitle();

    Session& session_;
    WindowRunOptions options_;
    std::unique_ptr<render::MaterialLibrary> materials_;
    std::unique_ptr<platform::GameWindow> window_;
    std::unique_ptr<platform::MixerAudio> audio_;
    std::unique_ptr<platform::LinkOpener> links_; // the player's browser, in place of the session's recorder
    std::unique_ptr<FrameMeter> meter_;
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastFrame_;
    int frame_ = 0;
};

// "1280x720" → size; nullopt for anything else.
std::optional<glm::ivec2> parseWindowSize(const std::string& text);

} // namespace app
