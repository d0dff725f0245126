// ClaseAnuncios against the local test network: what each operation shows, requests and logs,
// how the shared rewarded video's subscriptions behave, and who keeps a wrapper alive.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ads/ClaseAnuncios.h"
#include "support/ads_fixture.h"

using platform::AdKind;
using platform::TestAdNetwork;
using testing_ads::stepTo;
using testing_ads::testAdsConfig;

namespace {

class Anuncios : public ::testing::Test {
protected:
    Anuncios() : ids(testAdsConfig().ids), net(testAdsConfig()) { log.setEcho(false); }

    // What an owner does: make its wrapper, then InitAds right away.
    std::shared_ptr<ClaseAnuncios> nuevo() {
        auto w = ClaseAnuncios::create(net, ids, log, nullptr);
        w->InitAds();
        return w;
    }

    // A wrapper that has shown a rewarded video, which is then closed without reward.
    std::shared_ptr<ClaseAnuncios> subscribedWrapper() {
        auto w = nuevo();
        w->PedirBonificado();
        stepTo(net, net.now() + 1.0);
        w->MostrarBonificado();
        EXPECT_TRUE(net.closeShown());
        net.waitIdle();
        return w;
    }

    int rewardedRequests() const { return net.counts(AdKind::Rewarded).loadRequests; }

    platform::AdIdentifiers ids;
    engine::Log log;
    TestAdNetwork net; // after the log: banner handlers may write to it until the network stops
};

} // namespace

TEST_F(Anuncios, InterstitialShowsOnlyOnceItHasLoaded) {
    auto w = nuevo();
    w->InterstitialShow(); // before any request
    EXPECT_FALSE(net.shown());
    w->PedirInterstitial();
    w->InterstitialShow();
    EXPECT_FALSE(net.shown());
    stepTo(net, 1.0);
    w->InterstitialShow();
    ASSERT_TRUE(net.shown());
    EXPECT_EQ(net.shown()->kind, AdKind::Interstitial);
    EXPECT_EQ(net.shown()->adUnitId, ids.interstitialUnitId);
}

TEST_F(Anuncios, OnlyTheSecondOfTwoInterstitialRequestsCanBeShown) {
    auto w = nuevo();
    w->PedirInterstitial();
    std::weak_ptr<platform::InterstitialAd> first = w->interstitial;
    stepTo(net, 0.5);
    w->PedirInterstitial();
    EXPECT_TRUE(first.expired()); // dropped, not destroyed
    stepTo(net, 1.0);             // the first answer arrives for nobody
    w->InterstitialShow();
    EXPECT_FALSE(net.shown());
    stepTo(net, 1.5);
    w->InterstitialShow();
    EXPECT_TRUE(net.shown());
    EXPECT_EQ(net.counts(AdKind::Interstitial).loadRequests, 2);
    EXPECT_EQ(net.counts(AdKind::Interstitial).shows, 1);
}

TEST_F(Anuncios, FillRateDecidesWhetherAdsCanBeShown) {
    for (double rate : {0.0, 1.0}) {
        TestAdNetwork fresh(testAdsConfig());
        fresh.setFillRate(AdKind::Interstitial, rate);
        fresh.setFillRate(AdKind::Rewarded, rate);
        auto w = ClaseAnuncios::create(fresh, ids, log, nullptr);
        w->InitAds();
        w->PedirInterstitial();
        w->PedirBonificado();
        stepTo(fresh, 1.0);
        w->InterstitialShow();
        EXPECT_EQ(fresh.shown().has_value(), rate == 1.0) << rate;
        fresh.closeShown();
        fresh.waitIdle();
        w->MostrarBonificado();
        EXPECT_EQ(fresh.shown().has_value(), rate == 1.0) << rate;
        fresh.finishShown();
        fresh.waitIdle();
        EXPECT_EQ(w->bonificadoVisto.load(), rate == 1.0) << rate;
    }
}

TEST_F(Anuncios, WithoutALoadedVideoNothingIsShownRequestedOrSubscribed) {
    auto w = nuevo();
    w->MostrarBonificado();
    EXPECT_FALSE(net.shown());
    EXPECT_EQ(rewardedRequests(), 0);

    // Another wrapper's video is rewarded: the one that showed nothing has no handlers attached.
    auto other = nuevo();
    other->PedirBonificado();
    stepTo(net, 1.0);
    other->MostrarBonificado();
    net.finishShown();
    net.waitIdle();
    EXPECT_TRUE(other->bonificadoVisto);
    EXPECT_FALSE(w->bonificadoVisto);
}

