/*
 * Turns a command line into one run of the game. parseOptions fills and cross-checks the Options,
 * and runGame moves them into an AppRun on the heap. AppRun::start then brings up paths, content
 * folder, crash handler, session, log, window, saved game and first scene in that order, and a
 * fatal failure on the way ends the run with an exit code. From there a run without a window loops
 * over frames here, while a windowed one hands callbacks to platform::runFrameLoop. Both kinds end
 * in AppRun::finish, which flushes the store.
 */
#include "app/app.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <fmt/format.h>
#include <iostream>
#include <memory>
#include <optional>

#include "app/content_location.h"
#include "app/session.h"
#include "app/window_run.h"
#include "platform/crash/crash_handler.h"
#include "backends/window/frame_loop.h"
#include "backends/window/window.h"
#include "platform/data_paths.h"
#include "platform/link_opener.h"
#include "platform/log_rotation.h"
#include "platform/sqlite_store.h"
#include "state/save_keys.h"

namespace app {

namespace {

constexpr const char* kDemoScene = "Ciudad";

// A count of frames of at least `least`, said in the game's words when it is not one.
CLI::Validator frameCount(int least) {
    return CLI::Validator(
        [least](std::string& text) -> std::string {
            int n = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
            // Both tests are needed: from_chars stops at the first character it cannot use, so
            // "12x" reads as 12 but leaves end short of the text, while a number too large for int
            // sets ec. An empty string tells CLI11 that the value is accepted.
            if (ec == std::errc() && end == text.data() + text.size() && n >= least) return {};
            return fmt::format("expected a whole number of frames, {} or more, got '{}'", least, text);
        },
        "");
}

} // namespace

// Returns an exit code when the program should stop here, 0 after --help or --version and
// kExitUsage for a bad command line, and nothing when the run may go on. The checks after parsing
// depend on their order, since some of them fill in options that later ones read.
std::optional<int> parseOptions(int argc, const char* const* argv, Options& o, std::ostream& out, std::ostream& err) {
    CLI::App cli{"citydrive: a 3D city driving game", "citydrive"};
    // Set before --content is declared, because capture_default_str copies the value held at that
    // moment into the help text. Parsing overwrites it only if the option is given.
    o.contentDir = findContentDir(contentPlacesOfThisProgram()).string();
    cli.set_version_flag("--version", std::string("citydrive ") + CITYDRIVE_VERSION);
    cli.add_flag("--headless", o.headless, "Run without a window, at a fixed frame time of 1/60 s");
    auto* frames = cli.add_option("--frames", o.frames, "Run N frames, then exit (headless, or in the window)")
                       ->check(frameCount(0))
                       ->type_name("N");
    cli.add_option("--data-dir", o.dataDir, "Keep the saved game in DIR (default: $XDG_DATA_HOME/citydrive)")
        ->type_name("DIR");
    cli.add_option("--log", o.logFile, "Write the log to FILE (default: $XDG_STATE_HOME/citydrive/citydrive.log)")
        ->type_name("FILE");
    cli.add_option("--scene", o.scene, "Start in this scene: a name, a build index or a scene file")
        ->type_name("SCENE");
    cli.add_option("--scenario", o.scenario, "Headless: run the scenario script FILE (- for standard input)")
        ->type_name("FILE")
        ->excludes(frames);
    // The exclusion names its partner by text, so --scenario has to be declared before this line:
    // CLI11 throws on a name it does not know yet.
    cli.add_flag("--demo", o.demo, "The autopilot plays the city's missions by itself (in the window, or headless)")
        ->excludes("--scenario");
    cli.add_flag("--dev", o.developer,
                 "Developer mode: the keys that erase progress (\"v\", \"x\", \"m\") work in the window");
    cli.add_option("--content", o.contentDir, "Read scenes, prefabs and assets from DIR")
        ->capture_default_str()
        ->type_name("DIR");
    auto* full = cli.add_flag("--fullscreen", o.fullscreen, "Window: borderless fullscreen at the desktop's size");
    cli.add_flag("--windowed", o.windowed, "Window: in a window (the default, or the mode last left)")->excludes(full);
    cli.add_option("--size", o.size, "Window: its size, e.g. 1280x720")->type_name("WxH");
    cli.add_flag("--no-vsync", o.noVsync, "Window: draw as fast as possible (for measuring)");
    cli.add_option("--antialias", o.antialias,
                   "Window: samples a pixel for smooth edges (0 = off; default 4 on a graphics card, off on a software "
                   "rasteriser)")
        ->check(CLI::Range(0, 16))
        ->type_name("N");
    cli.add_option("--render-scale", o.renderScale,
                   "Window: the 3D view's resolution as a fraction of the window's, 0.5 to 1 (default: as fine as the "
                   "frame rate allows)")
        ->check(CLI::Range(0.5f, 1.0f))
        ->type_name("S");
    cli.add_flag("--touch", o.touch, "Window: show the on-screen steering pad and pedals");
    cli.add_flag("--verbose", o.verbose, "Show the game's debug lines on stderr and log what every key press maps to");
    cli.add_option("--screenshot", o.screenshot,
                   "Window: after the last of --frames N (default 1), write the picture to FILE as PNG")
        ->type_name("FILE");
    auto* bench = cli.add_option("--bench-frames", o.benchFrames, "Run N frames and print frame-time figures")
                      ->check(frameCount(1))
                      ->type_name("N")
                      ->excludes(frames);
    // Without leading dashes this is a positional argument: "--bench-frames 300 Ciudad" measures
    // Ciudad for 300 frames, and a scene given this way without --bench-frames is refused.
    cli.add_option("bench-scene", o.benchScene, "With --bench-frames: the scene to measure")
        ->needs(bench)
        ->type_name("SCENE");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports help and version requests as parse errors with exit code 0, so they have
        // to be told apart from real mistakes here.
        if (e.get_exit_code() == 0) return cli.exit(e, out, err); // --help, --version
        err << "citydrive: " << e.what() << "\nRun 'citydrive --help' to see the options.\n";
        return kExitUsage;
    }
    // The parser keeps the size as plain text. Testing it here lets windowOptions parse the same
    // text later without an error path of its own.
    if (o.size && !parseWindowSize(*o.size)) {
        err << "citydrive: --size: expected WIDTHxHEIGHT such as 1280x720 (160x120 at least), got '" << *o.size
            << "'\n";
        return kExitUsage;
    }
    if (o.benchScene) {
        if (o.scene) {
            err << "citydrive: give the scene to measure once (--scene or after --bench-frames N)\n";
            return kExitUsage;
        }
        o.scene = o.benchScene;
    }
    // The two options exclude each other, so no given count is overwritten. From here on o.frames
    // covers a measuring run as well, which is why "--headless --bench-frames 300" passes the last
    // check below.
    if (o.benchFrames) o.frames = o.benchFrames;
    if (o.headless && o.screenshot) {
        err << "citydrive: --screenshot needs the window; a headless run draws nothing\n";
        return kExitUsage;
    }
    if (!o.headless && o.scenario) {
        err << "citydrive: --scenario runs headless; add --headless\n";
        return kExitUsage;
    }
    if (o.demo && o.benchFrames) {
        err << "citydrive: --demo and --bench-frames do not go together\n";
        return kExitUsage;
    }
    if (o.demo && !o.scene) o.scene = kDemoScene;
    if (o.demo) o.developer = true; // the demo clears the records with "v" once it has done every mission
    // Comes after the refusal of headless screenshots, so only a windowed run gets this default of
    // one frame.
    if (o.screenshot && !o.frames) o.frames = 1;
    // This holds for a headless demo too, as --demo sets no frame count. In runWithoutWindow an
    // empty count would mean 0 frames.
    if (o.headless && !o.frames && !o.scenario) {
        err << "citydrive: a headless run needs --frames N or --scenario FILE\n";
        return kExitUsage;
    }
    return std::nullopt;
}

