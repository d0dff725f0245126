// The game's own screenshot path: `citydrive --scene … --frames N --screenshot FILE` on the
// window fixture scene, then pixels of the file that must differ. Runs where a display is
// (the CTest entry under xvfb-run); skips elsewhere.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <glm/glm.hpp>
#include <gtest/gtest.h>
#include <stb_image.h>

namespace fs = std::filesystem;

namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    glm::vec3 at(int x, int y) const {
        const std::size_t i = (std::size_t(y) * w + x) * 3;
        return glm::vec3(rgb[i], rgb[i + 1], rgb[i + 2]) / 255.0f;
    }
};

struct Shot {
    fs::path dir = fs::temp_directory_path() / ("citydrive-shot-" + std::to_string(::getpid()));
    Shot() { fs::create_directories(dir); }
    ~Shot() { fs::remove_all(dir); }

    int run(const std::string& args) const {
        const std::string cmd = std::string(CITYDRIVE_BINARY) + " --content " CITYDRIVE_SOURCE_DIR "/tests/fixtures/window" +
                                " --data-dir " + (dir / "data").string() + " --log " + (dir / "log").string() + " " + args +
                                " >" + (dir / "out").string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    Picture load(const fs::path& file) const {
        Picture p;
        int n = 0;
        unsigned char* px = stbi_load(file.string().c_str(), &p.w, &p.h, &n, 3);
        if (px) {
            p.rgb.assign(px, px + std::size_t(p.w) * p.h * 3);
            stbi_image_free(px);
        }
        return p;
    }
};

bool haveDisplay() { return std::getenv("DISPLAY") || std::getenv("CITYDRIVE_REQUIRE_DISPLAY"); }

} // namespace

TEST(WindowApp, TheFixtureScenesScreenshotShowsSkyGroundUiAndMinimap) {
    if (!haveDisplay()) GTEST_SKIP() << "no display to open a window on (run the suite under xvfb-run -a)";
    Shot s;
    const fs::path file = s.dir / "window.png";
    ASSERT_EQ(s.run("--scene TestWindow --size 1280x720 --frames 3 --screenshot " + file.string()), 0);
    const Picture p = s.load(file);
    ASSERT_EQ(p.w, 1280);
    ASSERT_EQ(p.h, 720);

    const glm::vec3 sky = p.at(200, 150), ground = p.at(200, 500);
    EXPECT_GT(sky.b, sky.g);
    EXPECT_GT(ground.g, ground.b);

    // The "Jugar" button: its blue at the rectangle, white text pixels inside it.
    EXPECT_GT(p.at(530, 590).b, 0.7f);
    int white = 0;
    for (int y = 575; y < 645; ++y)
        for (int x = 510; x < 770; ++x) white += p.at(x, y).r > 0.8f;
    EXPECT_GT(white, 100) << "the button's caption";

    // The title's black text on the sky.
    int ink = 0;
    for (int y = 30; y < 90; ++y)
        for (int x = 290; x < 990; ++x) ink += glm::length(p.at(x, y)) < 0.3f;
    EXPECT_GT(ink, 500);

    // The minimap (top right) is not blank: ground around, the red box in the middle.
    EXPECT_GT(p.at(1030, 30).g, 0.4f);
    const glm::vec3 mid = p.at(1140, 140);
    EXPECT_GT(mid.r, 0.6f);
    EXPECT_LT(mid.g, 0.3f);
}

TEST(WindowApp, AScreenshotThatCannotBeWrittenFailsTheRunWithItsName) {
    if (!haveDisplay()) GTEST_SKIP() << "no display to open a window on (run the suite under xvfb-run -a)";
    Shot s;
    EXPECT_EQ(s.run("--scene TestWindow --frames 1 --screenshot /no/such/folder/x.png"), 5);
}

TEST(WindowApp, APlainRunOfTheShippedGamePrintsNothing) {
    if (!haveDisplay()) GTEST_SKIP() << "no display to open a window on (run the suite under xvfb-run -a)";
    // The title screen, then the city: with no sound card here, the missing device is the log's
    // business, and so are ALSA's own complaints while SDL looks for one.
    Shot s;
    for (const std::string start : {"", "--scene Ciudad"}) {
        const std::string cmd = std::string(CITYDRIVE_BINARY) + " --data-dir " + (s.dir / "data").string() + " --log " +
                                (s.dir / "log").string() + " --frames 20 " + start + " >" + (s.dir / "out").string() +
                                " 2>" + (s.dir / "err").string();
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
        EXPECT_EQ(fs::file_size(s.dir / "out"), 0u) << start;
        std::ifstream err(s.dir / "err");
        const std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "") << start;
    }
}
