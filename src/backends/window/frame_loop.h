// Who runs the frames: on the desktop this loop does; in a browser the page does, once per
// animation frame, after main has returned (src/backends/web).
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace platform {

struct FrameLoop {
    std::function<bool()> frame; // one frame; false when the run is over
    std::function<int()> done;   // after the last frame; the exit code
    // The screen as JSON for the page's tests (see backends/web/screen_probe.h); a browser only.
    std::function<std::string()> describeScreen;
    // Opens a link through the run's link opener, as the game's own buttons do; for the page's
    // tests (Module.citydriveOpenLink in pre.js), a browser only. False when it was refused.
    std::function<bool(const std::string&)> openLink;
};

// What the exit panel's Quit means here. On the desktop the program ends (the window closes, exit
// code 0); a page cannot close its tab, so in a browser the game goes back to its title instead.
bool quitEndsTheProgram();

// Calls frame() until it returns false, then done(). Returns done()'s exit code when the frames ran
// here; nullopt when they go on in the browser after this returns.
std::optional<int> runFrameLoop(FrameLoop loop);

} // namespace platform
