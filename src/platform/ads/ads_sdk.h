// The advertising SDK seam: what the game asks of an ad network, nothing more.
// The local test network (test_ad_network.h) implements it; a phone port plugs a real SDK in here.
// Every call is safe from any thread, event handlers included; events arrive on the SDK's own thread.
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace platform {

// Every load in the game uses a fresh empty request: no keywords, targeting or test devices.
struct AdRequest {};

struct AdEventArgs {};

struct AdFailedToLoadArgs {
    std::string message;
};

struct AdReward {
    std::string type;
    double amount = 0.0;
};

struct AdSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const AdSize&, const AdSize&) = default;
};

// The standard banner strip.
inline constexpr AdSize kStandardBanner{320, 50};

enum class AdPosition { Bottom };

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

class BannerView {
public:
    using Handler = std::function<void(BannerView& sender, const AdEventArgs& args)>;
    using FailedHandler = std::function<void(BannerView& sender, const AdFailedToLoadArgs& args)>;

    virtual ~BannerView() = default;
    virtual void onLoaded(Handler handler) = 0;
    virtual void onFailedToLoad(FailedHandler handler) = 0;
    virtual void onOpening(Handler handler) = 0;
    virtual void onLeavingApplication(Handler handler) = 0;
    // The banner shows itself once it has loaded.
    virtual void load(const AdRequest& request) = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0;
};

class RewardedVideo {
public:
    using RewardedHandler = std::function<void(RewardedVideo& sender, const AdReward& reward)>;
    using ClosedHandler = std::function<void(RewardedVideo& sender, const AdEventArgs& args)>;

    virtual ~RewardedVideo() = default;
    virtual void load(const AdRequest& request, const std::string& adUnitId) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    // Subscriptions are kept for the SDK's whole life; each one fires on its own.
    virtual void onRewarded(RewardedHandler handler) = 0;
    virtual void onClosed(ClosedHandler handler) = 0;
};

class AdsSdk {
public:
    virtual ~AdsSdk() = default;

    // Harmless to call again.
    virtual void initialize(const std::string& appId) = 0;
    // The one rewarded-video object the SDK has; the same instance on every call.
    virtual std::shared_ptr<RewardedVideo> rewardedVideo() = 0;
    // Dropping the handle is harmless: a pending load for it is simply forgotten.
    virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
    virtual std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position) = 0;
    virtual AdRequest buildRequest() const = 0;
};

} // namespace platform
