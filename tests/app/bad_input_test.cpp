// The real program against bad input from outside: each case gets its one clear message and its
// exit code (or goes on where a fallback exists), and the saved game it finds stays as it was.
// Children run as an unprivileged user when the tests run as root, so permissions count.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/sqlite_store.h"
#include "state/save_keys.h"
#include "platform/temp_folder.h"
#include "support/child_process.h"

namespace fs = std::filesystem;
using testing_support::ChildEnd;
using testing_support::ChildProcess;

namespace {

// What a case may arrange before its run: the temporary folder, the paths derived from it and the
// child process itself. data() and save() name the folder makeSave filled. A case that points the
// game at another data folder does not change them, so the final check still reads the first save.
struct Setting {
    fs::path root;
    fs::path data() const { return root / "data"; }
    fs::path save() const { return data() / platform::kSaveFileName; }
    ChildProcess game; // the run under test; cases change its arguments and environment
};

// The common start of each run: headless, with save, log and state folder under the case's root,
// so nothing of the real user's is touched. The extra options go last. The caller has to add
// --frames or --scenario, since a headless run refuses to start without one of them.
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
    // The game writes the save itself, so the file has the layout and owner a player's would have.
    // ASSERT_EQ may stand only in a function that returns void, and its failure ends this helper,
    // not the test that called it.
    ChildProcess c = playerRun(root, {"--scenario", "-"});
    c.stdinText = "pref set Dinero 777\nframes 1\n";
    const ChildEnd end = c.run(root / "setup");
    ASSERT_EQ(end.exitCode, 0) << end.err;
}

// Takes out the first `word` and the given number of values after it; a word that is not there
// changes nothing. remove(args, "--data-dir", 1) erases two entries, the option and its folder.
// The values must really follow the word, or the erased range would run past the end.
void remove(std::vector<std::string>& args, const std::string& word, int valuesAfter = 0) {
    auto it = std::find(args.begin(), args.end(), word);
    if (it != args.end()) args.erase(it, it + 1 + valuesAfter);
}

// Models are read by the renderer, so this case needs a window: on a virtual display.
constexpr const char* kXvfbRun = "/usr/bin/xvfb-run";
// Its own range of display numbers: two xvfb-run -a started at once may pick the same number, and
// the window suite's server (from 99 up) must not be the one that goes away when these end.
constexpr const char* kXvfbFirstServer = "400";

// A copy of the content whose "Noise" scene shows a model of random bytes (fixed seed).
fs::path contentWithNoiseModel(const fs::path& root) {
    // The spoiling is done on a copy, so the source tree's content stays whole for the other cases
    // and tests.
    const fs::path content = root / "content";
    fs::copy(CITYDRIVE_SOURCE_DIR "/content", content, fs::copy_options::recursive);
    // The C++ standard fixes this generator's sequence for a given seed, so each run meets the
    // same 4096 bytes and a failure can be repeated.
    std::mt19937 random(1223);
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    // The file's stem is what the scene below names as its mesh, so the two must be changed
    // together.
    testing_support::writeBytes(content / "models" / "noise.glb", noise);
    testing_support::writeBytes(content / "scenes" / "noise.json", R"({"name": "Noise", "objects": [
        {"name": "Main Camera", "position": [0, 4, -14], "rotation": [12, 0, 0], "components": [{"type": "Camera"}]},
        {"name": "Ruido", "position": [0, 1, 0], "components": [{"type": "MeshRenderer", "mesh": "noise"}]}]})");
    return content;
}

