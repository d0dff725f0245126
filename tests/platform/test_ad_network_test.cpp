// The local test ad network: latency and fill, the ad being shown, event order and thread, controls.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/error.h"
#include "platform/ads/test_ad_network.h"
#include "support/ads_fixture.h"

using platform::AdKind;
using platform::TestAdNetwork;
using testing_ads::stepTo;
using testing_ads::testAdsConfig;

namespace {

// Tests load ads on net, move its clock by hand and look at handles, counts or recorded events.
// Events arrive on the network's own thread, so a test that triggers some without stepping the
// clock calls waitIdle() before checking them.
class AdNetwork : public ::testing::Test {
protected:
    explicit AdNetwork(platform::AdsConfig config = testAdsConfig()) : ids(config.ids), net(config) {
        net.initialize(ids.appId);
    }

    // The ad returned is still loading; it becomes ready only when the clock has passed the
    // latency. The caller must hold on to it, as the network does not keep it alive.
    std::shared_ptr<platform::InterstitialAd> loadInterstitial() {
        auto ad = net.createInterstitial(ids.interstitialUnitId);
        ad->load(net.buildRequest());
        return ad;
    }

    // Events as the handlers saw them, in order.
    void record(const std::string& e) {
        // Handlers run on the network's thread while the test reads from its own, so both go
        // through this mutex.
        std::lock_guard lock(eventsMutex);
        events.push_back(e);
    }
    // Returns a copy made under the lock, so the caller can compare it while further events
    // arrive.
    std::vector<std::string> seen() {
        std::lock_guard lock(eventsMutex);
        return events;
    }
    void recordRewarded() {
        auto video = net.rewardedVideo();
        video->onRewarded([this](platform::RewardedVideo&, const platform::AdReward& r) {
            record("rewarded " + r.type + " " + std::to_string(static_cast<int>(r.amount)));
        });
        video->onClosed([this](platform::RewardedVideo&, const platform::AdEventArgs&) { record("closed"); });
    }
    // The handlers are set before the caller can start a load, so no event is missed.
    std::shared_ptr<platform::BannerView> recordedBanner(const std::string& unitId) {
        auto b = net.createBanner(unitId, platform::kStandardBanner, platform::AdPosition::Bottom);
        b->onLoaded([this](platform::BannerView&, const platform::AdEventArgs&) { record("loaded"); });
        b->onFailedToLoad(
            [this](platform::BannerView&, const platform::AdFailedToLoadArgs& a) { record("failed: " + a.message); });
        b->onOpening([this](platform::BannerView&, const platform::AdEventArgs&) { record("opening"); });
        b->onLeavingApplication([this](platform::BannerView&, const platform::AdEventArgs&) { record("leaving"); });
        return b;
    }

    platform::AdIdentifiers ids;
    std::mutex eventsMutex;
    std::vector<std::string> events;
    TestAdNetwork net; // last: its thread stops before the recorders above go
};

} // namespace

TEST_F(AdNetwork, LoadsAnswerOnlyOnceTheLatencyHasPassedOnTheHostClock) {
    // Only the rewarded latency changes; interstitials keep the 1 second of the test
    // configuration. Both loads start at clock 0, so one is due at 1.0 and the other at 2.0, and
    // an answer comes at exactly the due time, not after it.
    net.setLatency(AdKind::Rewarded, 2.0);
    auto inter = loadInterstitial();
    auto video = net.rewardedVideo();
    video->load(net.buildRequest(), ids.rewardedUnitId);
    stepTo(net, 0.99);
    EXPECT_FALSE(inter->isLoaded());
    stepTo(net, 1.0);
    EXPECT_TRUE(inter->isLoaded());
    EXPECT_FALSE(video->isLoaded());
    stepTo(net, 2.0);
    EXPECT_TRUE(video->isLoaded());
}

TEST_F(AdNetwork, ClockNeverGoesBack) {
    net.advanceTo(5.0);
    // An earlier time is ignored without an error, so the clock stays at 5.
    net.advanceTo(2.0);
    EXPECT_DOUBLE_EQ(net.now(), 5.0);
}

