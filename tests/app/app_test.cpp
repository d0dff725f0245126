// The command line: exit codes for bad options and runs that cannot start, a headless run of an
// empty world and of a scene, the default log with the previous runs' logs kept, and every scene of
// the content loading without a warning.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "harness/program.h"

namespace fs = std::filesystem;

namespace {

// The folder's name comes from the process id, so tests run in separate processes keep apart,
// while each TempDir made in one process gets the same path. Have just one alive at a time: the
// first to go would remove the other's files.
struct TempDir {
    fs::path path = fs::temp_directory_path() / ("citydrive-app-" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

struct AppRun {
    int code;
    std::string out, err;
};

// Runs the program inside the test process, with strings in place of its streams. argv holds
// pointers into the strings of args, so args must not change once the loop has filled it; the
// program's name goes in front first, since argv[0] is by convention not an option.
AppRun runApp(std::vector<std::string> args, const std::string& stdinText = "") {
    args.insert(args.begin(), "citydrive");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::istringstream in(stdinText);
    std::ostringstream out, err;
    const int code = app::runProgram(static_cast<int>(argv.size()), argv.data(), in, out, err);
    return {code, out.str(), err.str()};
}

// The built program, for what only a real process shows (its environment, its exit status).
int runBinary(const std::string& envAndArgs) {
    // The text before '|' lands ahead of the program and the text after it behind: "A=1|--frames
    // 1" runs as A=1, the program, then --frames 1. Callers write the '|' even with nothing before
    // it; without one, find gives npos, npos + 1 wraps to 0 and the whole text would stand on both
    // sides.
    const int status = std::system((envAndArgs.substr(0, envAndArgs.find('|')) + " " + CITYDRIVE_BINARY + " " +
                                    envAndArgs.substr(envAndArgs.find('|') + 1) + " >/dev/null 2>&1")
                                       .c_str());
    // std::system returns a wait status, not an exit code; -1 stands for a shell that did not exit
    // normally, and no test here expects that value.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(App, OptionsThatEndTheRunBeforeItStarts) {
    TempDir t;
    const std::string data = (t.path / "data").string();
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    } cases[] = {
        {{"--bogus"}, 2, "The following argument was not expected: --bogus"},
        {{"--headless", "--frames", "-3"}, 2, "--frames"},
        {{"--headless", "--frames", "ten"}, 2, "--frames"},
        {{"--headless", "--frames", "5", "--scenario", "x.scn"}, 2, "excludes"},
        {{"--headless", "--data-dir", data}, 2, "a headless run needs --frames N or --scenario FILE"},
        {{"--headless", "--screenshot", "x.png"}, 2, "--screenshot needs the window"},
        {{"--size", "12x9000"}, 2, "--size: expected WIDTHxHEIGHT"},
        {{"--scenario", "x.scn"}, 2, "--scenario runs headless"},
        {{"--headless", "--data-dir", data, "--log", (t.path / "l.log").string(), "--scenario", "/no/such.scn"}, 2,
         "cannot read the scenario /no/such.scn"},
    };
    for (const Case& c : cases) {
        const AppRun r = runApp(c.args);
        EXPECT_EQ(r.code, c.code) << c.args[0] << " " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(runApp({"--version"}).out, std::string("citydrive ") + CITYDRIVE_VERSION + "\n");
    EXPECT_EQ(runApp({"--help"}).code, 0);
}

// A file that cannot be opened reads as an empty string, so a log that was never written fails the
// caller's search instead of stopping the test with an exception.
std::string readFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(App, HeadlessRunsOfAnEmptyWorldAndOfAScene) {
    TempDir t;
    const std::string common = "--headless --data-dir " + (t.path / "data").string() + " --log " + (t.path / "l.log").string();
    // The folder is made and left empty: the run gets a world with nothing in it, not a content
    // path that does not exist.
    fs::create_directories(t.path / "nothing");
    EXPECT_EQ(runBinary("|" + common + " --frames 100 --content " + (t.path / "nothing").string()), 0);
    EXPECT_EQ(runBinary("|" + common + " --frames 100 --content " + CITYDRIVE_SOURCE_DIR + "/tests/fixtures/content --scene Empty"), 0);
    EXPECT_EQ(runBinary("|" + common + " --frames 1 --scene Nowhere"), 3);
    EXPECT_NE(readFile(t.path / "l.log").find("no scene named 'Nowhere'"), std::string::npos) << readFile(t.path / "l.log");
}

// The scenarios' probe component is the test harness's: a scene using it plays only under a scenario.
TEST(App, TheScenarioProbeIsKnownOnlyToScenarioRuns) {
    TempDir t;
    const std::vector<std::string> common = {"--headless", "--data-dir", (t.path / "data").string(), "--log",
                                             (t.path / "l.log").string(), "--scene",
                                             std::string(CITYDRIVE_SOURCE_DIR) + "/tests/fixtures/scenes/controls.json"};
    // Both runs share their options up to the last pair, so the different exit codes come down to
    // --scenario against --frames.
    std::vector<std::string> plain = common, scenario = common;
    plain.insert(plain.end(), {"--frames", "1"});
    scenario.insert(scenario.end(), {"--scenario", "-"});
    EXPECT_EQ(runApp(plain).code, 3);
    EXPECT_NE(readFile(t.path / "l.log").find("ScenarioProbe"), std::string::npos) << readFile(t.path / "l.log");
    const AppRun r = runApp(scenario, "expect field Probe/ScenarioProbe.calls == 0\n");
    EXPECT_EQ(r.code, 0) << r.out << r.err;
}

TEST(App, ScenarioFromStandardInputAgainstAStartScene) {
    TempDir t;
    const AppRun r = runApp({"--headless", "--data-dir", (t.path / "data").string(), "--log", (t.path / "l.log").string(),
                             "--content", std::string(CITYDRIVE_SOURCE_DIR) + "/tests/fixtures/content", "--scene",
                             "Empty", "--scenario", "-"},
                            "expect scene == Empty\nexpect pref Nothing == 0\n");
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    // The whole output is compared, so one line more, or the two in another order, fails too.
    EXPECT_EQ(r.out, "ok line 1: scene == \"Empty\"\nok line 2: pref Nothing == 0\n");
}

TEST(App, WithoutADisplayTheWindowedRunSaysSoAndWritesNoSave) {
    TempDir t;
    const std::string data = (t.path / "data").string();
    // The part before '|' is an env command here, not plain assignments: -u takes a variable away
    // for the child alone and leaves the test process as it was.
    const std::string run = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER|--frames 1 --data-dir " + data +
                            " --log " + (t.path / "l.log").string() + " --content " + std::string(CITYDRIVE_SOURCE_DIR) +
                            "/tests/fixtures/content";
    EXPECT_EQ(runBinary(run), 4);
    // The folder may be absent, or there but empty. The order of the two tests matters: is_empty
    // throws on a path that does not exist.
    EXPECT_FALSE(fs::exists(data) && !fs::is_empty(data)) << "nothing written to the saved game";
    std::ifstream log(t.path / "l.log");
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(text.find("--headless"), std::string::npos) << text;
}

TEST(App, ADriverAskedForByNameIsHonouredWithoutADisplay) {
    TempDir t;
    const std::string run = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen|--frames 1 --data-dir " +
                            (t.path / "data").string() + " --log " + (t.path / "l.log").string() + " --content " +
                            std::string(CITYDRIVE_SOURCE_DIR) + "/tests/fixtures/content";
    runBinary(run);
    // The off-screen driver may still fail for its own reasons (no OpenGL context), but it is never
    // refused for being off-screen.
    std::ifstream log(t.path / "l.log");
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_EQ(text.find("no display"), std::string::npos) << text;
}

TEST(App, TheDefaultLogKeepsThePreviousThreeRuns) {
    TempDir t;
    const std::string run = "XDG_STATE_HOME=" + t.path.string() + "/state|--headless --frames 1 --data-dir " +
                            (t.path / "data").string() + " --content " + (t.path / "nothing").string();
    fs::create_directories(t.path / "nothing");
    // Five runs are one more than the four names kept, so a rotation that did not stop at .3 would
    // leave a .4 for the last check.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(runBinary(run), 0);
    const fs::path dir = t.path / "state/citydrive";
    for (const char* name : {"citydrive.log", "citydrive.log.1", "citydrive.log.2", "citydrive.log.3"})
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_FALSE(fs::exists(dir / "citydrive.log.4"));
}

// Every scene the content holds, the shipped ones and the tests' own, loads and plays its first
// second without a warning or an error: none leaves a reference its components need or are meant
// to have empty.
TEST(App, EveryContentSceneLoadsAndRunsWithoutAWarning) {
    TempDir t;
    const fs::path scenes = fs::path(CITYDRIVE_SOURCE_DIR) / "content" / "scenes";
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(scenes)) {
        const std::string name = e.path().filename().string();
        if (name != "build.json" && name != "city_roads.json") files.push_back(e.path()); // a list, the roads' graph
    }
    // Guards against a wrong or emptied folder, where the loop below would check next to nothing
    // and pass.
    ASSERT_GE(files.size(), 5u);
    for (const fs::path& scene : files) {
        SCOPED_TRACE(scene.filename().string());
        // Each scene has its own log and data folder, so a warning is laid to the right scene and
        // no save passes from one to the next.
        const fs::path log = t.path / (scene.stem().string() + ".log");
        EXPECT_EQ(runBinary("|--headless --frames 60 --data-dir " + (t.path / scene.stem()).string() + " --log " + log.string() +
                            " --scene " + scene.string()),
                  0);
        std::ifstream in(log);
        // rfind from position 0 is a prefix test: "warning: x" fails, while "no warning: x"
        // passes.
        for (std::string line; std::getline(in, line);)
            EXPECT_TRUE(line.rfind("warning: ", 0) != 0 && line.rfind("error: ", 0) != 0) << line;
    }
}
