// The local test ad network: answers loads after a set latency with a seeded fill rate, keeps the
// ad being shown, and delivers every event from its own thread (in a browser page, which has none,
// from waitIdle on the host's). Its clock is advanced by the host (the game's unscaled time each
// frame), so headless runs are repeatable: advanceTo, then waitIdle.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/ads/ad_kind.h"
#include "platform/ads/ads_config.h"
#include "platform/ads/ads_sdk.h"

namespace platform {

namespace detail {
struct AdNetworkCore;
}

class TestAdNetwork : public AdsSdk {
public:
    struct ShownAd {
        AdKind kind;
        std::string adUnitId;
        double secondsLeft;
    };
    struct VisibleBanner {
        std::string adUnitId;
        AdSize size;
        AdPosition position;
    };
    struct KindCounts {
        int loadRequests = 0; // every load call, also those ignored because an ad is already there
        int filled = 0;
        int failed = 0;
        int shows = 0;
    };

    explicit TestAdNetwork(AdsConfig config);
    ~TestAdNetwork() override;
    TestAdNetwork(const TestAdNetwork&) = delete;
    TestAdNetwork& operator=(const TestAdNetwork&) = delete;

    // The SDK seam. Initialising with an app id other than the configured one leaves the network
    // uninitialised; loads then fail with "SDK not initialised".
    void initialize(const std::string& appId) override;
    std::shared_ptr<RewardedVideo> rewardedVideo() override;
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;
    std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;
    AdRequest buildRequest() const override { return {}; }

    // The clock. It never goes back; events due at or before it are delivered by the network's thread.
    void advanceTo(double seconds);
    double now() const;
    // Returns once every due event has been delivered, including those its handlers caused.
    void waitIdle();
    bool idle() const;

    // Controls for tests and scenarios. A new rate or latency applies to later load requests.
    // Both throw engine::EngineError for a value out of range.
    void setFillRate(AdKind kind, double rate);
    void setLatency(AdKind kind, double seconds);
    // End the ad being shown now: finishing a rewarded video pays the reward, then closes it;
    // closing ends it without reward. False when nothing is shown.
    bool finishShown();
    bool closeShown();
    // The player taps the visible banner: opening, then leaving-application. False without one.
    bool clickBanner();

    // What a window renderer draws: the full-screen ad and the banner strip.
    std::optional<ShownAd> shown() const;
    std::optional<VisibleBanner> visibleBanner() const;

    KindCounts counts(AdKind kind) const;
    int initializations() const;
    bool initialized() const;
    const AdIdentifiers& ids() const { return ids_; }
    // A few lines for the "print ads" command: state and counts per kind, what is showing.
    std::string describe() const;

private:
    AdIdentifiers ids_;
    std::shared_ptr<detail::AdNetworkCore> core_;
    std::shared_ptr<RewardedVideo> rewarded_;
    std::thread thread_;
};

} // namespace platform