TEST_F(AdNetwork, FillRateZeroFailsEveryLoadAndOneFillsEvery) {
    for (double rate : {0.0, 1.0}) {
        // A network of its own for each rate, so the counts start from zero.
        TestAdNetwork fresh(testAdsConfig());
        fresh.initialize(ids.appId);
        fresh.setFillRate(AdKind::Interstitial, rate);
        std::vector<std::shared_ptr<platform::InterstitialAd>> ads;
        for (int i = 0; i < 20; ++i) {
            // The handles are kept because isLoaded() is asked of each one after the step.
            ads.push_back(fresh.createInterstitial(ids.interstitialUnitId));
            ads.back()->load(fresh.buildRequest());
        }
        stepTo(fresh, 1.0);
        int loaded = 0;
        for (auto& ad : ads) loaded += ad->isLoaded();
        EXPECT_EQ(loaded, rate == 1.0 ? 20 : 0) << rate;
        // The network's own counts must agree with what the handles report: 20 filled and 0 failed
        // at rate 1, the reverse at rate 0.
        EXPECT_EQ(fresh.counts(AdKind::Interstitial).filled, loaded) << rate;
        EXPECT_EQ(fresh.counts(AdKind::Interstitial).failed, 20 - loaded) << rate;
    }
}

TEST_F(AdNetwork, PartialFillIsRepeatableForASeedAndMixed) {
    // Gives one character per load in the order requested, so comparing two strings compares 40
    // separate outcomes and not just their totals.
    auto outcomes = [&](std::uint32_t seed) {
        auto config = testAdsConfig();
        config.seed = seed;
        config.of(AdKind::Interstitial).fillRate = 0.5;
        TestAdNetwork n(config);
        n.initialize(ids.appId);
        std::vector<std::shared_ptr<platform::InterstitialAd>> ads;
        for (int i = 0; i < 40; ++i) {
            ads.push_back(n.createInterstitial(ids.interstitialUnitId));
            ads.back()->load(n.buildRequest());
        }
        stepTo(n, 1.0);
        std::string s;
        for (auto& ad : ads) s += ad->isLoaded() ? 'F' : '-';
        return s;
    };
    const std::string first = outcomes(7);
    EXPECT_EQ(first, outcomes(7));
    // Without this check a network that ignored its seed would pass the comparison above. The two
    // searches below then rule out a run that is all filled or all failed.
    EXPECT_NE(first, outcomes(8));
    EXPECT_NE(first.find('F'), std::string::npos);
    EXPECT_NE(first.find('-'), std::string::npos);
}

TEST_F(AdNetwork, ADroppedHandleIsForgottenHarmlessly) {
    // The only shared_ptr is the temporary returned by the call, gone at the end of this
    // statement. That the weak pointer has expired shows the network holds no owning reference.
    std::weak_ptr<platform::InterstitialAd> dropped = loadInterstitial();
    EXPECT_TRUE(dropped.expired());
    auto kept = loadInterstitial();
    stepTo(net, 1.0);
    EXPECT_TRUE(kept->isLoaded());
    EXPECT_EQ(net.counts(AdKind::Interstitial).loadRequests, 2);
    // The dropped ad's request is still answered and counted, though nobody is left to receive it.
    EXPECT_EQ(net.counts(AdKind::Interstitial).filled, 2);
}

