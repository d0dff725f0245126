// The ads config: the shipped file loads, and every kind of bad value is refused with its path.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/error.h"
#include "platform/ads/ads_config.h"

using platform::AdKind;

namespace {

// Feeds ads configs to the loader and the parser and compares either the values that come out or
// the text of the error. A valid document in memory is the base: tests read it back as it is, or
// damage one place in it, turn it into text again and pass that to errorOf(). The shipped file is
// checked only for what must hold whatever its values are: an app id, and a different unit id for
// each kind of ad.
const std::string kShipped = std::string(CITYDRIVE_SOURCE_DIR) + "/content/config/ads.json";

// Some values sit on limits that are still accepted: latency 0, fill rates 0 and 1. Latency and
// fill rate differ between the three kinds, so a value read into the wrong kind shows.
nlohmann::json validConfig() {
    return nlohmann::json::parse(R"({
      "app_id": "app", "seed": 3,
      "interstitial": {"ad_unit_id": "i", "latency": 1, "fill_rate": 0.5, "show_seconds": 4},
      "banner": {"ad_unit_id": "b", "latency": 0, "fill_rate": 1},
      "rewarded": {"ad_unit_id": "r", "latency": 2.5, "fill_rate": 0, "watch_seconds": 12,
                   "reward_type": "coins", "reward_amount": 200}
    })");
}

// Gives the message of the refusal, or a marker text when the config is accepted, so that a
// comparison with an expected message then fails readably. Exceptions of another type pass through
// and fail the test.
std::string errorOf(const std::string& text) {
    try {
        platform::parseAdsConfig(text, "ads.json");
    } catch (const engine::EngineError& e) {
        return e.what();
    }
    return "(accepted)";
}

} // namespace

TEST(AdsConfig, ShippedFileLoadsWithDistinctIdentifiers) {
    const platform::AdsConfig c = platform::loadAdsConfig(kShipped);
    EXPECT_FALSE(c.ids.appId.empty());
    EXPECT_NE(c.ids.unitId(AdKind::Interstitial), c.ids.unitId(AdKind::Banner));
    EXPECT_NE(c.ids.unitId(AdKind::Banner), c.ids.unitId(AdKind::Rewarded));
    EXPECT_NE(c.ids.unitId(AdKind::Interstitial), c.ids.unitId(AdKind::Rewarded));
}

TEST(AdsConfig, ReadsEveryValueIntoItsPlace) {
    const platform::AdsConfig c = platform::parseAdsConfig(validConfig().dump(), "ads.json");
    EXPECT_EQ(c.ids.appId, "app");
    EXPECT_EQ(c.ids.unitId(AdKind::Interstitial), "i");
    EXPECT_EQ(c.ids.unitId(AdKind::Banner), "b");
    EXPECT_EQ(c.ids.unitId(AdKind::Rewarded), "r");
    EXPECT_EQ(c.seed, 3u);
    EXPECT_DOUBLE_EQ(c.of(AdKind::Interstitial).latency, 1.0);
    EXPECT_DOUBLE_EQ(c.of(AdKind::Interstitial).fillRate, 0.5);
    EXPECT_DOUBLE_EQ(c.of(AdKind::Banner).latency, 0.0);
    EXPECT_DOUBLE_EQ(c.of(AdKind::Banner).fillRate, 1.0);
    EXPECT_DOUBLE_EQ(c.of(AdKind::Rewarded).latency, 2.5);
    EXPECT_DOUBLE_EQ(c.of(AdKind::Rewarded).fillRate, 0.0);
    EXPECT_DOUBLE_EQ(c.interstitialShowSeconds, 4.0);
    EXPECT_DOUBLE_EQ(c.rewardedWatchSeconds, 12.0);
    EXPECT_EQ(c.rewardType, "coins");
    EXPECT_DOUBLE_EQ(c.rewardAmount, 200.0);
}

TEST(AdsConfig, BadValuesAreRefusedNamingFileAndPath) {
    using nlohmann::json;
    struct Case {
        const char* pointer;
        json value; // null: remove the key
        const char* message;
    };
    const Case cases[] = {
        {"/rewarded/fill_rate", 1.5, "ads.json: /rewarded/fill_rate: expected a number between 0 and 1"},
        {"/banner/fill_rate", -0.1, "ads.json: /banner/fill_rate: expected a number between 0 and 1"},
        {"/interstitial/fill_rate", "1", "ads.json: /interstitial/fill_rate: expected a number between 0 and 1"},
        {"/interstitial/latency", -1, "ads.json: /interstitial/latency: expected a number of seconds, 0 or more"},
        {"/rewarded/watch_seconds", true, "ads.json: /rewarded/watch_seconds: expected a number of seconds, 0 or more"},
        {"/app_id", nullptr, "ads.json: /app_id: missing"},
        {"/banner/latency", nullptr, "ads.json: /banner/latency: missing"},
        {"/banner/ad_unit_id", "", "ads.json: /banner/ad_unit_id: expected a non-empty string"},
        {"/rewarded/ad_unit_id", 7, "ads.json: /rewarded/ad_unit_id: expected a non-empty string"},
        {"/rewarded/fil_rate", 1, "ads.json: /rewarded/fil_rate: unknown key"},
        {"/seed", -3, "ads.json: /seed: expected a whole number from 0 to 4294967295"},
        {"/seed", 1.5, "ads.json: /seed: expected a whole number from 0 to 4294967295"},
        {"/rewarded", json::array(), "ads.json: /rewarded: expected an object"},
    };
    for (const Case& c : cases) {
        // A fresh document each time, so the damage of one case does not carry over to the next.
        json doc = validConfig();
        const json::json_pointer at(c.pointer);
        // Erasing needs the parent and the key apart: /banner/latency becomes /banner and latency.
        // Assigning through the full pointer creates a key that is absent, which is how fil_rate
        // gets in as an unknown key.
        if (c.value.is_null())
            doc[at.parent_pointer()].erase(at.back());
        else
            doc[at] = c.value;
        EXPECT_EQ(errorOf(doc.dump()), c.message) << c.pointer;
    }
}

TEST(AdsConfig, NotAnObjectNotJsonAndMissingFileAreRefused) {
    EXPECT_EQ(errorOf("[1, 2]"), "ads.json: /: expected an object");
    EXPECT_NE(errorOf("{\"app_id\": ").find("ads.json: not valid JSON"), std::string::npos);
    EXPECT_EQ(errorOf("").find("[json.exception"), std::string::npos) << "the parser's own tag stays out of the message";
    // The number is well-formed but too large for a double, so the parser itself refuses it and
    // its explanation is kept in the message.
    EXPECT_EQ(errorOf("{\"seed\": 8e9999}"), "ads.json: not valid JSON: number overflow parsing '8e9999'");
    // errorOf() only parses text; a missing file has to go through loadAdsConfig, so the exception
    // is caught here.
    try {
        platform::loadAdsConfig("/nonexistent/ads.json");
        FAIL() << "a missing file was accepted";
    } catch (const engine::EngineError& e) {
        EXPECT_STREQ(e.what(), "/nonexistent/ads.json: cannot be opened");
    }
}