TEST_F(Anuncios, AWatchedVideoSetsTheFlagForGoodAndItsClosingRequestsTheNext) {
    auto w = nuevo();
    EXPECT_FALSE(w->bonificadoVisto);
    w->PedirBonificado();
    stepTo(net, 1.0);
    w->MostrarBonificado();
    EXPECT_EQ(net.shown()->kind, AdKind::Rewarded);
    stepTo(net, 10.0);
    EXPECT_FALSE(w->bonificadoVisto); // still watching
    stepTo(net, 11.0);
    EXPECT_TRUE(w->bonificadoVisto);
    EXPECT_EQ(rewardedRequests(), 2); // the closing asked for the next video
    stepTo(net, 12.0);
    EXPECT_TRUE(w->bonificado->isLoaded());

    w->MostrarBonificado(); // a second video rewarded on the same wrapper
    net.finishShown();
    net.waitIdle();
    EXPECT_TRUE(w->bonificadoVisto);
}

TEST_F(Anuncios, EverySubscribedPairRunsWhenOneVideoIsRewardedAndClosed) {
    struct Case {
        const char* name;
        bool sameWrapper; // the earlier showing was by the wrapper that shows the last video
        int requests;     // once the last video is closed: one more per subscribed pair
    };
    for (const Case c : {Case{"two wrappers", false, 4}, Case{"one wrapper twice: subscribed once", true, 3}}) {
        TestAdNetwork fresh(testAdsConfig());
        auto make = [&] {
            auto w = ClaseAnuncios::create(fresh, ids, log, nullptr);
            w->InitAds();
            return w;
        };
        auto first = make();
        auto second = c.sameWrapper ? first : make();
        auto bystander = make(); // never shows a video

        first->PedirBonificado();
        stepTo(fresh, 1.0);
        first->MostrarBonificado();
        fresh.closeShown(); // closed early: no reward, one pair asks for the next video
        fresh.waitIdle();
        stepTo(fresh, 2.0);
        EXPECT_FALSE(first->bonificadoVisto) << c.name;
        EXPECT_EQ(fresh.counts(AdKind::Rewarded).loadRequests, 2) << c.name;

        second->MostrarBonificado();
        fresh.finishShown();
        fresh.waitIdle();
        EXPECT_TRUE(first->bonificadoVisto) << c.name;
        EXPECT_TRUE(second->bonificadoVisto) << c.name;
        EXPECT_FALSE(bystander->bonificadoVisto) << c.name;
        EXPECT_EQ(fresh.counts(AdKind::Rewarded).loadRequests, c.requests) << c.name;
    }
}

TEST_F(Anuncios, ManyVideosShownByOneWrapperEachAskForOneMore) {
    auto w = nuevo();
    w->PedirBonificado();
    for (int i = 0; i < 400; ++i) {
        stepTo(net, net.now() + 1.0);
        w->MostrarBonificado();
        ASSERT_TRUE(net.closeShown()) << "video " << i;
        net.waitIdle();
    }
    EXPECT_EQ(rewardedRequests(), 401) << "the first request and one per closing";
}

TEST_F(Anuncios, ASubscribedWrapperOutlivesItsOwner) {
    auto owner = subscribedWrapper();
    std::weak_ptr<ClaseAnuncios> wrapper = owner;
    owner.reset(); // the owning component and its scene are gone
    ASSERT_FALSE(wrapper.expired());

    auto wallet = nuevo(); // the next scene's wallet shows the next video
    stepTo(net, net.now() + 1.0);
    wallet->MostrarBonificado();
    net.finishShown();
    net.waitIdle();
    EXPECT_TRUE(wallet->bonificadoVisto);
    const auto alive = wrapper.lock();
    ASSERT_TRUE(alive);
    EXPECT_TRUE(alive->bonificadoVisto); // its handler ran, on a live object

    std::weak_ptr<ClaseAnuncios> unsubscribed = nuevo();
    EXPECT_TRUE(unsubscribed.expired()); // a wrapper that never showed a video dies with its owner
}

TEST(AnunciosLifetime, SubscriptionsReleaseTheirWrappersWhenTheNetworkGoes) {
    engine::Log log;
    log.setEcho(false);
    const auto config = testAdsConfig();
    std::weak_ptr<ClaseAnuncios> wrapper;
    {
        TestAdNetwork net(config);
        auto w = ClaseAnuncios::create(net, config.ids, log, nullptr);
        w->InitAds();
        w->PedirBonificado();
        stepTo(net, 1.0);
        w->MostrarBonificado();
        wrapper = w;
    }
    EXPECT_TRUE(wrapper.expired());
}

