// What the window game really plays, captured through SDL's disk audio driver: the city with its
// music, the player's car pulling away at full throttle with the music switched off and stopping,
// the in-game sound switched off with the music playing and on again, two crashes into a wall (at
// 24 mph and at full force) and an AI car crossing in front of the camera. The capture is checked
// for clicks, for its true peak, for the engine at full throttle standing over the music as the
// mix plan has it, for the crash standing out of the mix and for the passing car's pan and rise.
// CITYDRIVE_SOUND_CAPTURE=FILE keeps the capture (tests/sound/capture_report.py reads it).
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "ai/CarPropEngine.h"
#include "app/session.h"
#include "app/window_run.h"
#include "backends/window/game_window.h"
#include "physics/physics.h"
#include "platform/memory_store.h"
#include "ui/ui.h"
#include "support/capture_measures.h"
#include "support/sdl_events.h"
#include "support/make_window.h"

namespace fs = std::filesystem;
using testing_support::Capture;

namespace {

// A timeline of what happens in the run, by the wall clock since the sound device opened.
struct Step {
    double at;
    std::function<void()> action;
};

struct CityCapture {
    app::Session session{CITYDRIVE_SOURCE_DIR "/content"};
    platform::MemoryStore store;
    std::unique_ptr<app::WindowRun> run;
    std::chrono::steady_clock::time_point opened;
    std::vector<engine::SceneObject*> walls;
    engine::SceneObject* passing = nullptr; // the AI car sent across in front of the camera
    glm::vec3 passFrom{}, passAlong{};
    double passStartsAt = 0.0;
    double musicStartedAt = -1.0; // the last city track asked for, by the clock
    std::uint32_t tracksAsked = 0;
    static constexpr double kPassSpeed = 10.0, kPassLength = 80.0, kPassAhead = 4.0;

    engine::World& world() { return session.world(); }
    engine::SceneObject& player() { return *world().findWithTag("Player"); }
    engine::SceneObject& camera() { return *player().child("Camara"); }
    double now() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count(); }

    bool open(const std::string& file) {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        world().log().setEcho(false);
        world().setPrefs(&store);
        app::WindowRunOptions o;
        o.vsync = false;
        o.size = glm::ivec2(640, 360);
        o.contentDir = CITYDRIVE_SOURCE_DIR "/content";
        run = testing_support::makeWindow<app::WindowRun>(session, o);
        if (!run) return false;
        opened = std::chrono::steady_clock::now();
        session.readContent();
        session.loadNow(session.sceneEntry("Ciudad"));
        run->begin();
        return true;
    }
    void play(std::vector<Step> steps, double until) {
        std::size_t next = 0;
        while (now() < until) {
            while (next < steps.size() && now() >= steps[next].at) steps[next++].action();
            if (passing) movePassingCar();
            ASSERT_TRUE(run->frame());
            if (const std::uint32_t n = music().oneShotCount(); n != tracksAsked)
                tracksAsked = n, musicStartedAt = now();
        }
        if (beforeClosing) beforeClosing();
        std::ostringstream out, err;
        EXPECT_EQ(run->end(out, err), 0) << err.str();
        run.reset(); // closes the device: the capture is complete
        ::unsetenv("SDL_AUDIODRIVER");
        ::unsetenv("SDL_DISKAUDIOFILE");
    }

    void key(SDL_Keycode k, bool down) { testing_support::pushKey(k, down); }
    std::function<void()> beforeClosing; // runs while the sound device is still open

    engine::AudioSource& music() { return *world().find("MusicaCiudad")->getComponent<engine::AudioSource>(); }
    void toggle(const char* name, bool on) {
        world().findIncludingInactive(name)->getComponent<ui::Toggle>()->setIsOn(on);
    }
    void soundSwitch(bool on) { toggle("ToggleSonido", on); }
    void musicSwitch(bool on) { toggle("ToggleMusica", on); }
    // Only the player's engine sounds: the ambience, the tyres and the traffic are held quiet while
    // it is measured.
    void engineAlone(bool alone) {
        world().find("Ambiente")->getComponent<engine::AudioSource>()->setEnabled(!alone);
        player().child("Ruedas")->getComponent<engine::AudioSource>()->setEnabled(!alone);
        std::vector<engine::Handle<physics::TrafficEngineSound>> traffic;
        world().findObjectsOfType(traffic);
        for (auto& t : traffic) t->object().getComponent<engine::AudioSource>()->setEnabled(!alone);
    }

