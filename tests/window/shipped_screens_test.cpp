// The four pictures the README shows, taken the way docs/screenshots are made: the title, the
// menu, the garage and the city of the shipped content, each drawn in the window and checked for
// a real picture (many colours, none covering nearly all of it). Runs where a display is (the
// CTest entry under xvfb-run); skips elsewhere.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <stb_image.h>

namespace fs = std::filesystem;

namespace {

bool haveDisplay() { return std::getenv("DISPLAY") || std::getenv("CITYDRIVE_REQUIRE_DISPLAY"); }

struct Colours {
    std::size_t distinct = 0;
    double largestShare = 1.0; // of the most common colour
};

// Colours counted at 5 bits a channel, so the rasterizer's dithering does not count.
Colours colourCount(const fs::path& png) {
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.string().c_str(), &w, &h, &n, 3);
    if (!px) return {};
    std::map<unsigned, std::size_t> bins;
    for (int i = 0; i < w * h; ++i)
        ++bins[(unsigned(px[i * 3] >> 3) << 10) | (unsigned(px[i * 3 + 1] >> 3) << 5) | unsigned(px[i * 3 + 2] >> 3)];
    stbi_image_free(px);
    std::size_t most = 0;
    for (const auto& [colour, count] : bins) most = std::max(most, count);
    return {bins.size(), double(most) / double(w * h)};
}

} // namespace

TEST(WindowShippedScenes, TitleMenuGarageAndCityAreRealPictures) {
    if (!haveDisplay()) GTEST_SKIP() << "no display to open a window on (run the suite under xvfb-run -a)";
    const fs::path dir = fs::temp_directory_path() / ("citydrive-shipped-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char* scene : {"Titulo", "Menu", "MenuMejoras", "Ciudad"}) {
        const fs::path file = dir / (std::string(scene) + ".png");
        const std::string cmd = std::string(CITYDRIVE_BINARY) + " --content " CITYDRIVE_SOURCE_DIR "/content --data-dir " +
                                (dir / scene).string() + " --log " + (dir / "log").string() + " --scene " + scene +
                                " --size 1280x720 --frames 30 --screenshot " + file.string() + " >" + (dir / "out").string() +
                                " 2>&1";
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << scene << ": " << cmd;
        const Colours c = colourCount(file);
        EXPECT_GE(c.distinct, 40u) << scene << ": too few colours for a drawn scene";
        EXPECT_LT(c.largestShare, 0.6) << scene << ": one colour covers most of the picture";
    }
    fs::remove_all(dir);
}
