// The scenario runner: how lines split, what each kind of failure prints and its exit code,
// `dump` as JSON, and commands added from outside.
#include <gtest/gtest.h>

#include <sstream>

#include "harness/scenario_runner.h"
#include "platform/memory_store.h"
#include "harness/scenario_probe.h"

using namespace app;

namespace {

// Feeds short scripts to a scenario runner and checks the exit code and the exact text it prints:
// 0 for a pass, 1 for a failed line, 2 for a malformed one and 3 for a refused scene. The fixture
// keeps one session for a whole test while its run helper makes a new runner for each script, so
// the scene and the preference store left by one script are there for the next. The hash test
// builds a new session for each script instead, so that nothing carries over between the runs it
// compares.
const std::filesystem::path kContent = std::filesystem::path(CITYDRIVE_SOURCE_DIR) / "tests/fixtures/content";
const std::string kControls = std::string(CITYDRIVE_SOURCE_DIR) + "/tests/fixtures/scenes/controls.json";

struct ScriptRun {
    int code;
    std::vector<std::string> lines;
    // Returns a reference, so the text for an empty run is a static that outlives the call;
    // otherwise the reference holds as long as this ScriptRun and its lines do. Failure messages
    // can therefore print it without checking for output first.
    const std::string& last() const {
        static const std::string none = "(no output)";
        return lines.empty() ? none : lines.back();
    }
};

// Continues the search behind the inserted text, so a replacement that contains the searched word
// is not expanded again: "aa" with "a" to "ab" gives "abab" and stops. The searched word must not
// be empty, since an empty one is found at every position and the loop would not end.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
    return s;
}

struct RunnerTest : ::testing::Test {
    Session session{kContent};
    // The controls scene holds a ScenarioProbe component, and a scene with an unregistered
    // component kind is refused, so the kinds are registered before any script loads. No store is
    // set here: scripts that use preferences open one themselves.
    RunnerTest() {
        registerScenarioKinds(session.registry());
        session.world().log().setEcho(false);
        session.readContent();
    }
    ScriptRun run(const std::string& script) {
        std::ostringstream out;
        std::istringstream in(replaced(script, "CONTROLS", kControls));
        ScenarioRunner runner(session, out);
        // The runner has to finish before the output is cut into lines below. The final newline
        // adds no empty entry, so the number of lines equals the number printed.
        ScriptRun r{runner.run(in), {}};
        std::istringstream lines(out.str());
        for (std::string l; std::getline(lines, l);) r.lines.push_back(l);
        return r;
    }
};

} // namespace

