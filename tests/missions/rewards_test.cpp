// Objectives and coin rewards: only the player's car completes an objective, a reward pays once,
// and the coins-won counter's rules for which objective it watches and what it shows.
#include <gtest/gtest.h>

#include "support/missions_world.h"

using testing_missions::City;
using testing_missions::lane;
using testing_missions::ZoneLayout;

namespace {

// Two untimed missions with different rewards, 100 and 250, so the stored balance tells which one
// was paid.
struct Rewards : ::testing::Test {
    City c;
    void SetUp() override {
        c.loadCity({{"Zona1", 1, lane(0), false, 0.0f, 100}, {"Zona2", 2, lane(1), false, 0.0f, 250}});
        c.steps(2);
    }
};

} // namespace

TEST_F(Rewards, OnlyThePlayersCarCompletesAnObjective) {
    c.acceptAt(0);
    // The other car is built right on the active objective and left there for a second, so contact
    // is certain and only the kind of car can keep the objective open.
    auto& ai = testing_support::buildCar(c.world, "AICar", c.zone(0).objectiveAt);
    c.run(1.0);
    EXPECT_FALSE(c.zone(0).objetivos->completado);
    EXPECT_TRUE(c.mision(0).misionaceptada);
    c.world.destroy(ai);
}

TEST_F(Rewards, RewardIsPaidOnceEvenWhileThePlayerStaysInside) {
    c.store.writeInt("Dinero", 1000);
    c.acceptAt(0);
    c.run(1.0);
    c.reachObjective(0);
    // The car stays inside for another second; a second payment would make the balance 1200.
    c.run(1.0);
    EXPECT_EQ(c.store.readInt("Dinero"), 1100);
    EXPECT_EQ(c.wallet->Dinero, 1100);
    EXPECT_EQ(c.world.find("Dinero")->getComponent<ui::TextLabel>()->text, "1100$");
}

TEST_F(Rewards, CounterShowsTheRewardForFiveSecondsWithTheTrophy) {
    c.acceptAt(0);
    c.run(1.0);
    c.reachObjective(0);
    EXPECT_TRUE(c.counter->contador);
    EXPECT_EQ(c.coinsWon->text, "") << "the amount shows from the next tick";
    EXPECT_TRUE(c.counter->Copa->activeSelf());
    c.steps(1);
    EXPECT_EQ(c.coinsWon->text, "+100");
    // With the step above this is just over 4.8 s of display, still inside the five seconds; the
    // next 0.3 s carry it to about 5.1 s, past the end.
    c.run(4.8);
    EXPECT_EQ(c.coinsWon->text, "+100");
    c.run(0.3);
    EXPECT_EQ(c.coinsWon->text, "");
    EXPECT_FALSE(c.counter->contador);
    EXPECT_FALSE(c.counter->Copa->activeSelf());
}

TEST_F(Rewards, CounterKeepsWatchingTheFirstObjectiveItFoundUntilThatOneIsRemoved) {
    c.acceptAt(0);
    c.steps(2);
    // Confirms the starting point: without it, the final checks could pass because the counter had
    // found nothing at all.
    ASSERT_EQ(c.counter->obj.get(), c.zone(0).objetivos);
    c.abandon->click(); // the objective is only deactivated
    c.run(3.0);
    c.acceptAt(1);
    c.run(1.0);
    c.reachObjective(1);
    c.steps(2);
    // Payment doesn't go through the counter: the 250 arrives although the counter ignores this
    // objective.
    EXPECT_EQ(c.store.readInt("Dinero"), 250) << "paid all the same";
    EXPECT_FALSE(c.counter->contador) << "but the counter was watching the other objective";
    EXPECT_EQ(c.coinsWon->text, "");
}

TEST_F(Rewards, ObjectiveWithoutARewardShowsTheLastRewardSeen) {
    c.acceptAt(0);
    c.run(1.0);
    c.reachObjective(0);
    // Longer than the five-second display, so the counter is idle before the next objective
    // appears.
    c.run(5.5);
    ASSERT_FALSE(c.counter->contador);

    // A plain objective without a reward, watched once it appears.
    auto& plain = c.world.createObject("Objetivo9");
    plain.setTag("ObjetivoMision");
    plain.transform().setPosition(lane(3) + glm::vec3(0, 1, 0));
    City::box(plain, {4, 4, 4}, true);
    plain.addComponent<Objetivos>();
    // Gives the counter time to find the new objective before it is reached.
    c.steps(2);
    c.reach(plain);
    c.steps(1);
    // The new objective has no ConseguirMonedas to read an amount from, so the 100 of the earlier
    // mission is still what the counter holds.
    EXPECT_EQ(c.coinsWon->text, "+100");
}
