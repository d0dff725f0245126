// Durability: the real game with the file store, killed with SIGKILL at random moments (fixed
// seed), 200 times in all. Two kinds of run, each on one save:
//  - playing: the garage sells upgrades through its buttons, the city's missions are played with the
//    autopilot (the car set down a short drive from each zone and objective), the garage again.
//    Every run plays the same round from the same start, so one run to its end (the reference)
//    shows every state the game goes through. After each kill the store opens without a word of
//    damage, every key holds a value the game had at some commit — at or after the last state the
//    killed run had printed (so every mission it had reported recorded is still recorded) — and
//    no key exists that the game does not write.
//  - frames: the wallet scene writes a balance and a count that belong together every frame; the
//    store holds a whole frame, never one key of a frame without the other.
// And one trial aimed at the moment a mission is recorded: the game stops itself right after the
// record's flush is asked for, mid-frame, and is killed there.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sqlite3.h>
#include <unistd.h>

#include <fmt/format.h>

#include "navigation/road_graph.h"
#include "app/session.h"
#include "platform/memory_store.h"
#include "platform/sqlite_store.h"
#include "platform/temp_folder.h"
#include "state/save_keys.h"
#include "support/child_process.h"

namespace fs = std::filesystem;
using testing_support::ChildProcess;

namespace {

// 200 kills in all; a sanitizer build runs a few times slower, so it makes fewer (the suite runs
// it beside everything else on two cores).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kPlayingTrials = 30;
constexpr int kFrameTrials = 30;
#else
constexpr int kPlayingTrials = 100;
constexpr int kFrameTrials = 100;
#endif
constexpr float kRunUp = 8.0f; // metres of street the autopilot drives to each target

// Every key of the saved game (the float "DifficultyIncrease" aside: nothing writes it).
std::vector<std::string> gameKeys() {
    using namespace state;
    std::vector<std::string> keys = {kDinero,     kCoche,        kColor,   kMat1,      kMat2,        kVelocidad1,
                                     kVelocidad2, kFreno1,       kFreno2,  kAceleracion1, kAceleracion2, kEntraUnaVez,
                                     kMisionesCompletadas, kVotado, kMus,  kSon,       kMusJueg,     kSonJueg,
                                     kOrientacion};
    for (int n = 0; n < kMissionCount; ++n) keys.push_back(missionKey(n));
    return keys;
}

using Snapshot = std::map<std::string, int>;

std::set<std::string> keysIn(const fs::path& file) {
    std::set<std::string> keys;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key FROM prefs", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) keys.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return keys;
}

// The "pref KEY = VALUE" lines a run printed, whole lines only (a kill may cut the last one).
std::vector<std::pair<std::string, int>> printedPrefs(const fs::path& out) {
    std::ifstream in(out);
    std::vector<std::pair<std::string, int>> prefs;
    std::string line;
    while (std::getline(in, line) && in.good()) {
        if (line.rfind("pref ", 0) != 0) continue;
        const auto eq = line.find(" = ");
        if (eq != std::string::npos) prefs.push_back({line.substr(5, eq - 5), std::stoi(line.substr(eq + 3))});
    }
    return prefs;
}

// ---- where the car is set down: on the street, kRunUp metres before the target, facing it

struct Placement {
    glm::vec3 position;
    float yaw;
};

Placement runUpTo(const navigation::RoadGraph& graph, glm::vec2 from, glm::vec2 heading, glm::vec2 target, float y) {
    const navigation::Route route = graph.plan(from, heading, target);
    if (route.points.size() < 2) throw std::runtime_error("no street to the target");
    float left = kRunUp;
    for (std::size_t k = route.points.size() - 1; k > 0; --k) {
        const glm::vec2 a = route.points[k - 1], b = route.points[k];
        const float length = glm::distance(a, b);
        if (length >= left || k == 1) {
            const glm::vec2 d = glm::normalize(b - a);
            const glm::vec2 p = b - d * std::min(left, length);
            return {{p.x, y, p.y}, glm::degrees(std::atan2(d.x, d.y))};
        }
        left -= length;
    }
    throw std::runtime_error("unreachable");
}

struct Mission {
    int number;
    Placement toZone, toObjective;
};

// The city's missions 1 and 3 (one objective each), with the places to set the car down.
std::vector<Mission> cityMissions() {
    app::Session session(fs::path(CITYDRIVE_SOURCE_DIR) / "content");
    session.world().log().setEcho(false);
    session.readContent();
    session.setStore(std::make_unique<platform::MemoryStore>());
    session.loadNow(session.sceneEntry(CITYDRIVE_SOURCE_DIR "/content/scenes/city.json"));
    const auto graph = navigation::RoadGraph::forScene(fs::path(CITYDRIVE_SOURCE_DIR) / "content" / "scenes", "Ciudad");
    if (!graph) throw std::runtime_error("no road graph for the city");
    auto object = [&](const std::string& name) -> engine::SceneObject& {
        engine::SceneObject* o = session.world().findIncludingInactive(name); // objectives show once accepted
        if (!o) throw std::runtime_error("no " + name + " in the city");
        return *o;
    };
    const glm::vec3 start = object("Coche1").transform().position();
    const glm::vec3 nose = object("Coche1").transform().forward();
    auto flat = [](glm::vec3 v) { return glm::vec2(v.x, v.z); };
    std::vector<Mission> missions;
    for (int n : {1, 3}) {
        const glm::vec2 zone = flat(object("Zona" + std::to_string(n)).transform().position());
        const glm::vec2 objective = flat(object("Objetivo" + std::to_string(n)).transform().position());
        const Placement toZone = runUpTo(*graph, flat(start), flat(nose), zone, start.y);
        const glm::vec2 along(std::sin(glm::radians(toZone.yaw)), std::cos(glm::radians(toZone.yaw)));
        missions.push_back({n, toZone, runUpTo(*graph, zone, along, objective, start.y)});
    }
    return missions;
}

// ---- the playing round

std::string snapshotLines() {
    std::string s;
    for (const std::string& key : gameKeys()) s += "print pref " + key + "\n";
    return s;
}

std::string moveLine(const Placement& p) {
    return fmt::format("move Coche1 {} {} {} {}\n", p.position.x, p.position.y, p.position.z, p.yaw);
}

std::string playingRound(const std::vector<Mission>& missions) {
    std::string s;
    // The same start for every run: coins to spend, no upgrades, the round's missions not done, the
    // city entered before and the first car chosen (every key the round writes).
    for (const auto& [key, value] : std::vector<std::pair<std::string, int>>{
             {state::kDinero, 1000}, {state::kVelocidad1, 0}, {state::kFreno1, 0}, {state::kAceleracion1, 0},
             {state::kMisionesCompletadas, 0}, {state::kVotado, 0}, {state::kEntraUnaVez, 1}, {state::kCoche, 0},
             {state::kColor, 0}})
        s += fmt::format("pref set {} {}\n", key, value);
    for (const Mission& m : missions) s += "pref set " + state::missionKey(m.number) + " 0\n";
    s += "frames 1\n" + snapshotLines();
    s += "load content/scenes/garage.json\nframes 2\nclick Canvas/BotonVelocidad\nframes 1\n" + snapshotLines();
    s += "click Canvas/BotonFreno\nframes 1\n" + snapshotLines();
    s += "load content/scenes/city.json\nframes 3\n" + snapshotLines();
    for (const Mission& m : missions) {
        const std::string n = std::to_string(m.number);
        s += moveLine(m.toZone) + "frames 1\ndrive-to Zona" + n + "\nclick BotonMision" + n + "\nframes 1\n" + snapshotLines();
        s += moveLine(m.toObjective) + "frames 1\ndrive-to Objetivo" + n + "\nframes 2\nexpect pref " +
             state::missionKey(m.number) + " == 1\n" + snapshotLines();
    }
    s += "load content/scenes/garage.json\nframes 2\nclick Canvas/BotonAceleracion\nframes 1\n" + snapshotLines();
    return s;
}

std::vector<Snapshot> snapshotsOf(const std::vector<std::pair<std::string, int>>& printed) {
    const std::size_t perSnapshot = gameKeys().size();
    std::vector<Snapshot> out;
    for (std::size_t i = 0; i + perSnapshot <= printed.size(); i += perSnapshot) {
        Snapshot s;
        for (std::size_t k = i; k < i + perSnapshot; ++k) s[printed[k].first] = printed[k].second;
        out.push_back(std::move(s));
    }
    return out;
}

Snapshot readStore(const fs::path& data, std::vector<std::string>& notices) {
    const auto store = platform::openStore(data, [&](const std::string& n) { notices.push_back(n); });
    Snapshot s;
    for (const std::string& key : gameKeys()) s[key] = store->readInt(key);
    return s;
}

ChildProcess game(const fs::path& data, const fs::path& log, const fs::path& scenario) {
    ChildProcess c;
    c.args = {CITYDRIVE_BINARY, "--headless", "--data-dir", data.string(), "--log", log.string(), "--scenario", scenario.string()};
    c.workingDir = CITYDRIVE_SOURCE_DIR;
    return c;
}

void expectOnlyGameKeys(const fs::path& save) {
    const std::vector<std::string> known = gameKeys();
    for (const std::string& key : keysIn(save))
        EXPECT_NE(std::find(known.begin(), known.end(), key), known.end()) << "a key the game does not write: " << key;
}

// ---- the frames round

constexpr int kFramesPerRun = 10000; // far more than a run gets through before its kill
constexpr int kBaseStep = 100000;   // run n writes counts n*kBaseStep+1 ...

std::string framesRound(int run) {
    std::string s = "load content/scenes/test_wallet.json\n";
    for (int i = 1; i <= kFramesPerRun; ++i) {
        const int count = run * kBaseStep + i;
        s += fmt::format("pref set MisionesCompletadas {}\npref set Dinero {}\nframes 1\nprint pref MisionesCompletadas\n",
                         count, 10 * count);
    }
    // On a fast machine the writes are over before the kill comes; the run idles on until it.
    return s + "frames 10000000\n";
}

} // namespace