TEST_F(AdNetwork, InitialisationGatesLoadsAndMayBeRepeated) {
    TestAdNetwork fresh(testAdsConfig());
    auto before = fresh.createInterstitial(ids.interstitialUnitId);
    // This load comes before initialisation and is not saved up for later: the ad is still not
    // loaded after the network has been initialised and its latency has passed.
    before->load(fresh.buildRequest());
    // A wrong app id leaves the network uninitialised, yet the call is counted. With the three
    // good ones after it that makes the 4 expected at the end.
    fresh.initialize("some-other-app");
    EXPECT_FALSE(fresh.initialized());
    for (int i = 0; i < 3; ++i) fresh.initialize(ids.appId);
    auto after = fresh.createInterstitial(ids.interstitialUnitId);
    after->load(fresh.buildRequest());
    stepTo(fresh, 1.0);
    EXPECT_FALSE(before->isLoaded());
    EXPECT_TRUE(after->isLoaded());
    EXPECT_TRUE(fresh.initialized());
    EXPECT_EQ(fresh.initializations(), 4);
}

TEST_F(AdNetwork, BannerFailuresCarryTheReason) {
    struct Case {
        const char* name;
        bool initialise;
        std::string unitId;
        double fillRate;
        const char* event;
    };
    // The unknown unit is the rewarded unit's id, so an id that belongs to another kind of ad must
    // fail as well.
    const Case cases[] = {
        {"filled", true, "test-unit/banner", 1.0, "loaded"},
        {"no fill", true, "test-unit/banner", 0.0, "failed: No fill"},
        {"unknown unit", true, "test-unit/rewarded", 1.0, "failed: unknown ad unit id \"test-unit/rewarded\""},
        {"not initialised", false, "test-unit/banner", 1.0, "failed: SDK not initialised"},
    };
    for (const Case& c : cases) {
        events.clear();
        {
            // The network lives only in this block, so its thread has stopped before the events
            // are compared here and cleared for the next case.
            TestAdNetwork fresh(testAdsConfig());
            if (c.initialise) fresh.initialize(ids.appId);
            fresh.setFillRate(AdKind::Banner, c.fillRate);
            auto b = fresh.createBanner(c.unitId, platform::kStandardBanner, platform::AdPosition::Bottom);
            b->onLoaded([this](platform::BannerView&, const platform::AdEventArgs&) { record("loaded"); });
            b->onFailedToLoad([this](platform::BannerView&, const platform::AdFailedToLoadArgs& a) {
                record("failed: " + a.message);
            });
            b->load(fresh.buildRequest());
            stepTo(fresh, 1.0);
            EXPECT_EQ(fresh.visibleBanner().has_value(), std::string(c.event) == "loaded") << c.name;
        }
        // Comparing the whole list also catches a second event, such as a failure following a
        // load.
        EXPECT_EQ(seen(), std::vector<std::string>{c.event}) << c.name;
    }
}

TEST_F(AdNetwork, ALoadedBannerIsVisibleUntilHiddenOrDestroyedAndClicksOpenThenLeave) {
    auto b = recordedBanner(ids.bannerUnitId);
    b->load(net.buildRequest());
    // The banner is still loading, so there is nothing to click.
    EXPECT_FALSE(net.clickBanner());
    stepTo(net, 1.0);
    const auto visible = net.visibleBanner();
    ASSERT_TRUE(visible);
    EXPECT_EQ(visible->size, (platform::AdSize{320, 50}));
    EXPECT_EQ(visible->position, platform::AdPosition::Bottom);
    EXPECT_EQ(visible->adUnitId, ids.bannerUnitId);

    EXPECT_TRUE(net.clickBanner());
    // The click returns before its events have been delivered, so the test waits for the network's
    // thread.
    net.waitIdle();
    EXPECT_EQ(seen(), (std::vector<std::string>{"loaded", "opening", "leaving"}));

    b->hide();
    EXPECT_FALSE(net.visibleBanner());
    EXPECT_FALSE(net.clickBanner());
    b->destroy();
    // A destroyed banner ignores a new load: by clock 3.0 there is neither a visible banner nor a
    // fourth event.
    b->load(net.buildRequest());
    stepTo(net, 3.0);
    EXPECT_FALSE(net.visibleBanner());
    EXPECT_EQ(seen().size(), 3u);
}