TEST_F(Anuncios, BannerIsTheStandardStripAtTheBottomAndItsEventsAreLogged) {
    struct Case {
        const char* name;
        double fillRate;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"loaded and tapped", 1.0,
         {"HandleAdLoaded event received", "HandleAdOpened event received",
          "HandleAdLeavingApplication event received"}},
        {"no fill", 0.0, {"HandleFailedToReceiveAd event received with message: No fill"}},
    };
    for (const Case& c : cases) {
        engine::Log lines;
        lines.setEcho(false);
        TestAdNetwork fresh(testAdsConfig());
        fresh.setFillRate(AdKind::Banner, c.fillRate);
        auto w = ClaseAnuncios::create(fresh, ids, lines, nullptr);
        w->InitAds();
        w->PedirBanner();
        stepTo(fresh, 1.0);
        if (auto b = fresh.visibleBanner()) {
            EXPECT_EQ(b->adUnitId, ids.bannerUnitId) << c.name;
            EXPECT_EQ(b->size, (platform::AdSize{320, 50})) << c.name;
            EXPECT_EQ(b->position, platform::AdPosition::Bottom) << c.name;
            fresh.clickBanner();
            fresh.waitIdle();
        }
        std::vector<std::string> logged;
        for (const auto& l : lines.lines()) logged.emplace_back(l.text);
        EXPECT_EQ(logged, c.lines) << c.name;
    }
}

TEST_F(Anuncios, DestruirBannerRemovesTheBannerAndDoesNothingWithoutOne) {
    auto w = nuevo();
    w->DestruirBanner();
    EXPECT_FALSE(w->banner);
    w->PedirBanner();
    stepTo(net, 1.0);
    ASSERT_TRUE(net.visibleBanner());
    w->DestruirBanner();
    EXPECT_FALSE(net.visibleBanner());
    EXPECT_FALSE(net.clickBanner());
}

TEST_F(Anuncios, ABannerWhoseWrapperIsGoneLogsNothing) {
    auto w = nuevo();
    w->PedirBanner();
    auto banner = w->banner; // something else still holds the banner
    w.reset();
    stepTo(net, 1.0);
    EXPECT_TRUE(net.visibleBanner());
    EXPECT_FALSE(log.contains("HandleAdLoaded"));
}

TEST_F(Anuncios, EveryWrapperInitialisesAgainAndSharesTheOneVideo) {
    auto a = nuevo();
    auto b = nuevo();
    a->InitAds();
    EXPECT_EQ(net.initializations(), 3);
    EXPECT_EQ(a->bonificado, b->bonificado);
    EXPECT_EQ(a->bonificado, net.rewardedVideo());
    b->PedirBonificado();
    stepTo(net, 1.0);
    EXPECT_TRUE(a->bonificado->isLoaded());
    EXPECT_EQ(a->da, nullptr);
}

TEST_F(Anuncios, WithoutInitAdsTheVideoOperationsDoNothing) {
    auto w = ClaseAnuncios::create(net, ids, log, nullptr);
    w->PedirBonificado();
    w->MostrarBonificado();
    stepTo(net, 1.0);
    EXPECT_EQ(rewardedRequests(), 0);
    EXPECT_FALSE(net.shown());
}

// Rewards arrive on the network's thread while the game thread polls the flag and keeps working:
// other wrappers' requests, log lines, the closed handlers' loads from the network side.
TEST_F(Anuncios, RewardsFromTheNetworkThreadReachAGameThreadPollingTheFlag) {
    net.setLatency(AdKind::Rewarded, 0.0);
    net.setLatency(AdKind::Banner, 0.0);
    auto menu = nuevo();
    std::vector<std::shared_ptr<ClaseAnuncios>> wallets;
    for (int scene = 0; scene < 25; ++scene) {
        auto wallet = nuevo(); // each scene's wallet
        wallet->PedirBonificado();
        net.waitIdle();
        ASSERT_TRUE(wallet->bonificado->isLoaded()) << scene;
        wallet->MostrarBonificado();
        menu->PedirBanner();
        net.finishShown();

        int polls = 0;
        while (!wallet->bonificadoVisto && !net.idle()) {
            ++polls;
            menu->PedirInterstitial();
            menu->InterstitialShow();
            log.info("tick");
            std::this_thread::yield();
        }
        EXPECT_TRUE(wallet->bonificadoVisto) << scene << " after " << polls << " polls";
        net.waitIdle();
        menu->DestruirBanner();
        wallets.push_back(wallet);
    }
    for (const auto& w : wallets) EXPECT_TRUE(w->bonificadoVisto);
}
