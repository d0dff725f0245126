// The wallet: the label, spending and earning from the stored balance, the video bonus once per
// wallet, and sums that would leave the 32-bit range.
#include <gtest/gtest.h>

#include <limits>

#include "state/DineroActual.h"
#include "support/game_world.h"
#include "ui/ui.h"

using testing_support::GameWorld;

namespace {

// Loads a small shop scene with a wallet, its label and the bonus button, drives the wallet
// through its methods, the test ad network and a key, then reads the balance back from the store
// under "Dinero". A value stored before loadShop() is what the wallet starts from; one stored
// afterwards stands for a change made behind its back. The pointers are null until loadShop() has
// run. Label checks come after a frame.
struct Wallet : ::testing::Test {
    GameWorld g;
    DineroActual* wallet = nullptr;
    ui::TextLabel* label = nullptr;
    engine::SceneObject* bonusButton = nullptr;

    // May be called again: the scene and the pointers are replaced, while the store belongs to g
    // and keeps the balance.
    void loadShop() {
        g.load("MenuMejoras", [this](engine::World& w) {
            auto& money = w.createObject("Dinero");
            label = &money.addComponent<ui::TextLabel>();
            wallet = &money.addComponent<DineroActual>();
            bonusButton = &w.createObject("BotonBonificado");
            wallet->botonBonificado = bonusButton->handle();
        });
    }
    void watchVideo() {
        g.seconds(3); // the rewarded video requested at wake-up has loaded
        wallet->MostrarBonif();
        ASSERT_TRUE(g.ads.finishShown());
        // frames() steps the ad network after each world frame, so what the first step delivers
        // can still be handled by the second frame.
        g.frames(2);
    }
};

} // namespace

TEST_F(Wallet, FreshInstallShowsZeroAndStoresTheBalance) {
    loadShop();
    EXPECT_TRUE(g.store.contains("Dinero")) << "written back at start";
    g.frames(1);
    EXPECT_EQ(label->text, "0$");
}

TEST_F(Wallet, RewardsAndSpendingComputeFromTheStoredBalance) {
    g.store.writeInt("Dinero", 1000);
    loadShop();
    g.store.writeInt("Dinero", 1100); // another component changed it meanwhile
    // 1100 + 150 gives 1250; adding to the 1000 read at load would give 1150 and lose the other
    // component's change.
    wallet->RecibirMonedas(150);
    EXPECT_EQ(g.store.readInt("Dinero"), 1250);
    g.frames(1);
    EXPECT_EQ(label->text, "1250$");
    wallet->SpendMoney(1300);
    EXPECT_EQ(g.store.readInt("Dinero"), -50) << "the caller tests the balance, not the wallet";
    g.frames(1);
    EXPECT_EQ(label->text, "-50$");
}

TEST_F(Wallet, SumsPastThe32BitRangeStopAtTheLimit) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    loadShop();
    // Each row starts from its own stored value. In the third, 5 minus the lowest int would be
    // 2147483653, past the largest int, so spending a negative amount stops at the upper limit.
    struct Case {
        int stored, amount;
        bool spend;
        int expected;
    } cases[] = {
        {kMax - 10, 200, false, kMax},
        {kMin + 10, 200, true, kMin},
        {5, kMin, true, kMax},
        {1250, 150, false, 1400},
    };
    for (const Case& c : cases) {
        g.store.writeInt("Dinero", c.stored);
        if (c.spend) wallet->SpendMoney(c.amount);
        else wallet->RecibirMonedas(c.amount);
        EXPECT_EQ(g.store.readInt("Dinero"), c.expected) << c.stored << (c.spend ? " - " : " + ") << c.amount;
        EXPECT_EQ(wallet->Dinero, c.expected);
    }
}

TEST_F(Wallet, AWatchedVideoPays200OncePerWalletAndHidesTheButton) {
    g.store.writeInt("Dinero", 40);
    loadShop();
    watchVideo();
    EXPECT_EQ(g.store.readInt("Dinero"), 240);
    EXPECT_FALSE(bonusButton->activeSelf());
    g.frames(1);
    EXPECT_EQ(label->text, "240$");

    watchVideo(); // the closed video asked for the next one; watching it pays nothing more here
    EXPECT_EQ(g.store.readInt("Dinero"), 240);

    loadShop(); // a new scene load brings a new wallet
    watchVideo();
    EXPECT_EQ(g.store.readInt("Dinero"), 440);
}

TEST_F(Wallet, NoVideoLoadedMeansNothingHappens) {
    // Set before loadShop(), because the wallet requests its video as it wakes up.
    g.ads.setFillRate(platform::AdKind::Rewarded, 0.0);
    loadShop();
    g.seconds(3);
    wallet->MostrarBonif();
    EXPECT_FALSE(g.ads.finishShown());
    g.frames(2);
    EXPECT_EQ(g.store.readInt("Dinero"), 0);
    EXPECT_TRUE(bonusButton->activeSelf());
}

TEST_F(Wallet, TheMKeyWritesTheCachedBalance) {
    g.store.writeInt("Dinero", 70);
    loadShop();
    // The wallet still holds the 70 it read at load, and the key writes that over this 5.
    g.store.writeInt("Dinero", 5);
    g.world.input().pressKey("m");
    g.frames(1);
    EXPECT_EQ(g.store.readInt("Dinero"), 70);
}
