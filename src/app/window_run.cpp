/*
 * Puts a window, sound and the player's browser around a session's world and runs it one frame at
 * a time. The constructor settles the options, reads the key bindings and opens the devices;
 * begin() loads the materials and starts the clock; frame() is called until it returns false;
 * end() reports and gives the exit code. A run with a set number of frames is scripted: it steps
 * by a fixed time and leaves the saved window settings alone. The session must outlive the run,
 * whose destructor takes its own services back out of the world.
 */
#include "app/window_run.h"

#include <chrono>
#include <cstdlib>
#include <ostream>

#include <fmt/format.h>

#include "app/frame_meter.h"
#include "app/session.h"
#include "backends/audio/mixer_audio.h"
#include "backends/window/game_window.h"
#include "backends/gl/gl_renderer.h"
#include "engine/content_file.h"
#include "backends/window/key_bindings.h"
#include "backends/window/window_settings.h"
#include "platform/host.h"
#include "render/material_file.h"

namespace app {

std::optional<glm::ivec2> parseWindowSize(const std::string& text) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    // Exactly three conversions must succeed. The fourth catches trailing text: "1280x720" gives 3
    // and passes, "1280x720p" gives 4 and is refused.
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X')) return std::nullopt;
    if (w < 160 || h < 120 || w > 16384 || h > 16384) return std::nullopt;
    return glm::ivec2(w, h);
}

WindowRun::WindowRun(Session& session, WindowRunOptions options)
    : session_(session), options_(std::move(options)), materials_(std::make_unique<render::MaterialLibrary>()) {
    std::string problem;
    platform::WindowSettings remembered;
    if (!options_.configDir.empty())
        remembered = platform::loadWindowSettings((options_.configDir / "window.json").string(), &problem);
    if (!problem.empty()) session_.world().log().warning(problem);

    platform::GameWindowOptions o;
    // Keys: the content's defaults, then the player's own file over them.
    std::string keyProblem;
    std::vector<std::string> unknownKeys;
    const std::filesystem::path contentKeys = options_.contentDir / "config" / "input.json";
    if (const std::string outside = engine::outsideRootProblem(options_.contentDir, contentKeys); !outside.empty())
        keyProblem = contentKeys.string() + ": " + outside + "; using the keys without it";
    else o.keys = platform::loadKeyBindings(contentKeys.string(), {}, &keyProblem, &unknownKeys);
    if (!keyProblem.empty()) session_.world().log().warning(keyProblem);
    if (!options_.configDir.empty()) {
        // The content's bindings go in as the base for the player's file, so this call has to come
        // second.
        o.keys =
            platform::loadKeyBindings((options_.configDir / "input.json").string(), o.keys, &keyProblem, &unknownKeys);
        if (!keyProblem.empty()) session_.world().log().warning(keyProblem);
    }
    for (const std::string& unknown : unknownKeys) session_.world().log().warning(unknown);
    // The command line wins over the remembered settings; without a config directory, remembered
    // still holds its defaults.
    o.window.width = options_.size ? options_.size->x : remembered.width;
    o.window.height = options_.size ? options_.size->y : remembered.height;
    o.window.fullscreen = options_.fullscreen.value_or(remembered.fullscreen);
    o.window.vsync = options_.vsync;
    o.contentRoot = options_.contentDir.string();
    o.configDir = options_.configDir.string();
    o.touchPads = options_.touch;
    o.antialias = options_.antialias;
    // Scripted pictures must repeat, so they are drawn at full resolution; a benchmark measures the scale as a player
    // gets it.
    const bool scriptedPictures = options_.frames && !options_.frameMeter;
    // For example, --frames 10 with no scale given is drawn at 1.0, while a benchmark with no
    // scale given passes an empty value on, which lets the scale follow the frame rate.
    o.renderScale = scriptedPictures ? std::optional<float>(options_.renderScale.value_or(1.0f)) : options_.renderScale;
    o.verbose = options_.verbose;
    o.developer = options_.developer;
    // The lambda keeps a reference to the session's AppControl, one more reason the session has to
    // outlive the window.
    o.quitRequested = [&app = session_.app()] { return app.quitRequested(); };
    window_ = std::make_unique<platform::GameWindow>(session_.world(), std::move(o));
    if (options_.beforeFrame) window_->setBeforeWorldFrame(options_.beforeFrame);

    links_ = platform::playersBrowser(session_.world().log());
    session_.world().provide<platform::LinkOpener>(*links_);

    // Sound before the scene loads, so sources that play on wake-up are heard.
    std::string why;
    audio_ = platform::MixerAudio::open(session_.assets(), session_.world().log(), &why);
    if (audio_) {
        session_.world().provide<engine::AudioOutput>(*audio_);
        audio_->setStreamGate(platform::musicFileGate());
    } else session_.world().log().info(fmt::format("no sound device ({}): the game goes on without sound", why));
}

// This body runs before the members are destroyed, so the world lets go of them while they still
// exist. The link opener is replaced by the session's recorder rather than withdrawn, which leaves
// the world as the session set it up.
WindowRun::~WindowRun() {
    // The world outlives this run; it must not reach the device or the materials once they are gone.
    if (audio_) session_.world().withdraw<engine::AudioOutput>();
    session_.world().provide<platform::LinkOpener>(session_.linkRecorder());
    session_.world().withdraw<render::MaterialLibrary>();
}

void WindowRun::readSettings() {
    engine::Log& log = session_.world().log();
    std::string errors;
    render::loadMaterials(session_.assets(), *materials_, &errors);
    if (!errors.empty()) log.warning(errors.substr(0, errors.size() - 1));
    session_.world().provide(*materials_);
}

