// The app's links: read from the content's config/links.json, refused with the file's name and the
// bad value's path, recorded rather than opened in headless runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/session.h"
#include "frontend/configured_links.h"
#include "platform/link_opener.h"

namespace fs = std::filesystem;

namespace {

// A content folder that lasts as long as the object: the constructor makes it with its config
// subfolder and the destructor deletes the whole tree. The process id in the name keeps test
// processes running side by side apart, but two objects in one process would share a folder, so
// each test holds just one. Declare it before the Session, so that the folder is removed only
// after the session is gone.
struct ContentDir {
    fs::path path = fs::temp_directory_path() / ("citydrive-links-" + std::to_string(::getpid()));
    ContentDir() { fs::create_directories(path / "config"); }
    ~ContentDir() { fs::remove_all(path); }
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // readContent looks for it.
    void links(const std::string& text) { std::ofstream(path / "config" / "links.json") << text; }
};

} // namespace

TEST(SessionLinks, TheContentsLinksAreProvidedAndOpenedLinksRecorded) {
    ContentDir c;
    c.links(R"({"store_page": "https://citydrive.example/store/", "promotional_page": "https://citydrive.example/p/"})");
    app::Session s(c.path);
    s.world().log().setEcho(false);
    s.readContent();
    auto* links = s.world().findService<platform::LinksConfig>();
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->storePage, "https://citydrive.example/store/");
    ASSERT_NE(s.world().findService<platform::LinkOpener>(), nullptr);
    EXPECT_TRUE(s.world().service<platform::LinkOpener>().open(links->promotionalPage));
    EXPECT_EQ(s.links().opened(), std::vector<std::string>{"https://citydrive.example/p/"});
}

TEST(SessionLinks, ABadLinksFileIsRefusedNamingItAndTheValue) {
    ContentDir c;
    // Only store_page has a scheme that is refused; the other link is valid, so the path in the
    // message must come from the bad value.
    c.links(R"({"store_page": "file:///etc/passwd", "promotional_page": "https://citydrive.example/p/"})");
    app::Session s(c.path);
    s.world().log().setEcho(false);
    try {
        s.readContent();
        // Reached only if readContent did not throw; FAIL records the failure and returns from the
        // test.
        FAIL() << "accepted";
    } catch (const std::exception& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("links.json: /store_page: expected an http or https link"), std::string::npos) << what;
    }
}

TEST(SessionLinks, WithoutALinksFileNothingOpens) {
    ContentDir c;
    app::Session s(c.path);
    s.world().log().setEcho(false);
    // A missing links file is no error: readContent returns normally and the service is simply not
    // provided, which leaves the refusal to openConfiguredLink.
    s.readContent();
    EXPECT_EQ(s.world().findService<platform::LinksConfig>(), nullptr);
    EXPECT_FALSE(frontend::openConfiguredLink(s.world(), &platform::LinksConfig::storePage));
    EXPECT_TRUE(s.links().opened().empty());
    EXPECT_TRUE(s.world().log().contains("link not opened: this world has no links configuration"));
}