TEST_F(AdNetwork, ABannerDestroyedWhileLoadingNeverReports) {
    auto b = recordedBanner(ids.bannerUnitId);
    b->load(net.buildRequest());
    // The request is still pending here. Its answer falls due at 1.0 and must reach no handler.
    b->destroy();
    stepTo(net, 1.0);
    EXPECT_TRUE(seen().empty());
    EXPECT_FALSE(net.visibleBanner());
}

TEST_F(AdNetwork, AnInterstitialShowsForItsTimeThenCloses) {
    auto ad = loadInterstitial();
    ad->show(); // not loaded yet
    EXPECT_FALSE(net.shown());
    stepTo(net, 1.0);
    ad->show();
    auto shown = net.shown();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->kind, AdKind::Interstitial);
    EXPECT_EQ(shown->adUnitId, ids.interstitialUnitId);
    EXPECT_DOUBLE_EQ(shown->secondsLeft, 5.0);
    // Showing uses the ad up at once, not when it closes; another show needs another load.
    EXPECT_FALSE(ad->isLoaded());
    stepTo(net, 4.0);
    // Shown at clock 1.0 for 5 seconds, it ends at 6.0, so 2 seconds are left at 4.0.
    EXPECT_DOUBLE_EQ(net.shown()->secondsLeft, 2.0);
    stepTo(net, 6.0);
    EXPECT_FALSE(net.shown());
    ad->show(); // used up
    EXPECT_FALSE(net.shown());
    // Of the three show() calls, the one before loading and the one after use do not count.
    EXPECT_EQ(net.counts(AdKind::Interstitial).shows, 1);
}

TEST_F(AdNetwork, AnAdEndedEarlyDoesNotCutShortTheNextOne) {
    auto first = loadInterstitial();
    stepTo(net, 1.0);
    first->show(); // would end at 6
    net.closeShown();
    net.waitIdle();
    // Requested at clock 1.0 and ready at 2.0, so its 5 seconds run until 7.0.
    auto second = loadInterstitial();
    stepTo(net, 2.0);
    second->show(); // ends at 7
    // This passes 6.0, when the first ad would have ended. If that timed end were still acting on
    // whatever is showing, the second ad would be gone by now.
    stepTo(net, 6.5);
    ASSERT_TRUE(net.shown());
    EXPECT_DOUBLE_EQ(net.shown()->secondsLeft, 0.5);
    stepTo(net, 7.0);
    EXPECT_FALSE(net.shown());
}

TEST_F(AdNetwork, OnlyOneFullScreenAdAtATime) {
    auto ad = loadInterstitial();
    auto video = net.rewardedVideo();
    video->load(net.buildRequest(), ids.rewardedUnitId);
    stepTo(net, 1.0);
    ad->show();
    // Ignored while the interstitial is up. The video is not used up by the attempt: it stays
    // loaded and no show is counted.
    video->show();
    EXPECT_EQ(net.shown()->kind, AdKind::Interstitial);
    EXPECT_TRUE(video->isLoaded());
    EXPECT_EQ(net.counts(AdKind::Rewarded).shows, 0);
}