void WindowRun::rememberWindow() {
    if (options_.configDir.empty() || options_.frames) return; // scripted runs leave the player's window alone
    platform::Window& w = window_->window();
    std::string ignored;
    // The file is read again so that a run ending in fullscreen writes back the width and height
    // already saved, changing only the mode.
    platform::WindowSettings s = platform::loadWindowSettings((options_.configDir / "window.json").string(), &ignored);
    if (!w.fullscreen()) { // a fullscreen window's size is the desktop's; keep the windowed one
        const glm::ivec2 size = w.windowSize();
        s.width = size.x;
        s.height = size.y;
    }
    s.fullscreen = w.fullscreen();
    std::string error;
    if (!platform::saveWindowSettings((options_.configDir / "window.json").string(), s, &error))
        session_.world().log().warning(error);
}

void WindowRun::begin() {
    readSettings();
    if (options_.frameMeter) {
        // The meter is made here rather than in the constructor because it is to see the world
        // with its first scene in.
        meter_ = options_.frameMeter(session_.world());
        // The window's draw hook, timed.
        meter_->wrapDrawHook([w = window_.get()] { w->drawNow(); });
        // Only the first character is compared, and the variable is looked at only in a run with a
        // frame meter.
        if (const char* on = std::getenv("CITYDRIVE_PASS_TIMES"); on && *on == '1')
            window_->renderer().setPassTiming(true);
    }
    // Set after the materials are loaded and the meter is made, so that their time does not count
    // towards the first frame's dt.
    lastFrame_ = Clock::now();
    frame_ = 0;
}

bool WindowRun::frame() {
    const bool scripted = options_.frames.has_value();
    // With 10 frames asked for, calls 0 to 9 draw and the next returns false. The screenshot is
    // requested before frame 9 is drawn, as it is taken from the next frame.
    if (scripted && frame_ >= *options_.frames) return false;
    if (options_.screenshot && scripted && frame_ == *options_.frames - 1)
        window_->screenshotNextFrame(*options_.screenshot);
    const auto now = Clock::now();
    // Scripted runs use the headless frame time, so their pictures repeat.
    const float dt = scripted ? Session::kFrameTime : std::chrono::duration<float>(now - lastFrame_).count();
    lastFrame_ = now;
    if (meter_) meter_->beginFrame();
    bool open = window_->frame(dt);
    // Only a quit asked for by the game, on a platform where quitting cannot end the program, is
    // turned into a return to the title. A window closed in another way still ends the run.
    if (!open && session_.app().quitRequested() && !platform::quitEndsTheProgram()) open = backToTheTitle();
    // A suspended window passes 0, so the ad clock stands still, but the after-frame steps still
    // run.
    session_.afterFrame(window_->suspended() ? 0.0f : dt);
    // Comes after the world's frame, so the mixer takes the volumes, pitches and pans that this
    // frame left on the sources.
    if (audio_) audio_->update(session_.world());
    if (meter_) meter_->endFrame();
    ++frame_;
    return open;
}

// The game was saved when Quit was pressed; the first scene of the build list is the title.
bool WindowRun::backToTheTitle() {
    session_.app().quitAnswered();
    session_.world().scenes().load(0);
    session_.world().log().info("Quit: the page cannot close itself, so the game goes back to its title (saved)");
    // This becomes frame()'s result, so the caller's loop goes on.
    return true;
}

// A failed screenshot gives exit code 5. Failing to save the window settings is only logged and
// leaves the code as it is.
int WindowRun::end(std::ostream& out, std::ostream& err) {
    int code = 0;
    if (options_.screenshot) {
        if (const auto& e = window_->screenshotError()) {
            err << "citydrive: " << *e << '\n';
            code = 5;
        } else {
            out << "screenshot: " << *options_.screenshot << '\n';
        }
    }
    if (meter_) {
        meter_->report(
            out, fmt::format("window {}x{}", window_->window().drawableSize().x, window_->window().drawableSize().y));
        const platform::RenderScaleFigures& scale = window_->renderScaleFigures();
        out << fmt::format("render scale: {:.2f} at the end, {:.2f}–{:.2f} over the run{}\n", scale.last, scale.lowest,
                           scale.highest, scale.pinned ? " (pinned)" : "");
        const render::RenderStats& s = window_->renderer().stats();
        out << fmt::format("last frame: {} draw calls, {} triangles, {} meshes drawn, {} culled\n", s.drawCalls,
                           s.triangles, s.drawn, s.culled);
        // Without pass timing there are no figures to print, and the first pass's time stays at
        // zero.
        if (window_->renderer().passTimes().cpuMs[0] > 0) {
            const render::PassTimes& p = window_->renderer().passTimes();
            // The pass times are sums over the run: 120 ms over 60 frames prints as 2.00. A run
            // with a meter must have options_.frames set, as it is read here unchecked; the 1
            // keeps a run of 0 frames from dividing by zero.
            const double frames = std::max(1, *options_.frames);
            out << "passes, ms per frame (GL finished after each): ";
            for (int i = 0; i < render::PassTimes::Count; ++i)
                out << fmt::format("{} {:.2f} cpu / {:.2f} wall{}", render::PassTimes::name(i), p.cpuMs[i] / frames,
                                   p.wallMs[i] / frames, i + 1 < render::PassTimes::Count ? ", " : "\n");
        }
    }
    rememberWindow();
    return code;
}

} // namespace app