TEST(KillTrials, PlayingTheGarageAndTheCityEveryKillLeavesAStateTheGameHadAndNothingItHadReportedIsLost) {
    testing_support::TempFolder t;
    const std::vector<Mission> missions = cityMissions();
    const fs::path script = t / "round.scn";
    std::ofstream(script) << playingRound(missions);

    // The reference: the round played to its end on a fresh save.
    ChildProcess reference = game(t / "reference", t / "reference.log", script);
    const auto began = std::chrono::steady_clock::now();
    const testing_support::ChildEnd referenceEnd = reference.run(t / "reference-run");
    const double roundSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    ASSERT_EQ(referenceEnd.exitCode, 0) << referenceEnd.out << referenceEnd.err;
    const auto referencePrinted = printedPrefs(reference.outFile);
    const std::vector<Snapshot> states = snapshotsOf(referencePrinted);
    ASSERT_EQ(states.size(), 5u + 2 * missions.size());
    // The round bought three upgrades and finished its missions.
    for (const char* level : {state::kVelocidad1, state::kFreno1, state::kAceleracion1}) EXPECT_EQ(states.back().at(level), 1);
    for (const Mission& m : missions) EXPECT_EQ(states.back().at(state::missionKey(m.number)), 1);

    const fs::path data = t / "data", save = data / platform::kSaveFileName;
    std::mt19937 random(20261223);
    std::uniform_real_distribution<double> moment(0.0, 1.1 * roundSeconds);
    Snapshot previous; // what the store held before the run (all 0 on a fresh save)
    for (const std::string& key : gameKeys()) previous[key] = 0;
    int killedAfterAMission = 0, ranToTheEnd = 0;
    for (int trial = 1; trial <= kPlayingTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        ChildProcess run = game(data, t / "game.log", script);
        run.start(t / "run");
        ::usleep(static_cast<useconds_t>(moment(random) * 1e6));
        ::kill(run.pid, SIGKILL);
        const testing_support::ChildEnd end = run.wait();
        if (end.signal != SIGKILL) {
            ASSERT_EQ(end.exitCode, 0) << "the round failed: " << end.out << end.err;
            ++ranToTheEnd;
        }
        const auto printed = printedPrefs(run.outFile);
        ASSERT_LE(printed.size(), referencePrinted.size());
        EXPECT_TRUE(std::equal(printed.begin(), printed.end(), referencePrinted.begin()))
            << "every run of the round goes through the same states";
        const std::size_t done = snapshotsOf(printed).size(); // states the run had reported committed

        std::vector<std::string> notices;
        const Snapshot stored = readStore(data, notices);
        EXPECT_TRUE(notices.empty()) << notices.front();
        for (const auto& [key, value] : stored) {
            // At or after the last state it reported; before the first, what the last run left counts too.
            bool had = done == 0 && previous.at(key) == value;
            for (std::size_t j = done == 0 ? 0 : done - 1; j < states.size() && !had; ++j) had = states[j].at(key) == value;
            EXPECT_TRUE(had) << key << " = " << value << " is not a value the game had at or after state " << done;
        }
        for (const Mission& m : missions)
            if (done > 0 && states[done - 1].at(state::missionKey(m.number)) == 1) {
                EXPECT_EQ(stored.at(state::missionKey(m.number)), 1) << "a mission reported recorded was lost";
                ++killedAfterAMission;
            }
        expectOnlyGameKeys(save);
        previous = stored;
        if (HasFailure()) break;
    }
    std::cout << "kill trials while playing: " << kPlayingTrials << " runs (" << ranToTheEnd << " ran to the end), round "
              << roundSeconds << " s; " << killedAfterAMission << " mission records checked after a kill\n";
}

