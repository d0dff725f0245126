// The abandon button: shown exactly while a mission is accepted, and pressing it fails the
// mission through its own failure routine with a message of its own.
#include <gtest/gtest.h>

#include "support/missions_world.h"

using testing_missions::City;
using testing_missions::lane;
using testing_missions::ZoneLayout;

namespace {

// Runs a city with a timed mission at index 0 (60 s) and an untimed one at index 1, accepts one of
// them and clicks the abandon button. The button's visibility is updated by a tick, so the tests
// step once after a change before checking it. The helpers take the zone's index, not the
// mission's number.
struct Abandon : ::testing::Test {
    City c;
    void SetUp() override {
        c.loadCity({{"Zona1", 1, lane(0), true, 60.0f, 100, false, true}, {"Zona2", 2, lane(1), false, 0.0f, 250}});
        c.steps(2);
    }
    bool shown() { return c.abandon->object().activeSelf(); }
};

} // namespace

TEST_F(Abandon, ButtonIsShownExactlyWhileAMissionIsAccepted) {
    EXPECT_FALSE(shown());
    EXPECT_FALSE(c.abandon->click()) << "a hidden button cannot be pressed";
    c.acceptAt(1);
    c.steps(1);
    EXPECT_TRUE(shown());
    c.reachObjective(1);
    c.steps(1);
    EXPECT_FALSE(shown());
}

TEST_F(Abandon, PressingFailsTheMissionWithItsOwnMessageAndRestoresTheLimit) {
    Mision& m = c.mision(0);
    c.acceptAt(0);
    c.run(4.0);
    // Some time has to be used up first; otherwise the later return to 60 would prove nothing.
    const float left = m.cuentatras;
    ASSERT_LT(left, 60.0f);
    ASSERT_TRUE(c.abandon->click());

    EXPECT_FALSE(m.misionaceptada);
    EXPECT_FALSE(c.zone(0).objective->activeSelf());
    EXPECT_TRUE(c.zone(0).zone->getComponent<engine::Collider>()->enabled());
    EXPECT_TRUE(c.zone(1).zone->getComponent<engine::Collider>()->enabled());
    EXPECT_TRUE(m.SonidoFallida->isPlaying());
    EXPECT_EQ(c.failedLabel->text, "Failed Mision");
    EXPECT_EQ(c.failedLabel->fontSize, 130);
    EXPECT_EQ(c.description->text, "") << "the description label is not used";
    EXPECT_FLOAT_EQ(m.cuentatras, 0.0f);
    // The time-out message must be absent: the mission shares the failure routine but did not run
    // out of time.
    EXPECT_FALSE(c.world.log().contains("Tiempo en 0"));
    EXPECT_FALSE(c.world.log().contains("Existe una segunda mision"));
    c.steps(1);
    EXPECT_FALSE(shown());

    // This passes the 2.5 s wait, after which the label is cleared, its font size returns to 80
    // and the limit goes from 0 back to 60.
    c.run(2.6);
    EXPECT_EQ(c.failedLabel->text, "");
    EXPECT_EQ(c.failedLabel->fontSize, 80);
    EXPECT_FLOAT_EQ(m.cuentatras, 60.0f);
    EXPECT_EQ(c.store.readInt("Int1"), 0);
    EXPECT_EQ(c.store.readInt("MisionesCompletadas"), 0);
}

TEST_F(Abandon, ClearsTheFirstObjectiveOfEveryTwoObjectiveMissionAcceptedOrNot) {
    // Zona2 has a second objective and a first objective already reached, but is not running.
    auto& second = c.world.createObject("Objetivo2b");
    auto& secondFlag = second.addComponent<Objetivos>();
    // A non-null second objective is what makes this a two-objective mission.
    c.mision(1)._SegundaMision = &secondFlag;
    c.zone(1).objetivos->completado = true;

    c.acceptAt(0);
    c.steps(1);
    c.abandon->click();
    EXPECT_FALSE(c.zone(1).objetivos->completado);
    // One entry only: the mission being abandoned has no second objective, so just the idle one is
    // reported.
    EXPECT_EQ(c.world.log().count("Existe una segunda mision"), 1u);
}
