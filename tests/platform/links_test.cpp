// Opening links: which links pass, that the system opener gets the link as one argument with no
// shell in between, the headless recorder, the links file, and quitting with its flush.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "engine/error.h"
#include "platform/app_control.h"
#include "platform/links_config.h"
#include "platform/memory_store.h"
#include "platform/recording_link_opener.h"
#include "platform/detail/system_link_opener.h"

namespace fs = std::filesystem;

namespace {

// Tests how web links are accepted and opened, how the links file is read, and how the game quits.
// The same link rule is checked directly, through a recorder that only keeps lists, and through
// the system opener, which starts a real program. For the latter, a small shell script written to
// a temporary directory stands in as the opener and leaves a file behind, so the test can see what
// was started and with which arguments. Quitting is tested with a store that counts its flushes
// and with one whose flush throws.
struct LinkCase {
    const char* url;
    bool accepted;
};

// Makes a fresh directory for one test and deletes it with everything in it at the end of the
// scope, also when an ASSERT leaves the test early.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "citydrive-links-XXXXXX").string();
        // mkdtemp creates the directory and replaces the six X characters in place, which is why
        // it needs a writable buffer and not a constant.
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Reads the bytes unchanged. A file that does not exist gives an empty string, so a script that
// never ran shows up as a mismatch.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(WebLinks, OnlyHttpAndHttpsLinksWithAHostPass) {
    const LinkCase cases[] = {
        {"https://citydrive.example/store/", true},
        {"http://citydrive.example", true},
        {"HTTPS://citydrive.example/a?b=c#d", true},
        {"https://citydrive.example/?q=$(id)&x=`y`;z|w", true}, // harmless without a shell
        {"", false},
        {"citydrive.example/store", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://citydrive.example/", false},
        {"https://", false},
        {"https:///path", false},
        {"https://citydrive.example/a b", false},
        {"https://citydrive.example/\n--new-window", false},
        {"-https://citydrive.example/", false},
        {"https://citydrive.example/\x7f", false},
        {"https://citydrive.example/\xc3\xa9", false},
    };
    for (const LinkCase& c : cases) EXPECT_EQ(platform::isWebLink(c.url), c.accepted) << c.url;
    // The same address with a short path passes above, so it is the length alone that gets this
    // one refused.
    EXPECT_FALSE(platform::isWebLink("https://citydrive.example/" + std::string(3000, 'a')));
}

TEST(RecordingLinkOpener, KeepsOpenedLinksInOrderAndRefusesOthers) {
    engine::Log log;
    log.setEcho(false);
    platform::RecordingLinkOpener opener(log);
    EXPECT_TRUE(opener.open("https://citydrive.example/a"));
    EXPECT_FALSE(opener.open("file:///etc/passwd"));
    EXPECT_TRUE(opener.open("http://citydrive.example/b"));
    EXPECT_EQ(opener.opened(), (std::vector<std::string>{"https://citydrive.example/a", "http://citydrive.example/b"}));
    // Refused links go into a list of their own and leave no gap in the opened ones.
    EXPECT_EQ(opener.refused(), std::vector<std::string>{"file:///etc/passwd"});
    EXPECT_TRUE(log.contains("'file:///etc/passwd' is not an http or https link"));
}

TEST(SystemLinkOpener, PassesTheLinkAsOneArgumentWithoutAShell) {
    TempDir dir;
    const fs::path out = dir.path() / "args";
    const fs::path marker = dir.path() / "pwned";
    const fs::path script = dir.path() / "opener";
    {
        // The inner block closes the file before it is started. Otherwise the text might not be
        // written out yet, and Linux refuses to run a file that is still open for writing.
        std::ofstream s(script);
        // Writes the number of arguments and then each argument on its own line. One untouched
        // link gives "1" and the link; a link split at a space would give a higher count.
        s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << out.string() << "'\n";
    }
    // A new file is not executable by default, and the opener could not start the script without
    // this.
    fs::permissions(script, fs::perms::owner_all);
    engine::Log log;
    log.setEcho(false);
    platform::SystemLinkOpener opener(log, script.string());
    // A shell reading this line would run touch; the opener must receive it verbatim.
    const std::string url = "https://citydrive.example/?a=$(touch%20" + marker.string() + ")&b=`id`;touch;x|y";
    ASSERT_TRUE(opener.open(url));
    // The script runs as a separate process, so its output can only be relied on once it has
    // ended.
    opener.waitForOpeners();
    EXPECT_EQ(readAll(out), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(marker));
}

TEST(SystemLinkOpener, RefusedLinksAndMissingOpenersStartNothing) {
    TempDir dir;
    const fs::path out = dir.path() / "ran";
    const fs::path script = dir.path() / "opener";
    {
        std::ofstream s(script);
        // Leaves a file if it runs at all, whatever its arguments are.
        s << "#!/bin/sh\ntouch '" << out.string() << "'\n";
    }
    fs::permissions(script, fs::perms::owner_all);
    engine::Log log;
    log.setEcho(false);
    platform::SystemLinkOpener opener(log, script.string());
    EXPECT_FALSE(opener.open("file:///etc/passwd"));
    // Begins like a good link, but the spaces make it fail the link check.
    EXPECT_FALSE(opener.open("https://citydrive.example/ && touch x"));
    // Without the wait, a script started by mistake could create its file after the check below
    // and go unnoticed.
    opener.waitForOpeners();
    EXPECT_FALSE(fs::exists(out));

    platform::SystemLinkOpener missing(log, (dir.path() / "no-such-opener").string());
    // The link itself is fine, so the false comes from the program that cannot be started, and the
    // log has to say so.
    EXPECT_FALSE(missing.open("https://citydrive.example/"));
    EXPECT_TRUE(log.contains("cannot start"));
}

TEST(LinksConfig, TheShippedFileHoldsTheGamesOwnPages) {
    const auto c = platform::loadLinksConfig(std::string(CITYDRIVE_SOURCE_DIR) + "/content/config/links.json");
    // rfind with position 0 looks only at the start of the string, so 0 means that the page begins
    // with this prefix.
    EXPECT_EQ(c.storePage.rfind("https://citydrive.example/", 0), 0u);
    EXPECT_EQ(c.promotionalPage.rfind("https://citydrive.example/", 0), 0u);
}

// A message starts with the file's name and the path of the offending value, so that whoever edits
// the file can find it. Wrong types, missing keys and unknown keys are all refused; nothing falls
// back to a default.
TEST(LinksConfig, BadFilesAreRefusedNamingTheValue) {
    struct Bad {
        const char* text;
        const char* message;
    };
    const Bad cases[] = {
        {"[1]", "links.json: /: expected an object"},
        {"{", "links.json: /: not valid JSON: parse error at line 1"},
        {R"({"store_page": 1e999, "promotional_page": "https://a.example/"})",
         "links.json: /: not valid JSON: number overflow parsing '1e999'"},
        {R"({"promotional_page": "https://a.example/"})", "links.json: /store_page: missing"},
        {R"({"store_page": "https://a.example/"})", "links.json: /promotional_page: missing"},
        {R"({"store_page": 3, "promotional_page": "https://a.example/"})", "links.json: /store_page: expected an http or https link"},
        {R"({"store_page": "file:///etc/passwd", "promotional_page": "https://a.example/"})",
         "links.json: /store_page: expected an http or https link, got 'file:///etc/passwd'"},
        {R"({"store_page": "https://a.example/", "promotional_page": "https://a.example/", "extra": 1})",
         "links.json: /extra: unknown key"},
    };
    for (const Bad& b : cases) {
        try {
            platform::parseLinksConfig(b.text, "links.json");
            // Reached only if parsing did not throw. It records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "accepted: " << b.text;
        } catch (const engine::EngineError& e) {
            // Compares only the beginning, since the JSON library may add details after the part
            // that is fixed here.
            EXPECT_EQ(std::string(e.what()).rfind(b.message, 0), 0u) << e.what();
        }
    }
    EXPECT_THROW(platform::loadLinksConfig("/no/such/links.json"), engine::EngineError);
}

namespace {

// Behaves like the memory store except that flushing fails, as it would on a full disk.
class FailingStore : public platform::MemoryStore {
public:
    void flush() override { throw std::runtime_error("disk full"); }
};

} // namespace

TEST(AppControl, QuitFlushesTheStoreBeforeAskingToQuit) {
    engine::Log log;
    log.setEcho(false);
    platform::MemoryStore store;
    // Leaves a write that is not yet committed, so the last check on this store shows that quit
    // really flushed it.
    store.writeInt("Mus", 1);
    platform::AppControl app(&store, log);
    EXPECT_FALSE(app.quitRequested());
    app.quit();
    EXPECT_TRUE(app.quitRequested());
    EXPECT_EQ(store.flushCount(), 1);
    EXPECT_FALSE(store.hasUncommittedWrites());

    // A failed flush is reported; the player's quit still goes through.
    FailingStore failing;
    platform::AppControl app2(&failing, log);
    // The exception from flush must not escape from quit: it ends up as a line in the log, and the
    // request to quit is still recorded.
    app2.quit();
    EXPECT_TRUE(app2.quitRequested());
    EXPECT_TRUE(log.contains("the saved game could not be flushed: disk full"));
}
