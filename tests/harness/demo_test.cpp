// The demo: headless, the autopilot plays the shipped city by itself — it accepts a mission with
// the zone's button, drives the objective and is paid, with nothing but the touch axes and the
// buttons; it answers the rating prompt and waits out a pause; and the options it does not go with are refused.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <unistd.h>

#include "harness/program.h"
#include "harness/demo_player.h"
#include "app/session.h"
#include "platform/memory_store.h"
#include "support/child_process.h"

namespace fs = std::filesystem;

namespace {

struct DemoRun {
    int code;
    std::string out, err;
};

DemoRun citydrive(std::vector<std::string> args) {
    args.insert(args.begin(), "citydrive");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::istringstream in;
    std::ostringstream out, err;
    const int code = app::runProgram(static_cast<int>(argv.size()), argv.data(), in, out, err);
    return {code, out.str(), err.str()};
}

} // namespace

TEST(Demo, PlaysTheCitysMissionsByItself) {
    const fs::path dir = fs::temp_directory_path() / ("citydrive-demo-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // 150 s of game time: the nearest mission from the start (its zone, then its objective across
    // town) is driven and paid within it.
    const DemoRun r = citydrive({"--demo", "--headless", "--frames", "9000", "--content", std::string(CITYDRIVE_SOURCE_DIR) + "/content",
                             "--data-dir", (dir / "data").string(), "--log", (dir / "log").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex(R"(demo: mission (\d+) completed in [0-9.]+ s)"))) << r.out;
    std::smatch total;
    ASSERT_TRUE(std::regex_search(r.out, total, std::regex(R"(demo: (\d+) missions completed, 0 failed)"))) << r.out;
    EXPECT_GE(std::stoi(total[1]), 1);

    std::ifstream logFile(dir / "log");
    std::stringstream log;
    log << logFile.rdbuf();
    EXPECT_NE(log.str().find("demo: accepted mission " + m[1].str()), std::string::npos) << log.str().substr(0, 2000);
    EXPECT_NE(log.str().find("demo: closed the full-screen ad after 2.0 s"), std::string::npos)
        << "the completed mission's interstitial, closed after the two seconds the README gives";
    fs::remove_all(dir);
}

TEST(Demo, OptionsItDoesNotGoWith) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--demo", "--headless", "--scenario", "x.scn"}, "excludes"},
        {{"--demo", "--headless", "--bench-frames", "10"}, "--demo and --bench-frames"},
    };
    for (const Case& c : cases) {
        const DemoRun r = citydrive(c.args);
        EXPECT_EQ(r.code, app::kExitUsage) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

namespace {

struct DemoCity {
    app::Session session{fs::path(CITYDRIVE_SOURCE_DIR) / "content"};
    std::ostringstream out;
    std::unique_ptr<app::DemoPlayer> demo;

    explicit DemoCity(std::map<std::string, int> saved = {}) {
        session.world().log().setEcho(false);
        session.readContent();
        auto store = std::make_unique<platform::MemoryStore>();
        for (const auto& [key, value] : saved) store->writeInt(key, value);
        session.setStore(std::move(store));
        session.loadNow(session.sceneEntry("Ciudad"));
        demo = std::make_unique<app::DemoPlayer>(session.world(), session.contentDir() / "scenes", session.ads(), out);
    }
    void play(double seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            demo->beforeFrame(app::Session::kFrameTime);
            session.frame();
        }
    }
    bool logged(std::string_view text) { return session.world().log().contains(text); }
};

} // namespace

// Two missions done and the prompt due: it comes up, pauses the game, and the demo answers "Later"
// with the panel's button, so the game runs on and the prompt may come again at four.
TEST(Demo, AnswersTheRatingPromptLater) {
    DemoCity c({{"MisionesCompletadas", 2}, {"Votado", 0}});
    c.play(2.5);
    EXPECT_EQ(c.session.world().time().timeScale(), 0.0f) << "the prompt is up and holds the game";
    c.play(2);
    EXPECT_TRUE(c.logged("demo: rating prompt answered later"));
    EXPECT_EQ(c.session.store()->readInt("Votado"), 1);
    EXPECT_EQ(c.session.world().time().timeScale(), 1.0f);
    EXPECT_FALSE(c.session.world().find("PanelVotacion"));
}

// The pause menu stops the game; the demo waits with it, counting none of that time against its
// drive, and goes on to accept its mission once the game resumes.
TEST(Demo, WaitsOutAPauseAndGoesOn) {
    DemoCity c;
    c.play(0.1);
    ASSERT_TRUE(c.logged("demo: to mission")) << "on its way before the pause";
    c.session.world().time().setTimeScale(0.0f);
    c.play(app::DemoPlayer::kLegLimit + 10); // longer than a drive may take
    EXPECT_FALSE(c.logged("demo: gave up"));
    c.session.world().time().setTimeScale(1.0f);
    c.play(60);
    EXPECT_FALSE(c.logged("demo: gave up"));
    EXPECT_TRUE(c.logged("demo: accepted mission"));
}

// The real program with its output in a file: each mission's line is there as soon as the mission is
// done, so a run killed before its end keeps the lines of what it played.
TEST(Demo, AKilledRunKeepsTheLinesOfTheMissionsItCompleted) {
    const fs::path dir = fs::temp_directory_path() / ("citydrive-demo-kill-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    testing_support::ChildProcess game;
    game.args = {CITYDRIVE_BINARY, "--demo", "--headless", "--frames", "100000000", "--data-dir", (dir / "data").string(),
                 "--log", (dir / "log").string()};
    game.workingDir = CITYDRIVE_SOURCE_DIR;
    game.start(dir / "run");
    std::string out;
    for (int i = 0; i < 3600 && out.find("demo: mission ") == std::string::npos; ++i) { // a sanitizer build is slow
        ::usleep(50000);
        std::ifstream in(game.outFile);
        out.assign(std::istreambuf_iterator<char>(in), {});
    }
    ::kill(game.pid, SIGKILL);
    const testing_support::ChildEnd end = game.wait();
    EXPECT_EQ(end.signal, SIGKILL);
    EXPECT_TRUE(std::regex_search(end.out, std::regex(R"(demo: mission \d+ completed in [0-9.]+ s\n)"))) << end.out;
    fs::remove_all(dir);
}