    // A wall across the road ahead of the car, and the car sent into it at this speed.
    void crashAt(float speed) {
        engine::SceneObject& car = player();
        const glm::vec3 ahead = glm::normalize(glm::vec3(car.transform().forward().x, 0, car.transform().forward().z));
        auto& wall = world().createObject("TestWall");
        walls.push_back(&wall);
        wall.transform().setPosition(car.transform().position() + ahead * 3.5f + glm::vec3(0, 1, 0));
        wall.transform().setLocalRotation(car.transform().rotation());
        wall.addComponent<physics::BoxCollider>().size = {12, 4, 1};
        car.getComponent<physics::RigidBody>()->setVelocity(ahead * speed);
    }
    void removeWalls() {
        for (engine::SceneObject* w : walls) world().destroy(*w);
        walls.clear();
    }

    // One AI car alone in the street, the player's engine and the music quiet: the car crosses
    // from 40 m on the camera's left to 40 m on its right, 4 m in front of it.
    void sendTrafficAcross() {
        std::vector<engine::Handle<physics::TrafficEngineSound>> traffic;
        world().findObjectsOfType(traffic);
        ASSERT_FALSE(traffic.empty());
        passing = &traffic[0]->object();
        for (std::size_t i = 1; i < traffic.size(); ++i) traffic[i]->object().setActive(false);
        passing->getComponent<CarPropEngine>()->setEnabled(false);
        passing->getComponent<physics::RigidBody>()->setEnabled(false);
        player().getComponent<physics::EngineSound>()->setEnabled(false);
        world().find("MusicaCiudad")->getComponent<engine::AudioSource>()->setEnabled(false);
        world().find("Ambiente")->getComponent<engine::AudioSource>()->setEnabled(false);
        const engine::Transform& eye = camera().transform();
        const glm::vec3 right = glm::normalize(glm::vec3(eye.right().x, 0, eye.right().z));
        const glm::vec3 front = glm::normalize(glm::vec3(eye.forward().x, 0, eye.forward().z));
        passFrom = eye.position() + front * float(kPassAhead) - right * float(kPassLength / 2);
        passFrom.y = 0.6f;
        passAlong = right;
        passStartsAt = now();
    }
    void movePassingCar() {
        const double along = std::min(kPassLength, (now() - passStartsAt) * kPassSpeed);
        passing->transform().setPosition(passFrom + passAlong * float(along));
    }
    // Where the passing car is along its way when it is this far from the camera, on either side.
    double passTime(double distance, int side) const {
        const double offset = std::sqrt(std::max(0.0, distance * distance - kPassAhead * kPassAhead));
        return passStartsAt + (kPassLength / 2 + side * offset) / kPassSpeed;
    }
};

