// The desktop window: an SDL2 window with an OpenGL 3.3 core context loaded through libepoxy,
// resizable, high-DPI aware, with fullscreen, size and vsync options. Events go to the caller.
#pragma once
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>

union SDL_Event;

namespace platform {

// No display, or no GL context: the message says which and how to run without one.
class WindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WindowOptions {
    std::string title = "citydrive";
    int width = 1280;
    int height = 720;
    bool fullscreen = false; // borderless, at the desktop's size
    bool vsync = true;
    bool hidden = false;
};

class Window {
public:
    explicit Window(const WindowOptions& options); // throws WindowError
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Pixels of the drawable (larger than the window's size on a high-DPI screen).
    glm::ivec2 drawableSize() const;
    // The window's size in screen coordinates, the space mouse events use.
    glm::ivec2 windowSize() const;
    bool fullscreen() const { return fullscreen_; }
    void setFullscreen(bool on);
    void toggleFullscreen() { setFullscreen(!fullscreen_); }

    // Hands every pending event to the handler; false once the window was asked to close.
    bool pollEvents(const std::function<void(const SDL_Event&)>& handler);
    void swap();
    // Whether each swap waits for the display's refresh (vsync asked for and in effect).
    bool waitsForRefresh() const { return waitsForRefresh_; }

    // The back buffer's pixels as RGBA rows from the top, for screenshots and tests.
    std::vector<unsigned char> readPixels(glm::ivec2& size) const;

private:
    void* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
    bool closed_ = false;
    bool waitsForRefresh_ = false;
};

} // namespace platform