TEST(KillTrials, WritingEveryFrameEveryKillLeavesAWholeFrameNoOlderThanTheLastReported) {
    testing_support::TempFolder t;
    const fs::path data = t / "data", save = data / platform::kSaveFileName;
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> kind(0, 3), startupMicros(0, 80000), playMicros(0, 400000);
    const fs::path fifo = t / "scenario";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int previous = 0;
    for (int run = 1; run <= kFrameTrials; ++run) {
        SCOPED_TRACE("trial " + std::to_string(run));
        ChildProcess child = game(data, t / "game.log", fifo);
        child.start(t / "run");
        if (kind(random) == 0) {
            // Killed while starting: opening the store, checking it, writing its backup, loading.
            ::usleep(static_cast<useconds_t>(startupMicros(random)));
        } else {
            // Killed while playing: the game opens its scenario once it has started.
            std::ofstream(fifo) << framesRound(run);
            ::usleep(static_cast<useconds_t>(playMicros(random)));
        }
        ::kill(child.pid, SIGKILL);
        const testing_support::ChildEnd end = child.wait();
        ASSERT_EQ(end.signal, SIGKILL) << "the run ended before its kill: " << end.err;
        int reported = 0;
        for (const auto& [key, value] : printedPrefs(child.outFile)) reported = value;

        std::vector<std::string> notices;
        {
            const auto store = platform::openStore(data, [&](const std::string& n) { notices.push_back(n); });
            const int count = store->readInt("MisionesCompletadas");
            EXPECT_EQ(store->readInt("Dinero"), 10 * count) << "a frame's two keys are committed together";
            const bool stayed = count == previous;
            const bool fromThisRun = count > run * kBaseStep && count <= run * kBaseStep + kFramesPerRun;
            EXPECT_TRUE(stayed || fromThisRun) << count << " is a count no run wrote";
            if (reported > 0) {
                EXPECT_GE(count, reported) << "a frame the game had reported done was lost";
            }
            previous = count;
        }
        EXPECT_TRUE(notices.empty()) << notices.front();
        const std::set<std::string> allowed = {"Dinero", "MisionesCompletadas"};
        for (const std::string& key : keysIn(save)) EXPECT_TRUE(allowed.count(key)) << "a key nobody wrote: " << key;
        if (HasFailure()) break;
    }
}

