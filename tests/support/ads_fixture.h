// A small ads set-up for tests: a config with round numbers, and a step that advances the network's
// clock and waits until everything due has been delivered.
#pragma once
#include "platform/ads/ads_config.h"
#include "platform/ads/test_ad_network.h"

namespace testing_ads {

inline platform::AdsConfig testAdsConfig() {
    platform::AdsConfig c;
    c.ids = {"test-app~unit-tests", "test-unit/interstitial", "test-unit/banner", "test-unit/rewarded"};
    c.seed = 42;
    for (platform::AdKind kind : platform::kAdKinds) c.of(kind) = {1.0, 1.0};
    c.interstitialShowSeconds = 5.0;
    c.rewardedWatchSeconds = 10.0;
    c.rewardType = "coins";
    c.rewardAmount = 200.0;
    return c;
}

inline void stepTo(platform::TestAdNetwork& net, double seconds) {
    net.advanceTo(seconds);
    net.waitIdle();
}

} // namespace testing_ads