namespace {

// The log file: --log, or the state folder's citydrive.log with the previous runs' logs kept.
// Returns the file opened, empty when there is none.
std::filesystem::path openLog(const Options& o, const platform::DataPaths* paths, engine::Log& log, std::ostream& err) {
    std::filesystem::path file;
    // A file named with --log is opened as it stands; the lock test, the folder creation and the
    // rotation belong to the default place only.
    if (o.logFile) {
        file = *o.logFile;
    } else if (paths) {
        file = paths->state / "citydrive.log";
        // A game already running on this save keeps its log: this start will be turned away.
        if (platform::heldByAnother(platform::SqliteStore::lockPath(paths->data / platform::kSaveFileName))) return {};
        // A folder that cannot be made does not throw, and a failed rotation is only reported: the
        // attempt to open the file follows either way. Rotation has to come before opening, so
        // that it handles the previous run's log and not the new one.
        std::error_code ec;
        std::filesystem::create_directories(paths->state, ec);
        if (std::string problem = platform::rotateLogs(file); !problem.empty()) err << "citydrive: " << problem << '\n';
    } else {
        return {};
    }
    if (log.openFile(file.string())) return file;
    err << "citydrive: cannot write the log " << file.string() << "; going on without it\n";
    return {};
}

// One line for the player when the last run left a crash report nobody has been told about.
void announceLastCrash(const std::filesystem::path& crashFolder, engine::Log& log, std::ostream& err) {
    if (std::optional<std::filesystem::path> report = platform::takeCrashNotice(crashFolder)) {
        const std::string line = "the last run crashed; its report is " + report->string();
        err << "citydrive: " << line << '\n';
        log.record(engine::Log::Level::Warning, line);
    }
}

// The aimed kill trial stops the game right after a flush asked for during a frame (a mission's
// record just written), kills it there and looks at what reached the disk.
void stopAtDeferredFlushForTests(platform::SqliteStore& store) {
    // SIGSTOP cannot be caught or ignored, so the process freezes inside the callback, with no
    // clean-up, until it is continued or killed. When the variable is unset, no callback is
    // installed.
    if (const char* stop = std::getenv("CITYDRIVE_TEST_STOP_AT_FLUSH"); stop && *stop == '1')
        store.onFlushDeferred([] { ::raise(SIGSTOP); });
}

// Everything one run holds, on the heap: in a browser the frames go on after runGame returns.
struct AppRun {
    // The order of the members matters, because they are destroyed in reverse: first the window,
    // which was built on the session, then the session, and after it the crash handler that was
    // handed to the session's world.
    Options o;
    RunExtras extras;
    std::optional<platform::DataPaths> paths;
    std::unique_ptr<platform::CrashHandler> crashes;
    std::unique_ptr<Session> session;
    std::unique_ptr<WindowRun> window;

