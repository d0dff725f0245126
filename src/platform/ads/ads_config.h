// The advertising configuration (content/config/ads.json): the account's identifiers, which the
// game's wrapper uses, and how the local test network behaves for each ad kind.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/ads/ad_kind.h"

namespace platform {

struct AdIdentifiers {
    std::string appId;
    std::string interstitialUnitId;
    std::string bannerUnitId;
    std::string rewardedUnitId;

    const std::string& unitId(AdKind kind) const;
};

struct AdKindBehaviour {
    double latency = 0.0;  // seconds from a load request to its answer
    double fillRate = 1.0; // share of loads that succeed, 0..1
};

struct AdsConfig {
    AdIdentifiers ids;
    std::uint32_t seed = 1;
    std::array<AdKindBehaviour, 3> behaviour{};
    double interstitialShowSeconds = 5.0; // a headless interstitial closes by itself after this
    double rewardedWatchSeconds = 15.0;   // the reward is paid, and the video closes, after this
    std::string rewardType = "coins";
    double rewardAmount = 200.0;

    AdKindBehaviour& of(AdKind kind) { return behaviour[adKindIndex(kind)]; }
    const AdKindBehaviour& of(AdKind kind) const { return behaviour[adKindIndex(kind)]; }
};

// Both throw engine::EngineError naming the source and the JSON path of the bad value, e.g.
// "content/config/ads.json: /rewarded/fill_rate: expected a number between 0 and 1".
AdsConfig loadAdsConfig(const std::string& path);
AdsConfig parseAdsConfig(const std::string& text, const std::string& sourceName);

} // namespace platform
