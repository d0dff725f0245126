// The real program against bad input from outside: each case gets its one clear message and its
// exit code (or goes on where a fallback exists), and the saved game it finds stays as it was.
// Children run as an unprivileged user when the tests run as root, so permissions count.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/sqlite_store.h"
#include "platform/temp_folder.h"
#include "support/child_process.h"

namespace fs = std::filesystem;
using testing_support::ChildEnd;
using testing_support::ChildProcess;

namespace {

struct Setting {
    fs::path root;
    fs::path data() const { return root / "data"; }
    fs::path save() const { return data() / platform::kSaveFileName; }
    ChildProcess game; // the run under test; cases change its arguments and environment
};

ChildProcess playerRun(const fs::path& root, std::vector<std::string> extra) {
    ChildProcess c;
    c.args = {CITYDRIVE_BINARY, "--headless", "--data-dir", (root / "data").string(), "--log", (root / "run.log").string()};
    c.args.insert(c.args.end(), extra.begin(), extra.end());
    c.env = {{"XDG_STATE_HOME", (root / "state").string()}};
    c.asPlayer = true;
    return c;
}

// A save holding Dinero 777, made by the game itself.
void makeSave(const fs::path& root) {
    ChildProcess c = playerRun(root, {"--scenario", "-"});
    c.stdinText = "pref set Dinero 777\nframes 1\n";
    const ChildEnd end = c.run(root / "setup");
    ASSERT_EQ(end.exitCode, 0) << end.err;
}

void remove(std::vector<std::string>& args, const std::string& word, int valuesAfter = 0) {
    auto it = std::find(args.begin(), args.end(), word);
    if (it != args.end()) args.erase(it, it + 1 + valuesAfter);
}

// Models are read by the renderer, so this case needs a window: on a virtual display.
constexpr const char* kXvfbRun = "/usr/bin/xvfb-run";

// A copy of the content whose "Noise" scene shows a model of random bytes (fixed seed).
fs::path contentWithNoiseModel(const fs::path& root) {
    const fs::path content = root / "content";
    fs::copy(CITYDRIVE_SOURCE_DIR "/content", content, fs::copy_options::recursive);
    std::mt19937 random(1223);
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    testing_support::writeBytes(content / "models" / "noise.glb", noise);
    testing_support::writeBytes(content / "scenes" / "noise.json", R"({"name": "Noise", "objects": [
        {"name": "Main Camera", "position": [0, 4, -14], "rotation": [12, 0, 0], "components": [{"type": "Camera"}]},
        {"name": "Ruido", "position": [0, 1, 0], "components": [{"type": "MeshRenderer", "mesh": "noise"}]}]})");
    return content;
}

void writeHalfOf(const fs::path& from, const fs::path& to) {
    const std::string all = testing_support::readBytes(from);
    testing_support::writeBytes(to, all.substr(0, all.size() / 2));
}

} // namespace

