// The game's command line and its run, as functions tests can call; the test harness (src/harness)
// adds what a run can do besides playing through RunExtras.
//
// Exit codes: 0 done; 1 a scenario step or expectation failed; 2 a bad command line or a malformed
// scenario line; 3 a scene (or the content it needs) was refused; 4 no window can be opened;
// 5 the saved game or the log folder cannot be used.
#pragma once
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class World;
}

namespace app {

class FrameMeter;
class Session;

enum ExitCode { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitRefused = 3, kExitNoWindow = 4, kExitFiles = 5 };

struct Options {
    bool headless = false;
    std::optional<int> frames;
    std::optional<std::string> dataDir;
    std::optional<std::string> logFile;
    std::optional<std::string> scene;
    std::optional<std::string> scenario;
    std::string contentDir;
    // The window.
    bool demo = false;
    bool developer = false;
    bool fullscreen = false, windowed = false, noVsync = false, touch = false, verbose = false;
    std::optional<std::string> size, screenshot;
    std::optional<int> benchFrames;
    std::optional<int> antialias;
    std::optional<float> renderScale;
    std::optional<std::string> benchScene;
};

// Returns the exit code when the run ends here (help, version, a bad option).
std::optional<int> parseOptions(int argc, const char* const* argv, Options& o, std::ostream& out, std::ostream& err);

// What a run does besides playing (a scenario, the demo, the frame bench, the page's screen probe);
// every part may be left empty.
struct RunExtras {
    // Once the session is made, before the window opens and before any scene loads.
    std::function<void(Session&)> prepare;
    // A headless run in place of its plain frames; returns the exit code.
    std::function<int(Session&, std::istream& in, std::ostream& out, std::ostream& err)> runHeadless;
    // Every frame of dt seconds, after the player's input and before the world's frame.
    std::function<void(float dt)> beforeFrame;
    // The windowed run's frame meter, made once the first scene is in.
    std::function<std::unique_ptr<FrameMeter>(engine::World&)> frameMeter;
    // What the page's tests read of the play besides the screen (a browser asks for it).
    std::function<nlohmann::json(const engine::World&)> describePlay;
    // At the end of the run, before the saved game is written.
    std::function<void(std::ostream& out)> finish;
};

int runGame(Options o, RunExtras extras, std::istream& in, std::ostream& out, std::ostream& err);

} // namespace app