TEST_F(AdNetwork, HowARewardedVideoEndsDecidesTheReward) {
    struct Case {
        const char* name;
        // A pointer to the member function that ends the ad, so the early endings share one path
        // through the loop.
        bool (TestAdNetwork::*control)(); // null: watch it to the end
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"watched", nullptr, {"rewarded coins 200", "closed"}},
        {"finished early", &TestAdNetwork::finishShown, {"rewarded coins 200", "closed"}},
        {"closed early", &TestAdNetwork::closeShown, {"closed"}},
    };
    for (const Case& c : cases) {
        TestAdNetwork fresh(testAdsConfig());
        fresh.initialize(ids.appId);
        events.clear();
        auto video = fresh.rewardedVideo();
        video->onRewarded([this](platform::RewardedVideo&, const platform::AdReward& r) {
            record("rewarded " + r.type + " " + std::to_string(static_cast<int>(r.amount)));
        });
        video->onClosed([this](platform::RewardedVideo&, const platform::AdEventArgs&) { record("closed"); });
        video->load(fresh.buildRequest(), ids.rewardedUnitId);
        stepTo(fresh, 1.0);
        video->show();
        // Stopped at clock 3.0, two seconds in. No event may have come by then, so those that
        // follow are caused by the control.
        if (c.control) {
            stepTo(fresh, 3.0);
            EXPECT_TRUE(seen().empty()) << c.name;
            EXPECT_TRUE((fresh.*c.control)()) << c.name;
            fresh.waitIdle();
        } else {
            // Shown at 1.0 for 10 seconds, the video ends at 11.0. Nothing may be reported at
            // 10.9, so the reward is not given ahead of time.
            stepTo(fresh, 10.9);
            EXPECT_TRUE(seen().empty()) << c.name;
            stepTo(fresh, 11.0);
        }
        // The order counts too: the reward must come before the close.
        EXPECT_EQ(seen(), c.events) << c.name;
        EXPECT_FALSE(fresh.shown()) << c.name;
        stepTo(fresh, 30.0); // the timed end of an ad ended early must not fire again
        EXPECT_EQ(seen(), c.events) << c.name;
        // With nothing showing, the control returns false and has no effect.
        EXPECT_FALSE(fresh.finishShown()) << c.name;
    }
}

TEST_F(AdNetwork, EventsComeFromTheNetworksThreadAndHandlersMayCallBackIn) {
    // With no latency a load is answered without moving the clock, so waitIdle() is enough.
    net.setLatency(AdKind::Rewarded, 0.0);
    auto video = net.rewardedVideo();
    std::thread::id deliveredOn;
    video->onClosed([&](platform::RewardedVideo& sender, const platform::AdEventArgs&) {
        deliveredOn = std::this_thread::get_id();
        // Loading from inside the handler would deadlock if the network held a lock of its own
        // that load() needs while it delivers events.
        sender.load(net.buildRequest(), ids.rewardedUnitId);
        net.waitIdle(); // from a handler: must return, not wait for itself
    });
    video->load(net.buildRequest(), ids.rewardedUnitId);
    net.waitIdle();
    video->show();
    net.closeShown();
    net.waitIdle(); // also waits for the load the handler asked for
    // A default id belongs to no thread, so this fails if the handler never ran; the next check
    // would pass even then.
    EXPECT_NE(deliveredOn, std::thread::id{});
    EXPECT_NE(deliveredOn, std::this_thread::get_id());
    EXPECT_TRUE(video->isLoaded());
    // One fill for the test's own load and one for the load made in the handler.
    EXPECT_EQ(net.counts(AdKind::Rewarded).filled, 2);
}

TEST_F(AdNetwork, OneSharedRewardedVideoAndLoadsWhileOneIsThereChangeNothing) {
    EXPECT_EQ(net.rewardedVideo(), net.rewardedVideo());
    auto video = net.rewardedVideo();
    video->load(net.buildRequest(), ids.rewardedUnitId);
    // The second load comes while the first is pending, and the third, below, while a video is
    // ready. All three count as requests, but only one is filled.
    video->load(net.buildRequest(), ids.rewardedUnitId);
    stepTo(net, 1.0);
    video->load(net.buildRequest(), ids.rewardedUnitId);
    stepTo(net, 2.0);
    EXPECT_TRUE(video->isLoaded());
    const auto n = net.counts(AdKind::Rewarded);
    EXPECT_EQ(n.loadRequests, 3);
    EXPECT_EQ(n.filled, 1);
}