// A copy of the content whose "Huge" scene shows a texture that says it is 16000x16000 pixels (a
// PNG's signature and header, which is all a reader looks at before it decodes).
fs::path contentWithHugeTexture(const fs::path& root) {
    const fs::path content = root / "content";
    fs::copy(CITYDRIVE_SOURCE_DIR "/content", content, fs::copy_options::recursive);
    std::string png = "\x89PNG\r\n\x1a\n";
    // The length is given because the bytes hold zeros: built from the bare literal, the string
    // would end at the first zero, which here is the first byte, and come out empty.
    png += std::string("\0\0\0\x0dIHDR", 8);
    // 0x3e80 is 62 * 256 + 128 = 16000, written twice with the high byte first. The 13 bytes must
    // match the length given in the piece before, 0x0d.
    png += std::string("\0\0\x3e\x80\0\0\x3e\x80\x08\x06\0\0\0", 13); // 16000 x 16000, RGBA
    png += std::string("\0\0\0\0", 4);                                    // the header's CRC
    testing_support::writeBytes(content / "textures" / "huge.png", png);
    testing_support::writeBytes(content / "scenes" / "huge.json", R"({"name": "Huge", "objects": [
        {"name": "Main Camera", "components": [{"type": "Camera"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Cartel", "components": [{"type": "Rect", "size": [200, 200]}, {"type": "Image", "texture": "huge"}]}]}]})");
    return content;
}

// A copy of the content whose "Linked" scene shows `object`, and whose file `linked` (under the
// content) is a link to the same file moved out of the content folder.
fs::path contentWithFileLinkedOut(const fs::path& root, const std::string& linked, const std::string& object) {
    // Moves the real file out and leaves a link where it was, so its bytes are still good and only
    // its place can be the ground for refusing it. "materials/barrier.json" ends up as
    // outside-barrier.json beside the content folder.
    const fs::path content = root / "content";
    fs::copy(CITYDRIVE_SOURCE_DIR "/content", content, fs::copy_options::recursive);
    const fs::path outside = root / ("outside-" + fs::path(linked).filename().string());
    fs::rename(content / linked, outside);
    fs::create_symlink(outside, content / linked);
    // `object` is pasted in as JSON text after the camera, so it has to be one complete object
    // without a comma of its own.
    testing_support::writeBytes(content / "scenes" / "linked.json", R"({"name": "Linked", "objects": [
        {"name": "Main Camera", "position": [0, 4, -14], "rotation": [12, 0, 0], "components": [{"type": "Camera"}]}, )" +
                                                                           object + "]}");
    return content;
}

// Runs the case's game in its window on a virtual display, on `content` and its scene `scene`.
void inAWindow(Setting& s, const fs::path& content, const std::string& scene) {
    // Turns a prepared headless run into a windowed one. The wrapper and its options must come
    // before the game's binary, which is the first argument so far, while the game's own options
    // go to the end. Call it once in a case: a second call would put a second wrapper in front.
    remove(s.game.args, "--headless");
    s.game.args.insert(s.game.args.begin(), {kXvfbRun, "-a", "-n", kXvfbFirstServer, "-s", "-screen 0 640x480x24"});
    // Takes effect only in a build with the address sanitizer: leak reports are turned off, while
    // other memory errors still abort the run.
    s.game.env.insert({"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}); // the GL driver's own allocations
    s.game.args.insert(s.game.args.end(), {"--content", content.string(), "--scene", (content / "scenes" / scene).string()});
}

// A file of `bytes` that takes no room on the disk.
void sparse(const fs::path& file, std::uintmax_t bytes) {
    // The stream is a temporary, so the byte is written and the file closed before it is resized.
    // The rest is a hole that reads as zeros. A reader that went by content would find an opening
    // brace and then up to gigabytes to go through; one that asks for the size first can refuse at
    // once.
    std::ofstream(file).put('{');
    fs::resize_file(file, bytes);
}

// A copy of the content whose third city track is cut off halfway through.
fs::path contentWithCutTrack(const fs::path& root) {
    const fs::path content = root / "content";
    fs::copy(CITYDRIVE_SOURCE_DIR "/content", content, fs::copy_options::recursive);
    // Half of the bytes are kept, so the file still begins as the real track does and the damage
    // shows only further in.
    const std::string track = testing_support::readBytes(content / "audio" / "music_city_3.ogg");
    testing_support::writeBytes(content / "audio" / "music_city_3.ogg", track.substr(0, track.size() / 2));
    return content;
}

// A copy of the content whose "Barrier" scene shows a barrier, whose material has a texture; the
// texture is then changed by `spoil`.
fs::path contentWithSpoiltTexture(const fs::path& root, const std::function<void(const fs::path& texture)>& spoil) {
    // `spoil` gets the path of the texture in the copy and may replace it by anything; pipeInstead
    // has the right signature and is passed as it is. The scene is written afterwards and reaches
    // the texture through the material "barrier" on a box.
    const fs::path content = root / "content";
    fs::copy(CITYDRIVE_SOURCE_DIR "/content", content, fs::copy_options::recursive);
    spoil(content / "textures" / "barrier_stripes.png");
    testing_support::writeBytes(content / "scenes" / "barrier.json", R"({"name": "Barrier", "objects": [
        {"name": "Main Camera", "position": [0, 4, -14], "rotation": [12, 0, 0], "components": [{"type": "Camera"}]},
        {"name": "Barrera", "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["barrier"]}]}]})");
    return content;
}

// A named pipe in place of `file`: a game that opened it to read would wait for a writer for ever.
void pipeInstead(const fs::path& file) {
    // Errors of these two steps are let go: the folder may be there already and the file may not.
    // What counts is mkfifo, which fails if anything still has the name, so a removal that did not
    // work is caught there.
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    fs::remove(file, ec);
    ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0) << file;
    ::chmod(file.c_str(), 0666); // the player's run may open it too
}

// The player's own settings file `name` in the config folder the case's game reads.
fs::path playerConfig(Setting& s, const std::string& name) {
    // Only the folders are made here; the returned path is for the case to fill, with a pipe, a
    // huge file or plain text. The folders are opened to all because the game may run as another
    // user than the test.
    s.game.env["XDG_CONFIG_HOME"] = (s.root / "config").string();
    fs::create_directories(s.root / "config" / "citydrive");
    ::chmod((s.root / "config").c_str(), 0777);
    ::chmod((s.root / "config" / "citydrive").c_str(), 0777);
    return s.root / "config" / "citydrive" / name;
}

// The case's game keeps its save in another data folder, whose save file is `make`'s.
fs::path otherSave(Setting& s) {
    // The save made for the case stays in root/data, out of the way of what is put here, so the
    // check for 777 coins still has a plain file to read. The returned path does not exist yet:
    // the caller creates whatever should stand in the save's place.
    fs::create_directories(s.root / "other");
    ::chmod((s.root / "other").c_str(), 0777);
    remove(s.game.args, "--data-dir", 1);
    s.game.args.insert(s.game.args.end(), {"--data-dir", (s.root / "other").string()});
    return s.root / "other" / platform::kSaveFileName;
}

// What a case put in the save folders stays: no pipe or device is renamed aside as a damaged
// save, none is replaced. They are removed afterwards, for the check of the save.
void leftAsTheyWere(const Setting& s) {
    std::error_code ec;
    // With an error code the question is answered false, without an exception, in the many cases
    // that never made the "other" folder.
    EXPECT_FALSE(fs::is_regular_file(s.root / "other" / platform::kSaveFileName, ec)) << "a new save took the place of what was there";
    // A folder that is absent or cannot be opened gives an empty range through the error code, so
    // this holds for the cases without a second folder and for the one whose data folder has no
    // permissions left.
    for (const fs::path& folder : {s.data(), s.root / "other"}) {
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << "kept aside: " << entry.path();
            // The check of the save opens a store on root/data afterwards; a pipe left as its
            // write-ahead log or lock file would be in its way.
            if (entry.is_fifo() || entry.is_character_file()) fs::remove(entry.path());
        }
    }
}

// The size is halved as a whole number, so 101 bytes leave 50. The source is read completely
// before the target is written.
void writeHalfOf(const fs::path& from, const fs::path& to) {
    const std::string all = testing_support::readBytes(from);
    testing_support::writeBytes(to, all.substr(0, all.size() / 2));
}

} // namespace

// Each row changes one thing in an otherwise good run and gives the exit code and message that
// should follow. The codes seen here are 0 for a run that goes on, 2 for bad options, 3 for
// content that cannot be loaded, 4 for no display and 5 for a save that cannot be used. Each row
// starts from a new folder and a new save, so the rows do not depend on their order.
TEST(BadInputEndToEnd, EachCaseGetsItsMessageAndExitCodeAndTheSaveStays) {
    struct Case {
        const char* name;
        std::function<void(Setting&)> arrange;
        int exitCode;
        const char* says; // on standard error; empty when the run goes on without a word
        // Words that would show a raw library text or a needless notice getting through. Rows that
        // leave it out get nullptr, and the check is passed over.
        const char* neverSays = nullptr;
    } cases[] = {
        {"missing content folder",
         [](Setting& s) { s.game.args.insert(s.game.args.end(), {"--content", (s.root / "no-content").string()}); }, 3,
         "citydrive: no content folder at "},
        {"scene file cut in half",
         [](Setting& s) {
             // The cut file lies outside the content folder and is passed by path, so the content
             // the run uses stays whole.
             writeHalfOf(CITYDRIVE_SOURCE_DIR "/content/scenes/test_drive.json", s.root / "half.json");
             s.game.args.insert(s.game.args.end(), {"--scene", (s.root / "half.json").string()});
         },
         3, "half.json: not valid JSON: parse error at line"},
        {"scene that is a device",
         [](Setting& s) { s.game.args.insert(s.game.args.end(), {"--scene", "/dev/zero"}); }, 3,
         "/dev/zero: is a device, not a plain file"},
        {"scene that is a named pipe",
         [](Setting& s) {
             // Opening a pipe to read blocks until someone opens it to write, and nobody does
             // here. A run that did not look at the file's kind first would hang until the time
             // limit kills it.
             pipeInstead(s.root / "pipe.json");
             s.game.args.insert(s.game.args.end(), {"--scene", (s.root / "pipe.json").string()});
         },
         3, "pipe.json: is a named pipe, not a plain file"},
        {"save file that is a named pipe: left as it is",
         [](Setting& s) { pipeInstead(otherSave(s)); }, 5,
         "save.sqlite is a named pipe, not a plain file; the game keeps its save only in a plain file; it was left untouched"},
        {"save file that is a device: left as it is",
         [](Setting& s) {
             const fs::path save = otherSave(s);
             // Without root the case falls back to a pipe and still passes: its expected text
             // begins at "not a plain file", after the word for the kind, so it fits a device and
             // a pipe alike.
             if (::geteuid() != 0) return pipeInstead(save); // making a device node needs root
             ASSERT_EQ(::mknod(save.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0); // the same device as /dev/null
         },
         5, "not a plain file; the game keeps its save only in a plain file; it was left untouched"},
        {"save file's write-ahead log that is a named pipe",
         [](Setting& s) { pipeInstead(s.save().string() + "-wal"); }, 5,
         "save.sqlite-wal is a named pipe, not a plain file"},
        {"save file's lock file that is a named pipe",
         [](Setting& s) { pipeInstead(platform::SqliteStore::lockPath(s.save())); }, 5,
         "save.sqlite.lock is a named pipe, not a plain file; remove it"},
        {"--frames -1", [](Setting& s) { s.game.args.insert(s.game.args.end(), {"--frames", "-1"}); }, 2,
         "--frames: expected a whole number of frames, 0 or more, got '-1'", "179769"},
        {"--frames=abc", [](Setting& s) { s.game.args.push_back("--frames=abc"); }, 2,
         "--frames: expected a whole number of frames, 0 or more, got 'abc'", "not in range"},
        {"coins kept as a whole real number (another program wrote 777.0): read as 777",
         [](Setting& s) {
             {
                 // The value is changed behind the game's back, straight in the table. The flag
                 // opens an existing file only, so a save that makeSave failed to create is not
                 // replaced by a new empty database.
                 platform::SqliteDb db(s.save(), SQLITE_OPEN_READWRITE);
                 db.exec("UPDATE prefs SET value = 777.0 WHERE key = 'Dinero'");
             }
             // --frames has to go before --scenario is added, because the program refuses the two
             // together with exit code 2.
             remove(s.game.args, "--frames", 1);
             s.game.args.insert(s.game.args.end(), {"--scenario", "-"});
             // The comparison is made inside the game, on the value it read; the exit code 0
             // carries the answer back here.
             s.game.stdinText = "expect pref Dinero == 777\nframes 1\n";
         },
         0, "", "kept as"},
        {"unreadable save folder", [](Setting& s) { ::chmod(s.data().c_str(), 0); }, 5, "citydrive: cannot create the lock file "},
        {"save file that is a folder",
         [](Setting& s) {
             // Makes the "other" folder and, inside it, a folder with the save file's own name,
             // both in one call.
             fs::create_directories(s.root / "other" / platform::kSaveFileName);
             remove(s.game.args, "--data-dir", 1);
             s.game.args.insert(s.game.args.end(), {"--data-dir", (s.root / "other").string()});
         },
         5, "is a folder, not a file; move it away or choose another data folder"},
        {"read-only save file", [](Setting& s) { ::chmod(s.save().c_str(), 0444); }, 5,
         "is read-only; make it writable (chmod u+w)"},
        {"player's window settings a named pipe: a 1280x720 window, said once",
         [](Setting& s) {
             // The pipe must exist before the run, but the order of these two calls is free: one
             // sets the environment and the other the arguments.
             pipeInstead(playerConfig(s, "window.json"));
             inAWindow(s, CITYDRIVE_SOURCE_DIR "/content", "test_drive.json");
         },
         0, "window.json: is a named pipe, not a plain file; using a 1280x720 window"},
        {"player's window settings of 2 GB (sparse): a 1280x720 window, said once",
         [](Setting& s) {
             // 2ull << 30 is 2147483648, the number the message quotes. The suffix matters: in a
             // 32-bit int the shift would overflow. The budget quoted beside it, 1048576, is 1 <<
             // 20, so the file is 2048 times too large.
             sparse(playerConfig(s, "window.json"), 2ull << 30);
             inAWindow(s, CITYDRIVE_SOURCE_DIR "/content", "test_drive.json");
         },
         0, "window.json: is 2147483648 bytes, over the budget of 1048576 bytes for such a file; using a 1280x720 window"},
        {"player's window settings with a size that is text: said in the game's words",
         [](Setting& s) {
             // The file is valid JSON and only the type of one value is wrong. The last column
             // makes sure that the JSON library's own exception text does not reach the player.
             testing_support::writeBytes(playerConfig(s, "window.json"), R"({"width": "wide", "height": 720})");
             inAWindow(s, CITYDRIVE_SOURCE_DIR "/content", "test_drive.json");
         },
         0, "window.json: width: expected a whole number of pixels from 160 to 16384; using a 1280x720 window", "json.exception"},
        {"player's input settings a named pipe: the content's keys, said once",
         [](Setting& s) {
             pipeInstead(playerConfig(s, "input.json"));
             inAWindow(s, CITYDRIVE_SOURCE_DIR "/content", "test_drive.json");
         },
         0, "input.json: is a named pipe, not a plain file; using the keys without it"},
        {"player's input settings with a misspelt key: the rest applies, said once with the nearest name",
         [](Setting& s) {
             testing_support::writeBytes(playerConfig(s, "input.json"), "{\"pause\": [\"q\"],\n \"press\": [\"retrun\"]}");
             inAWindow(s, CITYDRIVE_SOURCE_DIR "/content", "test_drive.json");
         },
         0, "input.json: line 2: press: there is no key called \"retrun\" (did you mean \"return\"?); the rest of the file applies"},
        {"input settings of the content a named pipe: the built-in keys, said once",
         [](Setting& s) {
             // Here the content's own settings are spoilt, not the player's, so a whole copy is
             // needed. The player's config folder is not set up by this case.
             const fs::path content = s.root / "content";
             fs::copy(CITYDRIVE_SOURCE_DIR "/content", content, fs::copy_options::recursive);
             pipeInstead(content / "config" / "input.json");
             inAWindow(s, content, "test_drive.json");
         },
         0, "config/input.json: is a named pipe, not a plain file; using the keys without it"},
        {"texture of a material a named pipe: drawn without it, said once",
         [](Setting& s) { inAWindow(s, contentWithSpoiltTexture(s.root, pipeInstead), "barrier.json"); },
         0, "textures/barrier_stripes.png: is a named pipe, not a plain file; drawn without it"},
        {"texture of a material cut off halfway: drawn without it, said once",
         [](Setting& s) {
             // The good half is read from the source tree, not from the copy it overwrites. The
             // result keeps the picture's beginning, so the failure comes from decoding and not
             // from an unknown kind of file.
             const auto cut = [](const fs::path& texture) { writeHalfOf(CITYDRIVE_SOURCE_DIR "/content/textures/barrier_stripes.png", texture); };
             inAWindow(s, contentWithSpoiltTexture(s.root, cut), "barrier.json");
         },
         0, "textures/barrier_stripes.png: cannot be decoded as a picture (the decoder says"},
        {"model file of random bytes: drawn as nothing, said once",
         [](Setting& s) { inAWindow(s, contentWithNoiseModel(s.root), "noise.json"); },
         0, "models/noise.glb: not a glTF binary model (such a file begins with \"glTF\")"},
        {"texture of 16000x16000 pixels: drawn without it, said once",
         [](Setting& s) { inAWindow(s, contentWithHugeTexture(s.root), "huge.json"); },
         0, "textures/huge.png: 16000x16000 pixels, over the budget of 8192 a side; drawn without it"},
        {"model file of 2 GB (sparse): drawn as nothing, said once",
         [](Setting& s) {
             // Uses the noise scene again for its reference to the model, then writes over the
             // model. The message about size shows that the length is looked at before the bytes:
             // 2147483648 is 32 times the 67108864 allowed.
             const fs::path content = contentWithNoiseModel(s.root);
             sparse(content / "models" / "noise.glb", 2ull << 30);
             inAWindow(s, content, "noise.json");
         },
         0, "models/noise.glb: is 2147483648 bytes, over the budget of 67108864 bytes for such a file"},
        {"input settings of 2 GB (sparse): the built-in keys, said once",
         [](Setting& s) {
             const fs::path content = s.root / "content";
             fs::copy(CITYDRIVE_SOURCE_DIR "/content", content, fs::copy_options::recursive);
             sparse(content / "config" / "input.json", 2ull << 30);
             inAWindow(s, content, "test_drive.json");
         },
         0, "config/input.json: is 2147483648 bytes, over the budget of 1048576 bytes for such a file; using the keys without it"},
        {"material file of 2 GB (sparse): left out, said once",
         [](Setting& s) {
             const fs::path content = s.root / "content";
             fs::copy(CITYDRIVE_SOURCE_DIR "/content", content, fs::copy_options::recursive);
             // One material is spoilt and the scene that is played is the ordinary one, so exit
             // code 0 shows that the rest of the content still loads around the gap.
             sparse(content / "materials" / "barrier.json", 2ull << 30);
             inAWindow(s, content, "test_drive.json");
         },
         0, "materials/barrier.json: is 2147483648 bytes, over the budget of 1048576 bytes for such a file"},
        {"material file linked out of the content: left out, said once",
         [](Setting& s) { inAWindow(s, contentWithFileLinkedOut(s.root, "materials/barrier.json", R"({"name": "Nada"})"), "linked.json"); },
         0, "materials/barrier.json: leads outside the content folder"},
        {"input settings linked out of the content: the built-in keys, said once",
         [](Setting& s) {
             // The scene needs nothing but a bare object here, since no object in a scene refers
             // to the input settings.
             inAWindow(s, contentWithFileLinkedOut(s.root, "config/input.json", R"({"name": "Nada"})"), "linked.json");
         },
         0, "config/input.json: leads outside the content folder"},
        // A scene's own models and textures are refused at load (the hostile content below); these
        // are reached only by the renderer: a material's texture, a model's far version.
        {"texture of a material, linked out of the content: drawn without it, said once",
         [](Setting& s) {
             // The box is there to pull the chain along: mesh, material, then the texture that is
             // now a link. Without an object using the material, the texture might never be asked
             // for.
             inAWindow(s, contentWithFileLinkedOut(s.root, "textures/barrier_stripes.png",
                                                   R"({"name": "Barrera", "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["barrier"]}]})"),
                       "linked.json");
         },
         0, "textures/barrier_stripes.png: leads outside the content folder"},
        {"model file of a far version, linked out of the content: drawn as nothing, said once",
         [](Setting& s) {
             // The scene names only the near model, lamp_post, whose own file is untouched; the
             // linked file is its far version.
             inAWindow(s, contentWithFileLinkedOut(s.root, "models/lamp_post_far.glb",
                                                   R"({"name": "Farola", "components": [{"type": "MeshRenderer", "mesh": "lamp_post"}]})"),
                       "linked.json");
         },
         0, "models/lamp_post_far.glb: leads outside the content folder"},
        {"the car's arrow left out of the city: plays on, said at load",
         [](Setting& s) {
             const fs::path content = s.root / "content";
             fs::copy(CITYDRIVE_SOURCE_DIR "/content", content, fs::copy_options::recursive);
             const fs::path city = content / "scenes" / "city.json";
             std::string text = testing_support::readBytes(city);
             const std::string arrow = R"("type": "ObjectiveArrow", "arrow": {"ref": "Flecha"}, )";
             // Takes out the reference and leaves the component. If city.json no longer holds this
             // exact text, find gives npos and replace throws std::out_of_range, so the row fails
             // instead of passing with nothing changed.
             text.replace(text.find(arrow), arrow.size(), R"("type": "ObjectiveArrow", )");
             testing_support::writeBytes(city, text);
             s.game.args.insert(s.game.args.end(), {"--content", content.string(), "--scene", city.string()});
         },
         0, "ObjectiveArrow.arrow on 'Coche1' is left empty; it is meant to hold the arrow over the car that points at the "
            "running mission's objective"},
        {"music track cut off: it counts as playing for no time, said once",
         [](Setting& s) {
             // The scene is given by its name, not by a path, so it is looked up in the copied
             // content, where the cut track lies.
             s.game.args.insert(s.game.args.end(), {"--content", contentWithCutTrack(s.root).string(), "--scene", "Ciudad"});
         },
         0, "audio/music_city_3.ogg: it is cut off: its last page, at byte "},
        {"unknown option", [](Setting& s) { s.game.args.push_back("--warp-speed"); }, 2,
         "The following argument was not expected: --warp-speed"},
        {"no display",
         [](Setting& s) {
             // Run without the virtual display on purpose, so this row needs no xvfb-run and its
             // name must not begin like those of the windowed rows.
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
        const std::string_view name = c.name;
        // Which rows need a display is told from the beginning of their names. A new row that
        // calls inAWindow has to begin with one of these words, or it will fail instead of being
        // passed over on a machine without xvfb-run.
        const bool needsWindow = name.starts_with("model file") || name.starts_with("texture") || name.starts_with("input settings") ||
                                 name.starts_with("material file") || name.starts_with("player's");
        if (needsWindow && !fs::exists(kXvfbRun)) {
            // Printed and passed over, because GTEST_SKIP would leave the whole test and drop the
            // rows still to come.
            std::cout << "skipped '" << c.name << "': no " << kXvfbRun << "\n";
            continue;
        }
        testing_support::TempFolder t;
        ::chmod(t.path().c_str(), 0777);
        // Has to come before arrange: several rows change the save, its permissions or the files
        // beside it, and they need it to exist.
        makeSave(t.path());
        // Five frames are the default run. Rows that play a scenario take the option out again,
        // and rows with a bad --frames add a second one behind it.
        Setting s{t.path(), playerRun(t.path(), {"--frames", "5"})};
        s.game.timeoutSeconds = 60; // a game waiting on a pipe is killed, and the case fails
        c.arrange(s);
        const ChildEnd end = s.game.run(t / "run");
        EXPECT_EQ(end.exitCode, c.exitCode) << end.err;
        // An empty text means that only the exit code is checked, and the words that must not be
        // said if the row has some.
        if (*c.says) {
            EXPECT_NE(end.err.find(c.says), std::string::npos) << end.err;
            // The first and the last place of the text are the same only when it occurs once. A
            // warning repeated on each of the five frames would be caught here.
            EXPECT_EQ(end.err.find(c.says), end.err.rfind(c.says)) << "said more than once: " << end.err;
        }
        if (c.neverSays) {
            EXPECT_EQ(end.err.find(c.neverSays), std::string::npos) << end.err;
        }
        // Kept apart from the exit code: a run killed by a crash or by the time limit is not a
        // refusal.
        EXPECT_EQ(end.signal, 0);
        // Must run before the store below is opened, since it also clears away the pipes and
        // devices from the save folders.
        leftAsTheyWere(s);

        ::chmod(s.data().c_str(), 0755);
        ::chmod(s.save().c_str(), 0644);
        // Opened only after the permissions have been put back, because some rows took them from
        // the folder or from the file. It reads 777 in the row that stored 777.0 as well.
        platform::SqliteStore store(s.save(), [](const std::string&) {}, std::string(), &state::isIntegerKey);
        EXPECT_EQ(store.readInt("Dinero"), 777) << "the save is as it was";
    }
}

TEST(BadInputEndToEnd, ASecondGameOnTheSameSaveIsTurnedAwayAndTheFirstGoesOn) {
    testing_support::TempFolder t;
    ::chmod(t.path().c_str(), 0777);
    makeSave(t.path());
    const fs::path fifo = t / "scenario";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    // The pipe works as a gate: the first game waits for lines from it, so the test decides how
    // long that game keeps the save.
    ChildProcess first = playerRun(t.path(), {"--scenario", fifo.string()});
    first.start(t / "first");
    // Opening a pipe to write blocks until a reader has it open. That makes this line the meeting
    // point: beyond it the first game is known to have got as far as its scenario, with no
    // sleeping or polling.
    std::ofstream script(fifo); // opened once the first game holds the save and reads its scenario

    ChildProcess second = playerRun(t.path(), {"--frames", "5"});
    // Given a log of its own, so the second game does not write into the first one's run.log.
    remove(second.args, "--log", 1);
    second.args.insert(second.args.end(), {"--log", (t / "second.log").string()});
    const ChildEnd turnedAway = second.run(t / "second");
    EXPECT_EQ(turnedAway.exitCode, 5) << turnedAway.err;
    EXPECT_NE(turnedAway.err.find("is in use by another citydrive; quit that one and start again"), std::string::npos)
        << turnedAway.err;

    // Sent only after the second game was turned away: the first still sees 777 and can still
    // write.
    script << "expect pref Dinero == 777\npref set Dinero 778\nframes 1\n";
    // Closing the pipe gives the first game the end of its script; wait() below counts on that
    // end.
    script.close();
    const ChildEnd firstEnd = first.wait();
    EXPECT_EQ(firstEnd.exitCode, 0) << firstEnd.out << firstEnd.err;
    // The store is opened once the first game has ended and let go of the save. 778 shows that its
    // write reached the disk.
    platform::SqliteStore store(t / "data" / platform::kSaveFileName, [](const std::string&) {});
    EXPECT_EQ(store.readInt("Dinero"), 778);
}

namespace {

// Changes the first `from` in a file of the content copy to `to`; false when it is not there.
bool edit(const fs::path& file, const std::string& from, const std::string& to) {
    // Works on the file's text, not on its JSON, so spaces and line breaks in `from` must match
    // the file exactly. When nothing is found the file is left alone, and the test turns the false
    // into a failure, so a row cannot pass on content that was never changed.
    std::string text = testing_support::readBytes(file);
    const auto at = text.find(from);
    if (at == std::string::npos) return false;
    text.replace(at, from.size(), to);
    testing_support::writeBytes(file, text);
    return true;
}

// Built in loops, so a depth of 100000 costs no recursion here. nested("[", "", "]", 3) gives
// "[[[]]]".
std::string nested(const std::string& open, const std::string& inner, const std::string& close, int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// A marker to look for in the error output. Each row is checked for it, though only the linked
// files hold it.
constexpr const char* kSecret = "SECRET-BYTES-OF-AN-OUTSIDE-FILE";

// The content's file `inside` replaced by a link to a file beside the content (named `outside`)
// that holds `bytes`, which no message may quote.
bool linkedOutside(const fs::path& content, const fs::path& root, const std::string& inside, const std::string& outside,
                   const std::string& bytes) {
    // Unlike contentWithFileLinkedOut, the file outside holds bytes chosen by the test. The old
    // file must go first, because a link cannot be made where a name is taken. The result is true
    // in any event, so that a row can return it as its own.
    testing_support::writeBytes(root / outside, bytes);
    fs::remove(content / inside);
    fs::create_symlink(root / outside, content / inside);
    return true;
}

} // namespace

// Content a hostile author could ship: every case is refused at load with the file, the JSON path
// or the budget and exit 3, quickly and without a crash; nothing outside the content folder is
// read or quoted; the save stays as it was.
TEST(BadInputEndToEnd, HostileContentIsRefusedNamingTheFileThePlaceAndTheRange) {
    // Works like the table of the first test, with two differences: arrange gets a fresh copy of
    // the content and says whether it changed something, and each row has to end with exit code 3.
    struct Case {
        const char* name;
        std::function<bool(const fs::path& content, const fs::path& root)> arrange; // false: the edit found nothing
        // With nullptr no --scene is passed, for rows that spoil a file read without naming a
        // scene, such as the build list or the ads configuration.
        const char* scene;                                                         // under content/scenes
        const char* says;
    } cases[] = {
        {"negative garage price",
         [](const fs::path& c, const fs::path&) { return edit(c / "scenes/garage.json", "\"arg\": 300", "\"arg\": -1000000"); },
         "garage.json", "Mejorando.MejoraDeVelocidad takes a sum of coins: expected a number >= 0, got -1000000"},
        {"negative mission reward",
         [](const fs::path& c, const fs::path&) { return edit(c / "scenes/city.json", "\"recompensa\": 150", "\"recompensa\": -150"); },
         "city.json", "ConseguirMonedas.recompensa: expected a number >= 0, got -150"},
        {"negative mass",
         [](const fs::path& c, const fs::path&) { return edit(c / "prefabs/car.json", "\"mass\": 1200", "\"mass\": -1200"); },
         "test_drive.json", "prefabs/car.json: /components/0/mass: RigidBody.mass: expected a number from 0.01 to 1000000, got -1200"},
        // Inside the old range, yet the car's pose stopped being a number within seconds.
        {"a mass too small for the physics",
         [](const fs::path& c, const fs::path&) { return edit(c / "prefabs/car.json", "\"mass\": 1200", "\"mass\": 1e-38"); },
         "test_drive.json", "RigidBody.mass: expected a number from 0.01 to 1000000, got 1e-38"},
        {"a mass too large for the physics",
         [](const fs::path& c, const fs::path&) { return edit(c / "prefabs/car.json", "\"mass\": 1200", "\"mass\": 3e38"); },
         "test_drive.json", "RigidBody.mass: expected a number from 0.01 to 1000000, got 3e+38"},
        {"a wheel of 100 m",
         [](const fs::path& c, const fs::path&) { return edit(c / "prefabs/car.json", "\"radius\": 0.35", "\"radius\": 100"); },
         "test_drive.json", "PhysicsWheel.radius: expected a number from 0.01 to 10, got 100"},
        {"a collider of 1,000 km",
         [](const fs::path& c, const fs::path&) {
             // The text reaches over a line break into the first number of the list, so that only
             // this size is hit. The message quotes the number as it was read: 1e6 comes back as
             // 1000000.0, while the whole number -600 in a later row comes back as -600.
             return edit(c / "scenes/test_drive.json", "\"size\": [\n            600", "\"size\": [\n            1e6");
         },
         "test_drive.json", "test_drive.json: /objects/1/components/0/size/0: BoxCollider.size: expected a number from 0 to 10000, got 1000000.0"},
        {"a scale of a million",
         [](const fs::path& c, const fs::path&) { return edit(c / "scenes/test_drive.json", "\"scale\": [\n        1,", "\"scale\": [\n        1e6,"); },
         "test_drive.json", "test_drive.json: /objects/1/scale/0: expected a scale from 0.0001 to 100000 (or the same below 0), got 1000000.0"},
        {"a position 10,000 km away",
         [](const fs::path& c, const fs::path&) {
             // 1e7 fits a float with ease and is refused for the range, which ends at 1000000. The
             // later row with 1e39 is above the largest float, about 3.4e38, and gets the other
             // message, that the number is not finite.
             return edit(c / "scenes/test_drive.json", "\"position\": [\n        0,", "\"position\": [\n        1e7,");
         },
         "test_drive.json", "test_drive.json: /objects/1/position/0: expected a number from -1000000 to 1000000, got 10000000.0"},
        {"a negative countdown",
         [](const fs::path& c, const fs::path&) { return edit(c / "scenes/city.json", "\"cuentatras\": 70.0", "\"cuentatras\": -70.0"); },
         "city.json", "Mision.cuentatras: expected a number >= 0, got -70.0"},
        {"a reference whose name holds a NUL",
         [](const fs::path& c, const fs::path&) {
             return edit(c / "scenes/test_drive.json", "\"ref\": \"Velocidad\"", "\"ref\": \"Velo\\u0000cidad\"");
         },
         "test_drive.json", "no object 'Velo\\x00cidad' in this scene"},
        {"a prefab that is a named pipe",
         [](const fs::path& c, const fs::path&) { pipeInstead(c / "prefabs/car.json"); return true; },
         "test_drive.json", "prefabs/car.json: is a named pipe, not a plain file"},
        {"the build list a named pipe",
         [](const fs::path& c, const fs::path&) { pipeInstead(c / "scenes/build.json"); return true; },
         nullptr, "build.json: is a named pipe, not a plain file"},
        {"the ads configuration a named pipe",
         [](const fs::path& c, const fs::path&) { pipeInstead(c / "config/ads.json"); return true; },
         nullptr, "ads.json: is a named pipe, not a plain file"},
        {"negative collider size",
         [](const fs::path& c, const fs::path&) {
             // The same place as in the row of 1,000 km, this time below the range instead of
             // above it.
             return edit(c / "scenes/test_drive.json", "\"size\": [\n            600", "\"size\": [\n            -600");
         },
         "test_drive.json", "test_drive.json: /objects/1/components/0/size/0: BoxCollider.size: expected a number from 0 to 10000, got -600"},
        {"zero scale",
         [](const fs::path& c, const fs::path&) { return edit(c / "scenes/test_drive.json", "\"scale\": [\n        1,", "\"scale\": [\n        0,"); },
         "test_drive.json", "test_drive.json: /objects/1/scale/0: a scale of 0 flattens the object to nothing"},
        {"position too large for a float",
         [](const fs::path& c, const fs::path&) {
             return edit(c / "scenes/test_drive.json", "\"position\": [\n        0,", "\"position\": [\n        1e39,");
         },
         "test_drive.json", "test_drive.json: /objects/1/position/0: expected a finite number, got 1e+39"},
        {"wallet without its bonus button",
         [](const fs::path& c, const fs::path&) {
             // The comma in front is taken out with the field, so the file stays valid JSON and
             // the refusal is about the reference, not the syntax.
             return edit(c / "scenes/test_wallet.json", ", \"botonBonificado\": {\"ref\": \"BotonBonificado\"}", "");
         },
         "test_wallet.json", "DineroActual.botonBonificado: needs a reference ({\"ref\": \"Name\"}): the button that offers the rewarded video"},
        {"camera views without the view from inside the car (the view button stuck there for good)",
         [](const fs::path& c, const fs::path&) {
             // Here the comma behind goes with the field, for the same reason.
             return edit(c / "scenes/city.json", R"("type": "VistasCamara", "Dentro": {"ref": "Coche1/Dentro"}, )",
                         R"("type": "VistasCamara", )");
         },
         "city.json", "VistasCamara.Dentro: needs a reference ({\"ref\": \"Name\"}): the point inside the car the driver's view is taken from"},
        {"the garage's level bars an empty list (its tick failed again and again)",
         [](const fs::path& c, const fs::path&) {
             // The field stays but its list is emptied, and the answer is the same as for a field
             // left out: a reference is needed. The raw string copies the file's layout, so a new
             // indentation of garage.json makes the edit find nothing and the row fail.
             return edit(c / "scenes/garage.json", R"("slider": [
      {
       "ref": "Canvas/SliderVelocidad"
      },
      {
       "ref": "Canvas/SliderAceleracion"
      },
      {
       "ref": "Canvas/SliderFreno"
      }
     ])", R"("slider": [])");
         },
         "garage.json", "Mejorando.slider: needs a reference ({\"ref\": \"Name\"}): the three level bars: speed, acceleration, brake"},
        {"10,000 nested children",
         [](const fs::path& c, const fs::path&) {
             // Each child opens an object and a list, so 10000 children give some 20000 levels of
             // JSON. Only the first steps of the path are expected, since the rest depends on
             // where the reader stops.
             testing_support::writeBytes(c / "scenes/deep.json", "{\"name\": \"Deep\", \"objects\": [" +
                 nested("{\"name\": \"C\", \"children\": [", "{\"name\": \"C\"}", "]}", 10000) + "]}");
             return true;
         },
         "deep.json", "deep.json: /objects/0/children/0/children/0/"},
        {"a text of 100,000 nested lists",
         [](const fs::path& c, const fs::path&) {
             // The nesting sits in a field that should be plain text, so the limit has to hold for
             // values too, not just for children.
             testing_support::writeBytes(c / "scenes/deep.json", "{\"name\": \"Deep\", \"objects\": [{\"name\": \"A\", \"components\": "
                 "[{\"type\": \"TextLabel\", \"text\": " + nested("[", "", "]", 100000) + "}]}]}");
             return true;
         },
         "deep.json", ": nested deeper than 64 levels of arrays and objects"},
        {"prefab bomb: 16 files, each placing the next ten times",
         [](const fs::path& c, const fs::path&) {
             // The files are small, but the number of objects grows tenfold with each: one bomb0,
             // ten of bomb1, up to 10^15 of bomb15. Only counting objects while placing them can
             // stop this; a check of file sizes or of JSON depth would let it through. The last
             // file has no children, since there is no bomb16.
             for (int i = 0; i < 16; ++i) {
                 std::string children;
                 for (int k = 0; k < 10 && i < 15; ++k) children += std::string(k ? ", " : "") + "{\"prefab\": \"bomb" + std::to_string(i + 1) + "\"}";
                 testing_support::writeBytes(c / "prefabs" / ("bomb" + std::to_string(i) + ".json"),
                                             "{\"name\": \"B\", \"children\": [" + children + "]}");
             }
             testing_support::writeBytes(c / "scenes/bomb.json", R"({"name": "Bomb", "objects": [{"prefab": "bomb0"}]})");
             return true;
         },
         "bomb.json", "objects once its prefabs are placed (the budget for a scene)"},
        {"2 GB scene", [](const fs::path& c, const fs::path&) { sparse(c / "scenes/huge.json", 2ull << 30); return true; },
         "huge.json", "huge.json: is 2147483648 bytes, over the budget of 16777216 bytes"},
        {"2 GB build list", [](const fs::path& c, const fs::path&) { sparse(c / "scenes/build.json", 2ull << 30); return true; },
         nullptr, "build.json: is 2147483648 bytes, over the budget of 16777216 bytes"},
        {"2 GB ads configuration", [](const fs::path& c, const fs::path&) { sparse(c / "config/ads.json", 2ull << 30); return true; },
         nullptr, "ads.json: is 2147483648 bytes, over the budget of 1048576 bytes"},
        {"2 GB links configuration", [](const fs::path& c, const fs::path&) { sparse(c / "config/links.json", 2ull << 30); return true; },
         nullptr, "links.json: is 2147483648 bytes, over the budget of 1048576 bytes"},
        {"prefab linked to a file outside the content",
         [](const fs::path& c, const fs::path& root) {
             // The file outside is valid JSON with the marker as its name, so a loader that did
             // follow the link would have the marker at hand for its messages.
             return linkedOutside(c, root, "prefabs/car.json", "outside.json", std::string("{\"name\": \"") + kSecret + "\", \"oops\": 1}");
         },
         "test_drive.json", "prefab 'car.json' leads outside the content folder"},
        {"build list linked to a file outside the content",
         [](const fs::path& c, const fs::path& root) {
             return linkedOutside(c, root, "scenes/build.json", "outside.json", std::string("{\"") + kSecret + "\": 1}");
         },
         nullptr, "build.json: leads outside the content folder"},
        {"model linked to a file outside the content",
         [](const fs::path& c, const fs::path& root) {
             // Begins with the four letters the game expects of a binary model, so the refusal has
             // to rest on the place of the file and not on its kind. The texture and sound rows
             // start with their formats' signatures likewise.
             return linkedOutside(c, root, "models/tree.glb", "outside.glb", std::string("glTF") + kSecret);
         },
         "city.json", "models/tree.glb leads outside the content folder"},
        {"texture linked to a file outside the content",
         [](const fs::path& c, const fs::path& root) {
             return linkedOutside(c, root, "textures/loading_1.png", "outside.png", std::string("\x89PNG\r\n\x1a\n") + kSecret);
         },
         "menu.json", "textures/loading_1.png leads outside the content folder"},
        {"sound linked to a file outside the content",
         [](const fs::path& c, const fs::path& root) {
             return linkedOutside(c, root, "audio/ui_click.wav", "outside.wav", std::string("RIFF") + kSecret);
         },
         "menu.json", "audio/ui_click.wav leads outside the content folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempFolder t;
        ::chmod(t.path().c_str(), 0777);
        makeSave(t.path());
        const fs::path content = t / "content";
        fs::copy(CITYDRIVE_SOURCE_DIR "/content", content, fs::copy_options::recursive);
        // A fatal failure: it ends the whole test, not just this row, since a run on unchanged
        // content would tell nothing.
        ASSERT_TRUE(c.arrange(content, t.path())) << "the case's edit found nothing to change";
        std::vector<std::string> extra = {"--frames", "5", "--content", content.string()};
        if (c.scene) extra.insert(extra.end(), {"--scene", (content / "scenes" / c.scene).string()});
        ChildProcess game = playerRun(t.path(), extra);
        game.timeoutSeconds = 60;
        // The steady clock is not moved by changes to the system's time, so the limit below
        // measures real waiting.
        const auto began = std::chrono::steady_clock::now();
        const ChildEnd end = game.run(t / "run");
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        EXPECT_EQ(end.exitCode, 3) << end.err;
        EXPECT_EQ(end.signal, 0);
        // The message is cut in the failure report only; the search goes over all of it. The
        // deeply nested rows can produce very long paths.
        EXPECT_NE(end.err.find(c.says), std::string::npos) << end.err.substr(0, 2000);
        EXPECT_EQ(end.err.find(kSecret), std::string::npos) << "bytes of a file outside the content were shown";
        // Much tighter than the 60 seconds after which the run is killed, so a refusal that comes
        // late fails as well as one that never comes.
        EXPECT_LT(seconds, 10.0) << "refused quickly";
        platform::SqliteStore store(t / "data" / platform::kSaveFileName, [](const std::string&) {});
        EXPECT_EQ(store.readInt("Dinero"), 777) << "the save is as it was";
    }
}

// The save folder's files are never reached through a link: a linked save is refused, and a linked
// lock file neither creates nor locks its target outside the data folder.
TEST(BadInputEndToEnd, LinkedSaveAndLockFilesAreRefusedAndNothingOutsideIsMade) {
    testing_support::TempFolder t;
    ::chmod(t.path().c_str(), 0777);
    makeSave(t.path());
    const fs::path data = t / "data";
    {
        // The folder is writable for everyone, so if the lock's target does not appear in it, that
        // is because the game did not follow the link and not because it lacked permission.
        fs::create_directories(t / "elsewhere");
        ::chmod((t / "elsewhere").c_str(), 0777);
        // The link points at a file that does not exist; following it while creating the lock
        // would make that file. It is built under another name and then moved into place, and a
        // rename moves the link itself, not its target.
        fs::create_symlink(t / "elsewhere" / "made-by-the-lock", platform::SqliteStore::lockPath(data / platform::kSaveFileName).string() + ".tmp");
        fs::remove(platform::SqliteStore::lockPath(data / platform::kSaveFileName));
        fs::rename(platform::SqliteStore::lockPath(data / platform::kSaveFileName).string() + ".tmp",
                   platform::SqliteStore::lockPath(data / platform::kSaveFileName));
        const ChildEnd end = playerRun(t.path(), {"--frames", "1"}).run(t / "lock");
        EXPECT_EQ(end.exitCode, 5) << end.err;
        EXPECT_NE(end.err.find("is a symbolic link; remove it"), std::string::npos) << end.err;
        EXPECT_FALSE(fs::exists(t / "elsewhere" / "made-by-the-lock")) << "the link's target was created";
        // The linked lock file must go before the next block, or the second run would be turned
        // away for the lock again and never get to the linked save.
        fs::remove(platform::SqliteStore::lockPath(data / platform::kSaveFileName));
    }
    {
        // The link leads to a perfectly good save, so the refusal is about the link alone.
        fs::rename(data / platform::kSaveFileName, t / "elsewhere" / "save.sqlite");
        fs::create_symlink(t / "elsewhere" / "save.sqlite", data / platform::kSaveFileName);
        const ChildEnd end = playerRun(t.path(), {"--frames", "1"}).run(t / "save");
        EXPECT_EQ(end.exitCode, 5) << end.err;
        EXPECT_NE(end.err.find("is a symbolic link; the game keeps its save only in a plain file"), std::string::npos) << end.err;
    }
}

// Many players' data folders are links: the game starts and saves through them. Only the save
// file itself and the files beside it must not be links.
TEST(BadInputEndToEnd, TheDataFolderMayBeALinkTheSaveFileMayNot) {
    testing_support::TempFolder t;
    ::chmod(t.path().c_str(), 0777);
    // The folder that really holds the data. It is opened to all because the game, possibly run as
    // another user, has to make its own folder inside.
    fs::create_directories(t / "real" / "share");
    ::chmod((t / "real" / "share").c_str(), 0777);
    fs::create_symlink(t / "real" / "share", t / "share");
    ChildProcess c = playerRun(t.path(), {"--scenario", "-"});
    // With --data-dir gone the game falls back on XDG_DATA_HOME, set in the next line to the link,
    // and keeps its save in a "citydrive" folder below it.
    remove(c.args, "--data-dir", 1);
    c.env["XDG_DATA_HOME"] = (t / "share").string();
    c.stdinText = "pref set Dinero 321\nframes 1\n";
    const ChildEnd end = c.run(t / "through-a-link");
    ASSERT_EQ(end.exitCode, 0) << end.err;
    // The save is looked for along the real path, not through the link, which proves where the
    // bytes went.
    const fs::path save = t / "real" / "share" / "citydrive" / platform::kSaveFileName;
    {
        // The block closes the store before the file below is moved away and the game starts
        // again.
        platform::SqliteStore store(save, [](const std::string&) {});
        EXPECT_EQ(store.readInt("Dinero"), 321) << "saved through the linked folder";
    }
    fs::rename(save, t / "elsewhere.sqlite");
    fs::create_symlink(t / "elsewhere.sqlite", save);
    // The same prepared run as before, script and all; only the save file has become a link.
    const ChildEnd linked = c.run(t / "save-linked");
    EXPECT_EQ(linked.exitCode, 5) << linked.err;
    EXPECT_NE(linked.err.find("save.sqlite is a symbolic link; the game keeps its save only in a plain file"), std::string::npos)
        << linked.err;
    // Removes the link, not the save it leads to, so that the real file can be moved back and the
    // next run meets just one oddity, the linked write-ahead log.
    fs::remove(save);
    fs::rename(t / "elsewhere.sqlite", save);
    fs::create_symlink(t / "elsewhere-wal", save.string() + "-wal");
    const ChildEnd walLinked = c.run(t / "wal-linked");
    EXPECT_EQ(walLinked.exitCode, 5) << walLinked.err;
    EXPECT_NE(walLinked.err.find("save.sqlite-wal is a symbolic link"), std::string::npos) << walLinked.err;
    EXPECT_FALSE(fs::exists(t / "elsewhere-wal")) << "the link's target was created";
}

// A scenario's bad line is quoted cut and with its control bytes shown, never echoed whole (a line
// of 100 MB was echoed twice, and NUL bytes went out as they came).
TEST(BadInputEndToEnd, AScenarioLineIsQuotedCutNeverEchoedWhole) {
    testing_support::TempFolder t;
    ::chmod(t.path().c_str(), 0777);
    // The first script is 4194304 letters on its second line, about a thousand times the limit of
    // 4096. The second is 8388608 zero bytes with no line end at all. The third needs its length
    // of 10 spelt out, or the string would stop at the NUL after "fra".
    const std::pair<std::string, const char*> lines[] = {
        {"frames 1\n" + std::string(4u << 20, 'x') + "\nframes 1\n", "the line is longer than 4096 characters"},
        {"frames 1\n" + std::string(8u << 20, '\0'), "the line is longer than 4096 characters"},
        {std::string("fra\0mes 1\n", 10), "malformed line 1: fra\\x00mes 1: the line holds a control byte (\\x00); a script is plain text"},
    };
    for (const auto& [script, says] : lines) {
        ChildProcess c = playerRun(t.path(), {"--scenario", "-"});
        c.stdinText = script;
        c.timeoutSeconds = 60;
        const ChildEnd end = c.run(t / "run");
        // Scenario messages are looked for on standard output here, not on standard error as in
        // the tests above.
        EXPECT_EQ(end.exitCode, 2) << end.out.substr(0, 500);
        EXPECT_NE(end.out.find(says), std::string::npos) << end.out.substr(0, 500);
        // Leaves room for a message with a cut quotation, yet stays far below the 4194304
        // characters of the shorter of the two long lines.
        EXPECT_LT(end.out.size(), 8000u) << "the line was echoed";
        EXPECT_EQ(end.out.find('\0'), std::string::npos) << "a NUL went out as it came";
    }
}

// A save on a file system mounted read-only is said to be so, not to be a file to chmod.
TEST(BadInputEndToEnd, ASaveOnAReadOnlyFileSystemIsSaidToBeThere) {
    // Skipping, not failing: an ordinary user may not mount, and that says nothing about the game.
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    testing_support::TempFolder t;
    ::chmod(t.path().c_str(), 0777);
    makeSave(t.path());
    const fs::path data = t / "data";
    // Binds the folder onto itself, which gives it a mount of its own. The next call can then make
    // just this folder read-only and leave the file system around it writable.
    if (::mount(data.c_str(), data.c_str(), nullptr, MS_BIND, nullptr) != 0) GTEST_SKIP() << "cannot bind-mount here";
    const bool readOnly = ::mount(nullptr, data.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    // The run is made only if the remount worked, but the unmount after it is done either way. It
    // has to come before any skip or check that could leave the test, or the temporary folder
    // would still be mounted when it is removed.
    const ChildEnd end = readOnly ? playerRun(t.path(), {"--frames", "1"}).run(t / "run") : ChildEnd{};
    ::umount(data.c_str());
    if (!readOnly) GTEST_SKIP() << "cannot remount read-only here";
    EXPECT_EQ(end.exitCode, 5) << end.err;
    EXPECT_NE(end.err.find("is on a read-only file system"), std::string::npos) << end.err;
    // chmod is the advice for a save file without write permission; on a read-only mount it would
    // not help, so the word must not turn up.
    EXPECT_EQ(end.err.find("chmod"), std::string::npos) << end.err;
}

// A start turned away because a game is running on the save leaves that game's log alone: four
// refused starts rotate nothing, so the running game writes on to the file it opened.
TEST(BadInputEndToEnd, RefusedStartsLeaveTheRunningGamesLogAlone) {
    testing_support::TempFolder t;
    ::chmod(t.path().c_str(), 0777);
    makeSave(t.path());
    const fs::path fifo = t / "scenario";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    ChildProcess first = playerRun(t.path(), {"--scenario", fifo.string()});
    remove(first.args, "--log", 1); // the default log, kept with the three before it
    first.start(t / "first");
    // Blocks until the first game opens its scenario. By then that game is expected to have its
    // log open, and the stat below relies on it.
    std::ofstream script(fifo);
    const fs::path log = t / "state" / "citydrive" / "citydrive.log";
    struct stat before {};
    ASSERT_EQ(::stat(log.c_str(), &before), 0);
    for (int i = 0; i < 4; ++i) {
        ChildProcess again = playerRun(t.path(), {"--frames", "1"});
        // Without --log these starts aim at the same default log as the running game, as both have
        // the same state folder. With a log of their own the test would prove nothing.
        remove(again.args, "--log", 1);
        EXPECT_EQ(again.run(t / ("again" + std::to_string(i))).exitCode, 5);
    }
    struct stat after {};
    ASSERT_EQ(::stat(log.c_str(), &after), 0) << "the running game's log is still there";
    // A rename keeps the file's inode number, and a new file under the old name would have another
    // one. An equal number means that the path still leads to the file the running game writes to.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the running game's log was rotated away";
    EXPECT_FALSE(fs::exists(log.string() + ".1")) << "nothing was rotated";
    // Only now does the first game get its script, and the closed pipe ends it. Its exit code 0
    // shows that the four refused starts did not disturb it.
    script << "frames 1\n";
    script.close();
    EXPECT_EQ(first.wait().exitCode, 0);
}