TEST(WindowSoundCapture, DrivingSwitchingAndCrashingPlayNoClickNoOverPeakAndTrafficPassesBy) {
    if (!std::getenv("DISPLAY") && !std::getenv("CITYDRIVE_REQUIRE_DISPLAY")) GTEST_SKIP() << "no display";
    const char* keep = std::getenv("CITYDRIVE_SOUND_CAPTURE");
    const std::string file = keep ? keep : (fs::temp_directory_path() / ("citydrive-sound-" + std::to_string(::getpid()) + ".raw")).string();
    CityCapture c;
    if (!c.open(file)) GTEST_SKIP() << "no window";
    // The track playing while the sound is off, decoded as the mixer reads it.
    std::string track;
    double trackStartedAt = 0.0;
    Capture trackFile;
    c.beforeClosing = [&] {
        const auto* path = c.session.assets().find(engine::AssetKind::AudioClip, track);
        ASSERT_TRUE(path) << track;
        Mix_Chunk* decoded = Mix_LoadWAV(path->string().c_str());
        ASSERT_TRUE(decoded) << Mix_GetError();
        trackFile = Capture::of(reinterpret_cast<const std::int16_t*>(decoded->abuf), decoded->alen / 4);
        Mix_FreeChunk(decoded);
    };
    // Full throttle for 3.5 s: the engine's layers beat slowly against each other at mid revs, so a
    // shorter stretch reads a louder or quieter moment of it.
    constexpr double kThrottle = 1.5, kLift = 5.0, kSoundOff = 8.0, kSoundOn = 9.5, kCrash = 11.0;
    c.play({{1.0, [&] { c.musicSwitch(false); c.engineAlone(true); }},
            {kThrottle, [&] { c.key(SDLK_UP, true); }},
            {kLift, [&] { c.key(SDLK_UP, false); c.key(SDLK_DOWN, true); c.engineAlone(false); c.musicSwitch(true); }},
            {7.0, [&] { c.key(SDLK_DOWN, false); }},
            {kSoundOff, [&] { c.soundSwitch(false); track = c.music().lastOneShot(); trackStartedAt = c.musicStartedAt; }},
            {kSoundOn, [&] { c.soundSwitch(true); }},
            {kCrash, [&] { c.crashAt(10.7f); }}, // 24 mph
            {kCrash + 2.0, [&] { c.removeWalls(); }},
            {kCrash + 2.5, [&] { c.crashAt(20.0f); }},
            {kCrash + 4.5, [&] { c.removeWalls(); c.sendTrafficAcross(); }}},
           kCrash + 13.0);
    const Capture capture = Capture::read(file);
    ASSERT_GT(capture.seconds(), kCrash + 11.0) << file;

    const std::vector<double> clicks = testing_support::clickTimes(capture);
    std::string when;
    for (double t : clicks) when += " " + std::to_string(t);
    EXPECT_TRUE(clicks.empty()) << clicks.size() << " clicks, at (s):" << when;
    EXPECT_LE(testing_support::truePeakDb(capture), -1.0);

    // The engine at full throttle against the music as it is played: the track's own loudness, moved
    // by what the sound chain does to it, measured over the stretch it played alone.
    const Capture weighted = testing_support::kWeighted(capture);
    const Capture trackWeighted = testing_support::kWeighted(trackFile);
    // Each stretch is kept clear of its ends: on a busy machine the device falls behind the clock
    // (a tenth of a second by then), so what happened at a moment is heard a little earlier.
    const double engine = testing_support::loudnessLufs(weighted, kThrottle + 0.5, kLift - 0.2);
    const double musicFrom = kSoundOff + 0.2, musicTo = kSoundOn - 0.3;
    const double lag = testing_support::lagOf(capture, trackFile, musicFrom, musicTo, trackStartedAt, 0.3);
    const double chain = testing_support::loudnessLufs(weighted, musicFrom, musicTo) -
                         testing_support::loudnessLufs(trackWeighted, musicFrom - lag, musicTo - lag);
    const double music = testing_support::integratedLufs(trackWeighted) + chain;
    EXPECT_NEAR(engine - music, 5.0, 1.0) << "the engine at full throttle " << engine << " LUFS, the music (" << track
                                          << ") " << music << ", the chain moving it by " << chain << " LU (at " << lag << " s)";

    // The 24 mph crash, its loudest 200 ms, standing well over the second of driving before it.
    double crashAt = kCrash - 0.5, crash = -100.0;
    for (double t = kCrash - 0.5; t < kCrash + 1.0; t += 0.01)
        if (const double l = testing_support::loudnessLufs(weighted, t, t + 0.2); l > crash) crash = l, crashAt = t;
    const double before = testing_support::loudnessLufs(weighted, crashAt - 1.2, crashAt - 0.2);
    EXPECT_GE(crash, before + 5.0) << "the 24 mph crash at " << crashAt << " s: " << crash << " LUFS over 200 ms, the mix before it " << before;

    // The passing car's level and side, 0.2 s round each moment (the device runs a buffer late).
    auto at = [&](double t) { return testing_support::levelsDb(capture, t - 0.1 + 0.05, t + 0.1 + 0.05); };
    const auto far = at(c.passTime(40, -1) + 0.6), nearLeft = at(c.passTime(5, -1)), nearRight = at(c.passTime(5, 1));
    EXPECT_GE(nearLeft.both() - far.both(), 10.0) << "from 40 m to 5 m: " << far.both() << " -> " << nearLeft.both() << " dBFS";
    EXPECT_GE(nearRight.balance() - nearLeft.balance(), 6.0)
        << "balance (right - left) at 5 m on the left " << nearLeft.balance() << " dB, on the right " << nearRight.balance();
    if (!keep) fs::remove(file);
}

} // namespace
