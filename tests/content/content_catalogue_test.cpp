// The generated content as the engine's asset catalogue sees it: the names scenes will use exist
// under the right kinds, material files are well formed and name existing textures, and the clips'
// lengths read from their headers.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/asset_catalogue.h"
#include "engine/clip_length.h"

using engine::AssetCatalogue;
using engine::AssetKind;
namespace fs = std::filesystem;

namespace {

const fs::path kContent = fs::path(CITYDRIVE_SOURCE_DIR) / "content";

class ContentCatalogue : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the folder is scanned again every time and
    // no test sees another's catalogue.
    AssetCatalogue assets = AssetCatalogue::scan(kContent);

    void expectAll(AssetKind kind, std::initializer_list<std::string> names) {
        // EXPECT rather than ASSERT, so one run reports every missing name instead of stopping at
        // the first.
        for (const auto& n : names) EXPECT_NE(assets.find(kind, n), nullptr) << assetKindName(kind) << " " << n;
    }
};

TEST_F(ContentCatalogue, CarsComeWholeAsBodiesAndAsWheels) {
    for (std::string car : {"coche1", "coche2", "ai_sedan", "ai_taxi", "ai_van", "ai_pickup"})
        expectAll(AssetKind::Mesh, {car, car + "_body", car + "_wheel"});
    expectAll(AssetKind::Mesh, {"building_low", "building_mid", "building_tall", "building_tower", "road_straight",
                                "road_junction", "road_t_junction", "road_corner", "lamp_post", "tree", "barrier",
                                "kerb", "traffic_cone", "marker_ring"});
}

// A built-in shape is listed with the marker "primitive:" and its name in place of a file path. If
// a model file took over the name, the entry would hold that file's path and the comparison would
// fail.
TEST_F(ContentCatalogue, NoModelHidesABuiltInPrimitive) {
    for (const auto& name : AssetCatalogue::primitiveMeshes()) {
        const fs::path* file = assets.find(AssetKind::Mesh, name);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->string(), "primitive:" + name);
    }
}

TEST_F(ContentCatalogue, BothPaintSetsHaveFiveEntries) {
    for (int i = 0; i < 5; ++i)
        expectAll(AssetKind::Material, {"coche1_paint_" + std::to_string(i), "coche2_paint_" + std::to_string(i)});
}

TEST_F(ContentCatalogue, MaterialFilesAreWellFormed) {
    const auto names = assets.names(AssetKind::Material);
    // Without this check an empty catalogue would pass, since the loop below would have nothing to
    // test.
    ASSERT_FALSE(names.empty());
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        std::ifstream in(*assets.find(AssetKind::Material, name));
        // Malformed JSON throws here, as does a missing name in at() below. Either fails the test
        // and leaves the remaining materials unchecked.
        const auto m = nlohmann::json::parse(in);
        EXPECT_EQ(m.at("name"), name);
        for (const char* key : {"colour", "emission"}) {
            // m is const, and reading an absent key of a const json object with [] is undefined,
            // so contains has to come first, here and for the texture below.
            if (!m.contains(key)) continue;
            ASSERT_EQ(m[key].size(), 4u) << key;
            // The type is tested before the range, so a component that is text fails at once and
            // is not compared with a number.
            for (const auto& c : m[key]) EXPECT_TRUE(c.is_number() && c >= 0.0 && c <= 1.0) << key;
        }
        // Of the two keys in the loop only emission may be left out; the loop skips an absent
        // colour, so it is demanded here.
        EXPECT_TRUE(m.contains("colour"));
        if (m.contains("texture")) {
            EXPECT_NE(assets.find(AssetKind::Texture, m["texture"].get<std::string>()), nullptr);
        }
    }
}

TEST_F(ContentCatalogue, PicturesAndIcons) {
    expectAll(AssetKind::Texture, {"loading_1", "loading_2", "loading_3", "icon_music_on", "icon_music_off",
                                   "icon_sound_on", "icon_sound_off", "icon_pause", "icon_camera", "icon_zoom_in",
                                   "icon_zoom_out", "icon_back", "app_icon_16", "app_icon_256"});
}

TEST_F(ContentCatalogue, ClipLengthsFromTheirHeaders) {
    struct Case {
        const char* clip;
        float lo, hi;
    };
    // The two loops have a known length and get 10 ms either way, 2 s for engine_loop and 30 s for
    // ambience_city. The other clips only have to fall within a broad range.
    for (const Case& c : {Case{"engine_loop", 1.99f, 2.01f}, Case{"ui_click", 0.01f, 0.2f},
                          Case{"mission_accepted", 0.5f, 3.0f}, Case{"mission_completed", 0.5f, 3.0f},
                          Case{"mission_failed", 0.5f, 3.0f}, Case{"ambience_city", 29.99f, 30.01f},
                          Case{"music_menu", 55.0f, 65.0f}, Case{"music_city_1", 100.0f, 150.0f},
                          Case{"music_city_2", 100.0f, 150.0f}, Case{"music_city_5", 100.0f, 150.0f},
                          Case{"music_city_11", 80.0f, 150.0f}, Case{"music_city_13", 80.0f, 150.0f}}) {
        SCOPED_TRACE(c.clip);
        const fs::path* file = assets.find(AssetKind::AudioClip, c.clip);
        ASSERT_NE(file, nullptr);
        std::string why;
        auto seconds = engine::clipSeconds(*file, &why);
        // ASSERT because the value is dereferenced next; why carries the reader's reason into the
        // failure message.
        ASSERT_TRUE(seconds.has_value()) << why;
        EXPECT_GE(*seconds, c.lo);
        EXPECT_LE(*seconds, c.hi);
    }
}

} // namespace