// Aimed at the moment a mission is recorded: the game stops itself right after the record's flush is
// asked for (mid-frame, the reward and the completion count written in the same frame), is killed
// there, and the disk must hold the frame before it whole: no record without its coins and count.
TEST(KillTrials, KilledRightAfterAMissionRecordIsWrittenTheRecordItsRewardAndItsCountStandOrFallTogether) {
    testing_support::TempFolder t;
    const Mission m = cityMissions().front();
    const std::string n = std::to_string(m.number), record = state::missionKey(m.number);
    std::string s;
    for (const auto& [key, value] : std::vector<std::pair<std::string, int>>{
             {state::kDinero, 1000}, {state::kMisionesCompletadas, 0}, {state::kVotado, 0}, {state::kEntraUnaVez, 1},
             {state::kCoche, 0}, {record, 0}})
        s += fmt::format("pref set {} {}\n", key, value);
    s += "frames 1\nload content/scenes/city.json\nframes 3\n";
    s += moveLine(m.toZone) + "frames 1\ndrive-to Zona" + n + "\nclick BotonMision" + n + "\nframes 1\n";
    s += moveLine(m.toObjective) + "frames 1\ndrive-to Objetivo" + n + "\nframes 2\n";
    const fs::path script = t / "mission.scn";
    std::ofstream(script) << s;

    for (const bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "killed at the flush" : "let go on after the flush");
        const fs::path data = t / (killed ? "killed" : "went-on");
        ChildProcess run = game(data, t / "game.log", script);
        run.env = {{"CITYDRIVE_TEST_STOP_AT_FLUSH", "1"}};
        run.start(t / "run");
        int status = 0;
        ASSERT_EQ(::waitpid(run.pid, &status, WUNTRACED), run.pid);
        ASSERT_TRUE(WIFSTOPPED(status)) << "the game never stopped at a mission's flush";
        ::kill(run.pid, killed ? SIGKILL : SIGCONT);
        const testing_support::ChildEnd end = run.wait();
        if (!killed) {
            ASSERT_EQ(end.exitCode, 0) << end.out << end.err;
        }

        std::vector<std::string> notices;
        const auto store = platform::openStore(data, [&](const std::string& notice) { notices.push_back(notice); });
        EXPECT_TRUE(notices.empty()) << notices.front();
        const int recorded = store->readInt(record), count = store->readInt(state::kMisionesCompletadas);
        const int coins = store->readInt(state::kDinero);
        EXPECT_EQ(recorded, killed ? 0 : 1) << "the frame that recorded the mission is on the disk whole or not at all";
        EXPECT_EQ(count, recorded) << "the completion count goes with the record";
        if (recorded) {
            EXPECT_GT(coins, 1000) << "the reward goes with the record";
        } else {
            EXPECT_EQ(coins, 1000) << "no reward without the record";
        }
    }
}
