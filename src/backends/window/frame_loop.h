// Who runs the frames: on the desktop this loop does; in a browser the page does, once per
// animation frame, after main has returned (src/backends/web).
#pragma once
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class World;
}

namespace platform {

class GameWindow;

struct FrameLoop {
    std::function<bool()> frame; // one frame; false when the run is over
    std::function<int()> done;   // after the last frame; the exit code
    // What the page's tests read of the screen (backends/web/screen_probe.h), a browser only: this
    // world in this window, with what describePlay adds of the play when it is set.
    engine::World* world = nullptr;
    const GameWindow* window = nullptr;
    std::function<nlohmann::json()> describePlay;
    // Opens a link through the run's link opener, as the game's own buttons do; for the page's
    // tests (Module.citydriveOpenLink in pre.js), a browser only. False when it was refused.
    std::function<bool(const std::string&)> openLink;
};

// Calls frame() until it returns false, then done(). Returns done()'s exit code when the frames ran
// here; nullopt when they go on in the browser after this returns.
std::optional<int> runFrameLoop(FrameLoop loop);

} // namespace platform
