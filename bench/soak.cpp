// Soak: hours of game time headless, as fast as the machine runs, to show what only time shows:
// memory that grows, poses that go NaN, frames that get dearer, log lines that repeat without end.
// What exists of the game today is looped: the missions scene with the file store, the car driven by
// the touch axes into the mission zone, the mission accepted and driven to its end, the records
// cleared and the scene loaded again.
//
//   bench_soak [--minutes M] [--data-dir DIR] [--store memory|file]   (default: 60 minutes, file)
//
// Prints one line per ten minutes of game time, then the figures; exits 1 when a check fails.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

#include "app/ads_commands.h"
#include "app/scenario_runner.h"
#include "app/session.h"
#include "platform/crash/crash_handler.h"
#include "platform/memory_store.h"
#include "platform/sqlite_store.h"

namespace {

const char* const kLoop = R"(pref set Int1 0
load content/scenes/test_missions.json
move Coche1 0 0.6 -12
seconds 0.4
axis Vertical 1
seconds 2
axis Vertical -1
seconds 1.5
axis Vertical 0
seconds 1
click BotonMision1
axis Vertical 1
seconds 8
axis Vertical 0
expect pref Int1 == 1
)";

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Objects whose world pose holds a NaN or an infinity.
int badPoses(engine::World& world) {
    int bad = 0;
    for (const auto& object : world.objects()) {
        if (!object || object->destroyed()) continue;
        const glm::vec3 p = object->transform().position();
        const glm::quat q = object->transform().rotation();
        const bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(q.w) &&
                            std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
        bad += !finite;
    }
    return bad;
}

struct Sample {
    double gameMinutes;
    long rssKiB;
    double microsPerFrame;
};

} // namespace

int main(int argc, char** argv) {
    double minutes = 60;
    bool memoryStore = false;
    std::filesystem::path dataDir = std::filesystem::temp_directory_path() / ("citydrive-soak-" + std::to_string(::getpid()));
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--minutes") minutes = std::stod(argv[i + 1]);
        else if (option == "--data-dir") dataDir = argv[i + 1];
        else if (option == "--store") memoryStore = std::string(argv[i + 1]) == "memory";
    }
    ::chdir(CITYDRIVE_SOURCE_DIR);
    platform::CrashHandler crashes({dataDir / "crashes", {}, CITYDRIVE_VERSION}); // armed by the scenes, as in the game
    app::Session session("content");
    engine::World& world = session.world();
    world.provide(crashes);
    world.log().setEcho(false);
    session.readContent();
    if (memoryStore) session.setStore(std::make_unique<platform::MemoryStore>());
    else session.setStore(platform::openStore(dataDir, [&](const std::string& n) { world.log().warning(n); }));
    std::ostringstream out;
    app::ScenarioRunner runner(session, out);
    app::addAdsCommands(runner);

    std::map<std::string, std::size_t> lineCounts;
    std::size_t linesSeen = 0;
    auto countNewLines = [&] {
        const auto& lines = world.log().lines();
        for (const auto& l : lines) ++lineCounts[l.text];
        linesSeen += lines.size();
        world.log().clear();
    };

    std::vector<Sample> samples;
    int loops = 0, failedLoops = 0, worstBadPoses = 0;
    long frames = 0;
    double nextReport = 0;
    const auto started = std::chrono::steady_clock::now();
    auto since = started;
    long framesSince = 0;
    while (world.time().time() < minutes * 60) {
        std::istringstream loop(kLoop);
        const int code = runner.run(loop);
        ++loops;
        failedLoops += code != 0;
        const long framesNow = std::lround(world.time().time() / app::Session::kFrameTime);
        framesSince += framesNow - frames;
        frames = framesNow;
        worstBadPoses = std::max(worstBadPoses, badPoses(world));
        countNewLines();
        const double gameMinutes = world.time().time() / 60;
        if (gameMinutes >= nextReport) {
            const auto now = std::chrono::steady_clock::now();
            const double micros = std::chrono::duration<double, std::micro>(now - since).count() / std::max(1L, framesSince);
            samples.push_back({gameMinutes, residentKiB(), micros});
            std::printf("game %6.1f min  loops %5d (failed %d)  resident %7ld KiB  %7.1f us/frame  bad poses %d  objects %zu\n",
                        gameMinutes, loops, failedLoops, samples.back().rssKiB, micros, worstBadPoses, world.objects().size());
            std::fflush(stdout);
            since = now;
            framesSince = 0;
            nextReport += 10;
        }
    }
    session.flushStore();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::vector<std::pair<std::size_t, std::string>> top;
    for (const auto& [text, n] : lineCounts) top.push_back({n, text});
    std::sort(top.rbegin(), top.rend());

    std::printf("\n%.1f minutes of game time in %.1f s of wall time; %d loops, %d failed; %ld frames\n",
                world.time().time() / 60, wall, loops, failedLoops, frames);
    if (samples.size() >= 3)
        std::printf("resident: %ld KiB after the first loop, %ld KiB after ten minutes, %ld KiB at the end; "
                    "frame cost %.1f us in the first ten minutes, %.1f us in the last\n",
                    samples[0].rssKiB, samples[1].rssKiB, samples.back().rssKiB, samples[1].microsPerFrame,
                    samples.back().microsPerFrame);
    std::printf("log: %zu lines; most repeated:\n", linesSeen);
    for (std::size_t i = 0; i < std::min<std::size_t>(5, top.size()); ++i)
        std::printf("  %6zu x %s\n", top[i].first, top[i].second.c_str());
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    const bool ok = failedLoops == 0 && worstBadPoses == 0;
    if (!ok) std::printf("soak FAILED: %d failed loops, %d objects with a bad pose\n", failedLoops, worstBadPoses);
    return ok ? 0 : 1;
}
