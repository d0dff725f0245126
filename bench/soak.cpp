// Soak: an hour of city time headless, as fast as the machine runs, to show what only time shows:
// memory that grows, poses that go NaN, frames that get dearer, log lines that repeat without end.
// The shipped city ("Ciudad") runs with its AI traffic while the autopilot plays the missions one
// after another: drive to the zone, accept, drive the objective(s), then the records are cleared
// and the city loaded again, so every mission stays on offer.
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
#include <vector>

#include "harness/ads_commands.h"
#include "harness/autopilot.h"
#include "harness/scenario_runner.h"
#include "app/session.h"
#include "platform/crash/crash_handler.h"
#include "platform/memory_store.h"
#include "platform/sqlite_store.h"
#include "state/save_keys.h"

namespace {

constexpr double kReportMinutes = 10;
constexpr int kPoseCheckFrames = 30;

// One mission played from a fresh start of the city; the objectives after the first are driven
// while the mission shows them.
std::string missionScript(int n) {
    const std::string id = std::to_string(n);
    return "load content/scenes/city.json\nframes 5\n"
           "drive-to Zona" + id + "\nclick BotonMision" + id + "\ndrive-to Objetivo" + id + "\n";
}

// The player's own letter keys in the city: "v" clears the mission records, "x" the completion
// count and the rating state (so the rating prompt never stands in the way).
std::string clearRecordsScript() {
    std::string s = "key v\nframes 1\nkey x\nframes 1\n";
    for (int n = 0; n < state::kMissionCount; ++n) s += "expect pref " + state::missionKey(n) + " == 0\n";
    return s + "expect pref " + state::kMisionesCompletadas + " == 0\n";
}

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

bool finite(const glm::vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool finite(const glm::quat& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// Objects whose world pose holds a NaN or an infinity (the player's car and the AI cars among them).
int badPoses(engine::World& world, std::string* firstBad) {
    int bad = 0;
    for (const auto& object : world.objects()) {
        if (!object || object->destroyed()) continue;
        if (finite(object->transform().position()) && finite(object->transform().rotation())) continue;
        if (bad++ == 0 && firstBad) *firstBad = object->name();
    }
    return bad;
}

struct Options {
    double minutes = 60;
    bool memoryStore = false;
    std::filesystem::path dataDir = std::filesystem::temp_directory_path() / ("citydrive-soak-" + std::to_string(::getpid()));
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--minutes") o.minutes = std::stod(argv[i + 1]);
        else if (option == "--data-dir") o.dataDir = argv[i + 1];
        else if (option == "--store") o.memoryStore = std::string(argv[i + 1]) == "memory";
    }
    return o;
}

// What the after-frame hook watches: frames, their cost per ten minutes, poses, the log.
struct Watch {
    struct Sample {
        double gameMinutes;
        long rssKiB;
        double microsPerFrame;
        double worstMillis;
    };
    long frames = 0;
    int worstBadPoses = 0;
    std::string firstBad;
    std::vector<Sample> samples;
    std::map<std::string, std::size_t> lineCounts;
    std::size_t linesSeen = 0;

    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now(), bucketStart = last;
    long bucketFrames = 0;
    double worstInBucket = 0;

    double gameMinutes() const { return double(frames) * app::Session::kFrameTime / 60; }

    void afterFrame(engine::World& world) {
        const auto now = std::chrono::steady_clock::now();
        worstInBucket = std::max(worstInBucket, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        ++frames;
        ++bucketFrames;
        if (frames % kPoseCheckFrames == 0) worstBadPoses = std::max(worstBadPoses, badPoses(world, &firstBad));
        if (frames % 60 == 0) countLines(world); // well before the log drops its oldest lines
        if (gameMinutes() >= kReportMinutes * double(samples.size() + 1)) sample(now);
    }

    void countLines(engine::World& world) {
        for (const auto& l : world.log().lines()) ++lineCounts[std::string(l.text)];
        linesSeen += world.log().lines().size();
        world.log().clear();
    }

    void sample(std::chrono::steady_clock::time_point now) {
        const double micros = std::chrono::duration<double, std::micro>(now - bucketStart).count() / double(bucketFrames);
        samples.push_back({gameMinutes(), residentKiB(), micros, worstInBucket});
        bucketStart = now;
        bucketFrames = 0;
        worstInBucket = 0;
    }
};

} // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    ::chdir(CITYDRIVE_SOURCE_DIR);
    platform::CrashHandler crashes({options.dataDir / "crashes", {}, CITYDRIVE_VERSION}); // armed by the scenes, as in the game
    app::Session session("content");
    engine::World& world = session.world();
    world.provide(crashes);
    world.log().setEcho(false);
    session.readContent();
    if (options.memoryStore) session.setStore(std::make_unique<platform::MemoryStore>());
    else session.setStore(platform::openStore(options.dataDir, [&](const std::string& n) { world.log().warning(n); }));
    std::ostringstream out;
    app::ScenarioRunner runner(session, out);
    app::addAdsCommands(runner);
    app::addAutopilotCommands(runner);
    Watch watch;
    session.addAfterFrame([&] { watch.afterFrame(world); });

    auto run = [&](const std::string& script) {
        std::istringstream in(script);
        out.str("");
        return runner.run(in);
    };
    const long startKiB = residentKiB();
    int missions = 0, completed = 0, failed = 0, laps = 0;
    // A lap plays the same eleven missions, so laps compare like with like where ten-minute
    // stretches hold different missions.
    std::vector<double> lapMicros;
    long lapFirstFrame = 0;
    auto lapStarted = std::chrono::steady_clock::now();
    std::size_t reported = 0;
    const auto started = std::chrono::steady_clock::now();
    while (watch.gameMinutes() < options.minutes) {
        const int n = missions % state::kMissionCount;
        int code = run(missionScript(n));
        // A mission of several objectives shows the next one when the last is reached.
        for (const std::string next : {"b", "c"}) {
            const auto more = world.find("Objetivo" + std::to_string(n) + next);
            if (code == 0 && more && more->activeInHierarchy()) code = run("drive-to Objetivo" + std::to_string(n) + next + "\n");
        }
        if (code == 0) code = run("frames 2\nexpect pref " + state::missionKey(n) + " == 1\n");
        ++missions;
        if (code == 0) ++completed;
        else if (++failed <= 10) std::printf("mission %d (loop %d) failed: %s", n, missions, out.str().c_str());
        if (run(clearRecordsScript()) != 0) std::printf("clearing the records failed: %s", out.str().c_str());
        if (n == state::kMissionCount - 1) {
            ++laps;
            const auto now = std::chrono::steady_clock::now();
            lapMicros.push_back(std::chrono::duration<double, std::micro>(now - lapStarted).count() /
                                double(std::max(1L, watch.frames - lapFirstFrame)));
            std::printf("lap %d: %.0f us/frame\n", laps, lapMicros.back());
            std::fflush(stdout);
            lapStarted = now;
            lapFirstFrame = watch.frames;
        }
        for (; reported < watch.samples.size(); ++reported) {
            const Watch::Sample& s = watch.samples[reported];
            std::printf("game %5.1f min  missions %4d (failed %d)  resident %7ld KiB  %7.1f us/frame (worst %6.1f ms)  "
                        "bad poses %d  objects %zu\n",
                        s.gameMinutes, missions, failed, s.rssKiB, s.microsPerFrame, s.worstMillis, watch.worstBadPoses,
                        world.objects().size());
            std::fflush(stdout);
        }
    }
    watch.countLines(world);
    session.flushStore();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::printf("\n%.1f minutes of game time in %.1f s of wall time; %ld frames; %d missions played (%d laps of all "
                "%d), %d completed, %d failed\n",
                watch.gameMinutes(), wall, watch.frames, missions, laps, state::kMissionCount, completed, failed);
    std::printf("resident: %ld KiB at the start (before the city), %ld KiB at the end\n", startKiB, residentKiB());
    std::printf("resident per ten minutes (KiB):");
    for (const auto& s : watch.samples) std::printf(" %ld", s.rssKiB);
    std::printf("\nframe cost per ten minutes (us):");
    for (const auto& s : watch.samples) std::printf(" %.0f", s.microsPerFrame);
    std::printf("\nframe cost per lap of the eleven missions (us):");
    for (double micros : lapMicros) std::printf(" %.0f", micros);
    std::printf("\nnot finite poses: %d%s%s\n", watch.worstBadPoses, watch.firstBad.empty() ? "" : ", first on ",
                watch.firstBad.c_str());
    std::vector<std::pair<std::size_t, std::string>> top;
    for (const auto& [text, count] : watch.lineCounts) top.push_back({count, text});
    std::sort(top.rbegin(), top.rend());
    std::printf("log: %zu lines; most repeated (per mission played):\n", watch.linesSeen);
    for (std::size_t i = 0; i < std::min<std::size_t>(8, top.size()); ++i)
        std::printf("  %8zu x (%7.1f) %s\n", top[i].first, double(top[i].first) / std::max(1, missions),
                    top[i].second.c_str());
    std::error_code ec;
    std::filesystem::remove_all(options.dataDir, ec);
    const bool ok = watch.worstBadPoses == 0 && completed > 0;
    if (!ok) std::printf("soak FAILED: %d objects with a bad pose, %d missions completed\n", watch.worstBadPoses, completed);
    return ok ? 0 : 1;
}
