/*
 * Opens an SDL window with a GL context, passes its events on, swaps it and reads its picture
 * back. The constructor brings up the video subsystem, checks the driver, then makes the window
 * and the context; a failure after the first step undoes the earlier ones by hand before throwing,
 * because a constructor that throws gets no destructor call. The closed flag is never reset, so
 * after a close request each later poll returns false too.
 */
#include "backends/window/window.h"

#include <SDL2/SDL.h>
#include <string>
#include <epoxy/gl.h>

namespace platform {
namespace {

const char* kHeadlessHint = " (no display? run with --headless)";

SDL_Window* sdl(void* w) { return static_cast<SDL_Window*>(w); }

// With no display SDL falls back to a driver that draws nowhere, and the game would run unseen.
// A driver the player asked for by name (SDL_VIDEODRIVER) is theirs to choose.
std::string noScreenReason() {
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    // A variable set to an empty string counts as unset, and the X11 name is the one reported when
    // both are set.
    if ((x11 && *x11) || (wayland && *wayland))
        return std::string("cannot open a window: the display ") + (x11 && *x11 ? x11 : wayland) +
               " could not be reached (only an off-screen driver was left)";
    return "cannot open a window: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
}

bool fellBackToNoScreen() {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
}

} // namespace

Window::Window(const WindowOptions& options) : fullscreen_(options.fullscreen) {
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw WindowError(std::string("cannot open a window: ") + SDL_GetError() + kHeadlessHint);
    // SDL picks its driver while video starts, so this check can only come after the init.
    if (fellBackToNoScreen()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw WindowError(noScreenReason() + "; run with --headless to play without one");
    }
#ifdef __EMSCRIPTEN__
    // A browser's WebGL 2 is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
    // Like the version above, these apply only to a window and context created afterwards.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, flags);
    if (!window_) {
        // Copied before the clean-up, whose own SDL calls could replace the error text.
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw WindowError("cannot open a window: " + why + kHeadlessHint);
    }
    context_ = SDL_GL_CreateContext(sdl(window_));
    if (!context_) {
        std::string why = SDL_GetError();
        SDL_DestroyWindow(sdl(window_));
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw WindowError("cannot make an OpenGL 3.3 context: " + why + kHeadlessHint);
    }
    // The swap interval belongs to the current context, so it is set once the context exists.
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
#ifdef __EMSCRIPTEN__
    waitsForRefresh_ = true; // a page draws in the browser's animation frames
#else
    // A GL without swap control (a software rasteriser under X, for one) draws as fast as it can.
    waitsForRefresh_ = options.vsync && SDL_GL_GetSwapInterval() != 0;
#endif
}

// Runs in the reverse order of creation: the context, the window it draws to, then the subsystems.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(sdl(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

glm::ivec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdl(window_), &w, &h);
    return {w, h};
}

glm::ivec2 Window::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl(window_), &w, &h);
    return {w, h};
}

void Window::setFullscreen(bool on) {
    // The flag changes only when SDL reports success, so a refused switch leaves fullscreen() and
    // the next toggle in step with the window.
    if (SDL_SetWindowFullscreen(sdl(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
}

bool Window::pollEvents(const std::function<void(const SDL_Event&)>& handler) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // A close request does not end the loop: the handler still gets this event and the rest of
        // the queue.
        if (e.type == SDL_QUIT) closed_ = true;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
        if (handler) handler(e);
    }
    return !closed_;
}

void Window::swap() { SDL_GL_SwapWindow(sdl(window_)); }

// Call it after drawing and before swap(), which leaves the back buffer's contents undefined. It
// leaves framebuffer 0 bound and the pack alignment at 1.
std::vector<unsigned char> Window::readPixels(glm::ivec2& size) const {
    size = drawableSize();
    std::vector<unsigned char> rows(static_cast<std::size_t>(size.x) * size.y * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows must be tightly packed to fit the vector; an alignment of 8 would pad rows of odd
    // width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL counts rows from the bottom.
    const std::size_t stride = static_cast<std::size_t>(size.x) * 4;
    // Each row trades places with its mirror: at height 5, rows 0 and 4 swap, then 1 and 3, and
    // row 2 stays.
    for (int y = 0; y < size.y / 2; ++y)
        std::swap_ranges(rows.begin() + y * stride, rows.begin() + (y + 1) * stride,
                         rows.begin() + (size.y - 1 - y) * stride);
    return rows;
}

} // namespace platform