TEST(BadInputEndToEnd, EachCaseGetsItsMessageAndExitCodeAndTheSaveStays) {
    struct Case {
        const char* name;
        std::function<void(Setting&)> arrange;
        int exitCode;
        const char* says; // on standard error; empty when the run goes on without a word
    } cases[] = {
        {"missing content folder",
         [](Setting& s) { s.game.args.insert(s.game.args.end(), {"--content", (s.root / "no-content").string()}); }, 3,
         "citydrive: no content folder at "},
        {"scene file cut in half",
         [](Setting& s) {
             writeHalfOf(CITYDRIVE_SOURCE_DIR "/content/scenes/test_drive.json", s.root / "half.json");
             s.game.args.insert(s.game.args.end(), {"--scene", (s.root / "half.json").string()});
         },
         3, "half.json: not valid JSON: parse error at line"},
        {"scene that is a device",
         [](Setting& s) { s.game.args.insert(s.game.args.end(), {"--scene", "/dev/zero"}); }, 3,
         "/dev/zero: is not a file (a folder, a device or a pipe)"},
        {"unreadable save folder", [](Setting& s) { ::chmod(s.data().c_str(), 0); }, 5, "citydrive: cannot create the lock file "},
        {"save file that is a folder",
         [](Setting& s) {
             fs::create_directories(s.root / "other" / platform::kSaveFileName);
             remove(s.game.args, "--data-dir", 1);
             s.game.args.insert(s.game.args.end(), {"--data-dir", (s.root / "other").string()});
         },
         5, "is a folder, not a file; move it away or choose another data folder"},
        {"read-only save file", [](Setting& s) { ::chmod(s.save().c_str(), 0444); }, 5,
         "is read-only; make it writable (chmod u+w)"},
        {"model file of random bytes: drawn as nothing, said once",
         [](Setting& s) {
             const fs::path content = contentWithNoiseModel(s.root);
             remove(s.game.args, "--headless");
             s.game.args.insert(s.game.args.begin(), {kXvfbRun, "-a", "-s", "-screen 0 640x480x24"});
             s.game.env.insert({"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}); // the GL driver's own allocations
             s.game.args.insert(s.game.args.end(), {"--content", content.string(), "--scene", (content / "scenes" / "noise.json").string()});
         },
         0, "models/noise.glb: not a glTF binary model (such a file begins with \"glTF\")"},
        {"unknown option", [](Setting& s) { s.game.args.push_back("--warp-speed"); }, 2,
         "The following argument was not expected: --warp-speed"},
        {"no display",
         [](Setting& s) {
             remove(s.game.args, "--headless");
             // SDL would fall back to its off-screen driver by itself; that counts as no display.
             s.game.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
         },
         4, "citydrive: cannot open a window: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set); run with --headless"},
        {"no audio device",
         [](Setting& s) { s.game.env.insert({{"SDL_AUDIODRIVER", "no-such-driver"}, {"AUDIODEV", "/no/such/device"}}); }, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string_view(c.name).rfind("model file", 0) == 0 && !fs::exists(kXvfbRun)) {
            std::cout << "skipped '" << c.name << "': no " << kXvfbRun << "\n";
            continue;
        }
        testing_support::TempFolder t;
        ::chmod(t.path().c_str(), 0777);
        makeSave(t.path());
        Setting s{t.path(), playerRun(t.path(), {"--frames", "5"})};
        c.arrange(s);
        const ChildEnd end = s.game.run(t / "run");
        EXPECT_EQ(end.exitCode, c.exitCode) << end.err;
        if (*c.says) {
            EXPECT_NE(end.err.find(c.says), std::string::npos) << end.err;
        }
        EXPECT_EQ(end.signal, 0);

        ::chmod(s.data().c_str(), 0755);
        ::chmod(s.save().c_str(), 0644);
        platform::SqliteStore store(s.save(), [](const std::string&) {});
        EXPECT_EQ(store.readInt("Dinero"), 777) << "the save is as it was";
    }
}

TEST(BadInputEndToEnd, ASecondGameOnTheSameSaveIsTurnedAwayAndTheFirstGoesOn) {
    testing_support::TempFolder t;
    ::chmod(t.path().c_str(), 0777);
    makeSave(t.path());
    const fs::path fifo = t / "scenario";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    ChildProcess first = playerRun(t.path(), {"--scenario", fifo.string()});
    first.start(t / "first");
    std::ofstream script(fifo); // opened once the first game holds the save and reads its scenario

    ChildProcess second = playerRun(t.path(), {"--frames", "5"});
    remove(second.args, "--log", 1);
    second.args.insert(second.args.end(), {"--log", (t / "second.log").string()});
    const ChildEnd turnedAway = second.run(t / "second");
    EXPECT_EQ(turnedAway.exitCode, 5) << turnedAway.err;
    EXPECT_NE(turnedAway.err.find("is in use by another citydrive; quit that one and start again"), std::string::npos)
        << turnedAway.err;

    script << "expect pref Dinero == 777\npref set Dinero 778\nframes 1\n";
    script.close();
    const ChildEnd firstEnd = first.wait();
    EXPECT_EQ(firstEnd.exitCode, 0) << firstEnd.out << firstEnd.err;
    platform::SqliteStore store(t / "data" / platform::kSaveFileName, [](const std::string&) {});
    EXPECT_EQ(store.readInt("Dinero"), 778);
}