    std::optional<int> start(std::ostream& err);
    int runWithoutWindow(std::istream& in, std::ostream& out, std::ostream& err);
    int finish(int code, std::ostream& out);
};

WindowRunOptions windowOptions(const Options& o, const RunExtras& extras, const platform::DataPaths& paths) {
    WindowRunOptions w;
    // With neither flag, w.fullscreen keeps its initial value, so only an explicit choice is
    // passed on. The parser has already refused both flags together.
    if (o.fullscreen) w.fullscreen = true;
    if (o.windowed) w.fullscreen = false;
    if (o.size) w.size = parseWindowSize(*o.size);
    w.vsync = !o.noVsync;
    w.antialias = o.antialias;
    w.renderScale = o.renderScale;
    w.touch = o.touch;
    w.verbose = o.verbose;
    w.developer = o.developer;
    w.frames = o.frames;
    w.screenshot = o.screenshot;
    w.frameMeter = extras.frameMeter;
    w.contentDir = o.contentDir;
    w.configDir = paths.config;
    w.beforeFrame = extras.beforeFrame;
    return w;
}

// Paths, log, window, saved game and the first scene. Returns the exit code when the run ends here.
std::optional<int> AppRun::start(std::ostream& err) {
    try {
        std::optional<std::filesystem::path> dataDir;
        if (o.dataDir) dataDir = *o.dataDir;
        paths = platform::resolveDataPaths(platform::readEnvironment(), dataDir);
    } catch (const platform::PathError& e) {
        err << "citydrive: " << e.what() << '\n';
        return kExitFiles;
    }

    std::error_code ec;
    // With an error_code this call returns false instead of throwing, so a folder that cannot be
    // examined gets the same message as one that is not there.
    if (!std::filesystem::is_directory(o.contentDir, ec)) {
        err << "citydrive: no content folder at " << o.contentDir
            << "; give the folder with the game's scenes and assets with --content DIR\n";
        return kExitRefused;
    }

    // Outlives the session: the scenes' CrashReporter arms it, and it stays armed to the end.
    crashes = std::make_unique<platform::CrashHandler>(
        platform::CrashSettings{paths->state / "crashes", {}, CITYDRIVE_VERSION});
    // The log belongs to the session's world, so the session must exist before a log file can be
    // opened. Failures before this point can only go to err.
    session = std::make_unique<Session>(o.contentDir);
    engine::Log& log = session->world().log();
    log.setEchoInfo(o.verbose);
    // Opening the log before announcing the last crash puts that notice in the new file as well as
    // on err. The path is empty when no file was opened.
    crashes->setLogFile(openLog(o, &*paths, log, err));
    session->world().provide(*crashes);
    announceLastCrash(crashes->settings().folder, log, err);
    // This hook gets the session while it has no window, saved game or content yet.
    if (extras.prepare) extras.prepare(*session);

    // The window comes before the saved game: a run that cannot show one writes nothing.
    if (!o.headless) {
        try {
            window = std::make_unique<WindowRun>(*session, windowOptions(o, extras, *paths));
        } catch (const platform::WindowError& e) {
            err << "citydrive: " << e.what() << '\n';
            log.record(engine::Log::Level::Error, e.what());
            return kExitNoWindow;
        }
    }
    try {
        auto store = platform::openStore(
            paths->data, [&log](const std::string& notice) { log.warning(notice); }, &state::isIntegerKey);
        // Has to run before the store is moved into the session, while the local pointer still
        // refers to it.
        stopAtDeferredFlushForTests(*store);
        session->setStore(std::move(store));
    } catch (const std::exception& e) {
        err << "citydrive: " << e.what() << '\n';
        log.record(engine::Log::Level::Error, e.what());
        return kExitFiles;
    }

    try {
        session->readContent();
        // A named scene comes first, and otherwise the first one on the build list. With a
        // scenario and no --scene nothing is loaded here, and an empty build list is no error
        // either. The store is already in the session at this point, so it is in place before a
        // scene loads.
        if (o.scene) session->loadNow(session->sceneEntry(*o.scene));
        else if (!o.scenario && !session->world().scenes().buildList().empty())
            session->loadNow(session->world().scenes().buildList().front());
    } catch (const std::exception& e) {
        log.error(e.what());
        return kExitRefused;
    }
    return std::nullopt;
}

int AppRun::runWithoutWindow(std::istream& in, std::ostream& out, std::ostream& err) {
    // A headless hook takes over the whole run: the frame count, the quit test and the beforeFrame
    // calls below do not apply to it.
    if (extras.runHeadless) return extras.runHeadless(*session, in, out, err);
    // A quit from the game (the exit panel) ends the run early; the store was flushed by it.
    for (int i = 0; i < o.frames.value_or(0) && !session->app().quitRequested(); ++i) {
        // The step is the same however fast the loop runs, so at 1/60 s "--frames 600" covers 10
        // seconds of game time. The hook is called ahead of the frame, so what it changes is there
        // for that same frame.
        if (extras.beforeFrame) extras.beforeFrame(Session::kFrameTime);
        session->frame();
    }
    return kExitOk;
}

// The hook runs before the flush, so anything it puts in the store is covered by that flush. The
// exit code passes through unchanged.
int AppRun::finish(int code, std::ostream& out) {
    if (extras.finish) extras.finish(out);
    session->flushStore();
    return code;
}

} // namespace

