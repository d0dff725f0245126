// The ads configuration with arbitrary text: parsed, or refused with an engine::EngineError naming
// the bad value. Any other exception, a crash or a value out of its documented range is a finding.
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/error.h"
#include "fuzz_support.h"
#include "platform/ads/ads_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::AdsConfig config;
    try {
        config = platform::parseAdsConfig(text, "fuzz/ads.json");
    } catch (const engine::EngineError& e) {
        fuzzing::checkMessage(e.what());
        return 0;
    }
    for (const platform::AdKindBehaviour& b : config.behaviour) {
        if (!(b.fillRate >= 0 && b.fillRate <= 1)) fuzzing::finding("a fill rate outside 0..1 was accepted");
        if (!(b.latency >= 0) || !std::isfinite(b.latency)) fuzzing::finding("a negative or endless latency was accepted");
    }
    if (!std::isfinite(config.interstitialShowSeconds) || !std::isfinite(config.rewardedWatchSeconds) ||
        !std::isfinite(config.rewardAmount))
        fuzzing::finding("a number that is not finite was accepted");
    return 0;
}