TEST(ScenarioLines, SplitOnBlanksWithQuotesEscapesAndComments) {
    struct Case {
        const char* line;
        Words words;
    } cases[] = {
        {"click Buy", {"click", "Buy"}},
        {"  frames\t10   # ten frames", {"frames", "10"}},
        {"# only a comment", {}},
        {R"(expect text Label == "two\nlines and \"quotes\"")", {"expect", "text", "Label", "==", "two\nlines and \"quotes\""}},
        {R"(expect text Label == "# not a comment")", {"expect", "text", "Label", "==", "# not a comment"}},
        {R"(expect text Label == "")", {"expect", "text", "Label", "==", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitScenarioLine(c.line), c.words) << c.line;
    // An unclosed quote throws instead of returning the words found so far; inside a script the
    // same mistake ends the run with code 2 and the line's number.
    EXPECT_THROW(splitScenarioLine(R"(expect text Label == "open)"), ScenarioMalformed);
}

TEST_F(RunnerTest, EachKindOfFailureEndsTheRunWithItsCodeAndALineNamingIt) {
    struct Case {
        const char* script;
        int code;
        const char* last;
    } cases[] = {
        {"store memory\nexpect scene == Nowhere", 1,
         R"(FAILED line 2: expect scene == Nowhere: expected scene == "Nowhere", actual "")"},
        {"store memory\npref set Dinero 7\n\n# a comment\nexpect pref Dinero > 7", 1,
         "FAILED line 5: expect pref Dinero > 7: expected pref Dinero > 7, actual 7"},
        {"print scene\nclik Buy", 2,
         "malformed line 2: clik Buy: unknown command 'clik' (commands: axis, click, dump, expect, frames, key, load, move, "
         "pref, print, seconds, slider, store, toggle)"},
        {"print scene\nexpect text \"Title == x", 2, "malformed line 2: expect text \"Title == x: a quote is not closed"},
        {"frames", 2, "malformed line 1: frames: expected: frames N"},
        {"print colour Title", 2,
         "malformed line 1: print colour Title: nothing called 'colour' to read (readable: active, field, hash, log, pan, "
         "playing, position, position.x, position.y, position.z, pref, preff, scene, speed, text, timescale, volume, yaw)"},
        {"expect text Title ==", 2, "malformed line 1: expect text Title ==: expected: expect text OBJECT OP VALUE"},
        {"frames ten", 2, "malformed line 1: frames ten: the number of frames must be a whole number within 32 bits, not 'ten'"},
        {"key 7", 2, "malformed line 1: key 7: '7' is not a key: a letter, or back"},
        {"load CONTROLS\nexpect text Title < 3", 2,
         "malformed line 2: expect text Title < 3: '<' compares numbers"},
        {"load CONTROLS\nexpect field Probe/ScenarioProbe.calls == many", 2,
         "malformed line 2: expect field Probe/ScenarioProbe.calls == many: the expected value must be a number, not 'many'"},
        {"load Nowhere", 3,
         "refused line 1: load Nowhere: no scene named 'Nowhere' in the build list (a scene file needs a '/' or .json)"},
        {"load 7", 3, "refused line 1: load 7: no scene number 7: the build list has 2 scenes"},
        {"load CONTROLS\nclick Hidden", 1,
         "FAILED line 2: click Hidden: the button on 'Canvas/Hidden' is not shown (its object is inactive)"},
        {"load CONTROLS\nclick Title", 1, "FAILED line 2: click Title: 'Canvas/Title' has no Button"},
        {"load CONTROLS\nprint field Probe/ScenarioProbe.nope", 1,
         "FAILED line 2: print field Probe/ScenarioProbe.nope: ScenarioProbe declares no field 'nope'"},
        {"print pref Dinero", 1, "FAILED line 1: print pref Dinero: no preference store (use: store memory | store file PATH)"},
        {"print text Nobody", 1, "FAILED line 1: print text Nobody: no object 'Nobody' in the scene"},
    };
    for (const Case& c : cases) {
        // Without this the last but one case would find the memory store of an earlier case and
        // not fail. The scene does stay in the session, so the first case, which expects an empty
        // scene name, has to run before those that load one.
        session.setStore(nullptr); // each case starts without one
        const ScriptRun r = run(c.script);
        EXPECT_EQ(r.code, c.code) << c.script;
        EXPECT_EQ(r.last(), replaced(c.last, "CONTROLS", kControls)) << c.script;
    }
}

TEST_F(RunnerTest, AMalformedLineStopsTheScriptBeforeAnythingRuns) {
    const ScriptRun r = run("store memory\npref set Dinero 5\nprint pref Dinero\nbogus");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.lines.size(), 1u) << "nothing printed by the lines before it";
}

TEST_F(RunnerTest, ARefusedSceneExitsWithTheLoadersMessageAndKeepsTheSceneThatRan) {
    const ScriptRun r = run("load Empty\nload Fields");
    EXPECT_EQ(r.code, 3);
    const std::string file = (kContent / "scenes/fields.json").lexically_normal().generic_string();
    // The message gives the file's path and then the place inside the JSON, here the first
    // component of the first object. The path is normalized above to the form the loader prints.
    EXPECT_EQ(r.last(), "refused line 2: load Fields: " + file +
                            ": /objects/0/components/0/type: unknown component kind 'Probe'");
    EXPECT_EQ(session.world().scenes().activeName(), "Empty");
}

TEST_F(RunnerTest, LoadTakesANameABuildIndexOrAFileAndCompletesTheSwitch) {
    const ScriptRun r = run("load 1\nexpect scene == Empty\nload CONTROLS\nexpect scene == Controls\n"
                      "expect field Probe/ScenarioProbe.calls == 0\nload Empty\nexpect scene == Empty");
    EXPECT_EQ(r.code, 0) << r.last();
    // One line for each of the four expects that held; the loads print nothing. No frames are run
    // in between, so each load must have finished its switch before the next line reads the scene.
    EXPECT_EQ(r.lines.size(), 4u);
}

TEST_F(RunnerTest, PrintShowsValuesOnOneLineEach) {
    const ScriptRun r = run("store memory\npref setf Vol 0.1\nload CONTROLS\nprint preff Vol\nprint text Title\n"
                      "print active Canvas/Buy\nprint field Volume/Slider.value\nprint scene\nprint timescale");
    ASSERT_EQ(r.code, 0) << r.last();
    // The title's line break comes out as a backslash and an n inside quotes, which keeps one
    // value to one line. The 0.1 must print as it was written, although it has no exact binary
    // form.
    EXPECT_EQ(r.lines, (std::vector<std::string>{"preff Vol = 0.1", R"(text Title = "Controls\ntest")",
                                                 "active Canvas/Buy = true", "field Volume/Slider.value = 0.5",
                                                 R"(scene = "Controls")", "timescale = 1"}));
}

TEST_F(RunnerTest, DumpIsOneLineOfJsonWithTheScenesObjects) {
    const ScriptRun r = run("load CONTROLS\nmove Probe 4 5 6\nclick Buy\ndump");
    ASSERT_EQ(r.code, 0) << r.last();
    ASSERT_EQ(r.lines.size(), 1u);
    const engine::Json j = engine::Json::parse(r.lines[0]);
    EXPECT_EQ(j["scene"], "Controls");
    ASSERT_EQ(j["objects"].size(), 2u);
    const engine::Json& probe = j["objects"][0];
    EXPECT_EQ(probe["path"], "Probe");
    EXPECT_EQ(probe["position"], engine::Json::parse("[4.0, 5.0, 6.0]"));
    EXPECT_EQ(probe["components"][0]["type"], "ScenarioProbe");
    // The 5 comes from clicking Buy, whose click handler targets Probe, as the last check shows.
    // The dump follows the click with no frame between them, so the click has to take effect at
    // once.
    EXPECT_EQ(probe["components"][0]["fields"]["total"], 5);
    const engine::Json& canvas = j["objects"][1];
    EXPECT_EQ(canvas["children"][0]["text"], "Controls\ntest");
    EXPECT_EQ(canvas["children"][2]["name"], "Hidden");
    // Inactive objects are listed too, marked as such, and so keep their place among the children.
    EXPECT_EQ(canvas["children"][2]["active"], false);
    EXPECT_EQ(canvas["children"][1]["components"][1]["fields"]["onClick"][0]["target"], "Probe");
}

TEST_F(RunnerTest, CommandsAndSubjectsAddedFromOutsideRunAndAreChecked) {
    std::ostringstream out;
    ScenarioRunner runner(session, out);
    int honks = 0;
    runner.addCommand("honk", 1, 1, "honk TIMES", [&](ScenarioRunner&, const ScenarioLine& l) {
        // Word 0 is the command's own name, so the first argument is word 1. The two 1s above are
        // the fewest and most arguments allowed, which is why a bare honk is malformed below.
        honks += ScenarioRunner::toInt(l.words[1], "the times");
    });
    runner.addSubject("honks", 0, "honks", [&](ScenarioRunner&, const Words&) { return ScenarioValue::ofNumber(honks); });
    std::istringstream ok("honk 2\nhonk 3\nexpect honks == 5\nprint honks");
    EXPECT_EQ(runner.run(ok), 0) << out.str();
    // Checked before the second run because both write to the same stream. The added command
    // prints nothing itself: 2 + 3 honks give the 5 on both lines.
    EXPECT_EQ(out.str(), "ok line 3: honks == 5\nhonks = 5\n");
    std::istringstream bad("honk");
    EXPECT_EQ(runner.run(bad), 2);
}

TEST_F(RunnerTest, StoreFileKeepsValuesAcrossRuns) {
    const std::string file =
        (std::filesystem::temp_directory_path() / ("citydrive-scn-" + std::to_string(::getpid()) + ".sqlite")).string();
    EXPECT_EQ(run("store file " + file + "\npref set Dinero 42").code, 0);
    session.setStore(std::make_unique<platform::MemoryStore>()); // closes the file
    const ScriptRun again = run("store file " + file + "\nexpect pref Dinero == 42");
    EXPECT_EQ(again.code, 0) << again.last();
    // Releases the file before it and its companions are deleted. The empty suffix is the database
    // itself, and removing a name that does not exist is no error.
    session.setStore(nullptr);
    for (const char* suffix : {"", ".bak", "-wal", "-shm", ".lock"}) std::filesystem::remove(file + suffix);
}

TEST(ScenarioHash, TheSameScriptGivesTheSameHashAndAnotherDriveAnother) {
    const std::string drive = std::string(CITYDRIVE_SOURCE_DIR) + "/content/scenes/test_drive.json";
    auto hashAfter = [&](const char* axis) {
        Session session(std::filesystem::path(CITYDRIVE_SOURCE_DIR) / "content");
        session.world().log().setEcho(false);
        session.readContent();
        std::ostringstream out;
        std::istringstream in("store memory\nload " + drive + "\naxis Vertical " + axis + "\nseconds 2\nprint hash\n");
        EXPECT_EQ(ScenarioRunner(session, out).run(in), 0) << out.str();
        std::string last;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) last = line;
        return last;
    };
    const std::string first = hashAfter("1");
    // Makes sure a hash was printed; two empty results would also compare equal in the next check.
    EXPECT_TRUE(first.starts_with("hash = ")) << first;
    EXPECT_EQ(hashAfter("1"), first) << "two runs of one script";
    EXPECT_NE(hashAfter("0.5"), first) << "a different drive";
}