int runGame(Options o, RunExtras extras, std::istream& in, std::ostream& out, std::ostream& err) {
    auto run = std::make_shared<AppRun>();
    run->o = std::move(o);
    run->extras = std::move(extras);
    // A run that ends in start does not go through finish, so extras.finish is called only for
    // runs that were fully brought up.
    if (auto done = run->start(err)) return *done;
    if (!run->window) return run->finish(run->runWithoutWindow(in, out, err), out);

    run->window->begin();
    // The run lives as long as its frames do: to the end of this call on the desktop, on in the page
    // after it in a browser.
    platform::FrameLoop loop;
    loop.frame = [run] { return run->window->frame(); };
    // The window's end runs first, as its result is the argument to finish. Both streams are held
    // by reference, so the caller must keep them alive until the loop is done, which in a browser
    // comes after runGame has returned.
    loop.done = [run, &out, &err] { return run->finish(run->window->end(out, err), out); };
    // These are plain pointers into objects that the run owns. They stay valid because the
    // callbacks above each hold a share of it.
    loop.world = &run->session->world();
    loop.window = &run->window->gameWindow();
    if (run->extras.describePlay) loop.describePlay = [run] { return run->extras.describePlay(run->session->world()); };
    loop.openLink = [run](const std::string& url) {
        // Looked up at each call, so an opener provided later is still found. With none, the link
        // is reported as not opened.
        auto* opener = run->session->world().findService<platform::LinkOpener>();
        return opener && opener->open(url);
    };
    // An empty result means that the frames go on after this call, as in a browser. The real exit
    // code then comes from loop.done, and kExitOk only stands for a successful start.
    std::optional<int> code = platform::runFrameLoop(std::move(loop));
    return code.value_or(kExitOk);
}

} // namespace app
