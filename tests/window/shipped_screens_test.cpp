// The four pictures the README shows, taken the way docs/screenshots are made: the title, the
// menu, the garage and the city of the shipped content, each drawn in the window and checked for
// a real picture (many colours, none covering nearly all of it). Runs where a display is (the
// CTest entry under xvfb-run); skips elsewhere.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>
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

namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    double luminance(int x0, int y0, int x1, int y1) const { // mean Rec. 709 luma of a rectangle, 0..255
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = &rgb[std::size_t(y * w + x) * 3];
                sum += 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
            }
        return sum / double((x1 - x0) * (y1 - y0));
    }
};

Picture load(const fs::path& png) {
    Picture p;
    int n = 0;
    if (unsigned char* px = stbi_load(png.string().c_str(), &p.w, &p.h, &n, 3)) {
        p.rgb.assign(px, px + std::size_t(p.w * p.h * 3));
        stbi_image_free(px);
    }
    return p;
}

} // namespace

// The city's first look: the sunlit sidewalk beside the start shows its texture's own brightness
// (not bleached toward white), and hardly any of the picture is near white.
TEST(WindowShippedScenes, TheCityGroundShowsItsTexturesColourAndLittleIsNearWhite) {
    if (!haveDisplay()) GTEST_SKIP() << "no display to open a window on (run the suite under xvfb-run -a)";
    const fs::path dir = fs::temp_directory_path() / ("citydrive-city-look-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "city.png";
    const std::string cmd = std::string(CITYDRIVE_BINARY) + " --content " CITYDRIVE_SOURCE_DIR "/content --data-dir " +
                            (dir / "data").string() + " --log " + (dir / "log").string() +
                            " --scene Ciudad --size 1280x720 --frames 30 --screenshot " + file.string() + " >" +
                            (dir / "out").string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    const Picture city = load(file);
    ASSERT_EQ(city.w, 1280);
    const Picture sidewalk = load(CITYDRIVE_SOURCE_DIR "/content/textures/sidewalk.png");
    ASSERT_GT(sidewalk.w, 0);

    // The sidewalk left of the road, below the buildings and clear of the HUD.
    const double ground = city.luminance(20, 380, 300, 600);
    const double texture = sidewalk.luminance(0, 0, sidewalk.w, sidewalk.h);
    EXPECT_NEAR(ground, texture, texture * 0.15) << "sidewalk in the sun against its texture";

    std::size_t nearWhite = 0;
    for (int i = 0; i < city.w * city.h; ++i) {
        const unsigned char* p = &city.rgb[std::size_t(i) * 3];
        if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++nearWhite;
    }
    EXPECT_LT(double(nearWhite) / double(city.w * city.h), 0.05) << "share of near-white pixels";
    fs::remove_all(dir);
}

// The menu's and the city's music through the real mixer (on SDL's dummy device, which plays into
// nothing): each scene streams its track, and no clip fails to load.
TEST(WindowShippedScenes, TheMenuAndTheCityStreamTheirMusic) {
    if (!haveDisplay()) GTEST_SKIP() << "no display to open a window on (run the suite under xvfb-run -a)";
    const fs::path dir = fs::temp_directory_path() / ("citydrive-music-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::map<std::string, std::string> tracks{{"Menu", "'music_menu'"}, {"Ciudad", "'music_city_"}};
    for (const auto& [scene, track] : tracks) {
        const fs::path log = dir / (scene + ".log");
        const std::string cmd = "SDL_AUDIODRIVER=dummy " + std::string(CITYDRIVE_BINARY) +
                                " --content " CITYDRIVE_SOURCE_DIR "/content --data-dir " + (dir / scene).string() +
                                " --log " + log.string() + " --scene " + scene + " --size 640x360 --frames 30 >" +
                                (dir / "out").string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << scene << ": " << cmd;
        std::ifstream in(log);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_NE(text.find("music: " + track), std::string::npos) << scene << " streams no music; its log:\n" << text;
        EXPECT_EQ(text.find("cannot be played"), std::string::npos) << scene << ":\n" << text;
        EXPECT_EQ(text.find("no sound device"), std::string::npos) << scene << ":\n" << text;
    }
    fs::remove_all(dir);
}