TEST_F(AdNetwork, ControlsRefuseValuesOutOfRangeAndApplyToLaterLoads) {
    EXPECT_THROW(net.setFillRate(AdKind::Rewarded, 1.5), engine::EngineError);
    // NaN compares false with both limits, so a check that only asks whether the rate is below 0
    // or above 1 would let it through.
    EXPECT_THROW(net.setFillRate(AdKind::Rewarded, std::nan("")), engine::EngineError);
    EXPECT_THROW(net.setLatency(AdKind::Banner, -1.0), engine::EngineError);
    try {
        net.setFillRate(AdKind::Rewarded, -2);
    } catch (const engine::EngineError& e) {
        EXPECT_STREQ(e.what(), "ads: fill rate of rewarded must be between 0 and 1, got -2");
    }
    // Requested before the settings change, this ad keeps the old ones: it fills at 1.0 although
    // the fill rate is 0 by the time it is answered.
    auto early = loadInterstitial();
    net.setFillRate(AdKind::Interstitial, 0.0);
    net.setLatency(AdKind::Interstitial, 3.0);
    // Takes the new settings: a 3 second latency from clock 0 and no fill, so by 4.0 it has failed
    // and is the one failure counted.
    auto late = loadInterstitial();
    stepTo(net, 1.0);
    EXPECT_TRUE(early->isLoaded());
    stepTo(net, 4.0);
    EXPECT_FALSE(late->isLoaded());
    EXPECT_EQ(net.counts(AdKind::Interstitial).failed, 1);
}

TEST_F(AdNetwork, DescribeTellsStateCountsAndWhatIsShowing) {
    // Both handles have to stay alive, since the report gives the number of interstitials still
    // held.
    auto a = loadInterstitial();
    auto b = loadInterstitial();
    auto banner = recordedBanner(ids.bannerUnitId);
    banner->load(net.buildRequest());
    auto video = net.rewardedVideo();
    video->load(net.buildRequest(), ids.rewardedUnitId);
    stepTo(net, 1.0);
    video->show();
    // The video was shown at 1.0 for 10 seconds, so 7.5 of them are left at 3.5. The visible
    // banner, by contrast, adds nothing to its count of shows.
    stepTo(net, 3.5);
    EXPECT_EQ(net.describe(),
              "ads: initialised (initialise calls: 1), clock 3.50 s\n"
              "interstitial: 2 loaded of 2 held; loads 2 (2 filled, 0 failed), shows 0\n"
              "banner: visible; loads 1 (1 filled, 0 failed), shows 0\n"
              "rewarded: showing; loads 1 (1 filled, 0 failed), shows 1\n"
              "showing: rewarded, 7.50 s left\n");
    // Ending the video, hiding the banner and dropping a handle change the state but not the clock
    // or the totals: one interstitial is held now, still with 2 loads and 2 filled.
    net.closeShown();
    banner->hide();
    a.reset();
    net.waitIdle();
    EXPECT_EQ(net.describe(),
              "ads: initialised (initialise calls: 1), clock 3.50 s\n"
              "interstitial: 1 loaded of 1 held; loads 2 (2 filled, 0 failed), shows 0\n"
              "banner: hidden; loads 1 (1 filled, 0 failed), shows 0\n"
              "rewarded: none; loads 1 (1 filled, 0 failed), shows 1\n"
              "showing: nothing\n");
}

TEST(AdNetworkLifetime, HandlesOutlivingTheNetworkDoNothing) {
    const auto config = testAdsConfig();
    std::shared_ptr<platform::InterstitialAd> inter;
    std::shared_ptr<platform::RewardedVideo> video;
    {
        // The network is destroyed at the end of this block while both handles live on outside it.
        TestAdNetwork net(config);
        net.initialize(config.ids.appId);
        inter = net.createInterstitial(config.ids.interstitialUnitId);
        inter->load(net.buildRequest());
        video = net.rewardedVideo();
        stepTo(net, 1.0);
        // Makes sure the interstitial was ready to show when the network went, so the later show()
        // is stopped by the missing network and not by a missing ad.
        ASSERT_TRUE(inter->isLoaded());
    }
    inter->show();
    // An empty request stands in, as there is no network left to build one. These calls must
    // return without a crash, and the video must not become loaded.
    inter->load({});
    video->load({}, config.ids.rewardedUnitId);
    video->show();
    EXPECT_FALSE(video->isLoaded());
}
