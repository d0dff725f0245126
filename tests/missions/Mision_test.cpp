// The mission controller through the physics' trigger calls and button clicks: offering the
// mission, acceptance, completion with the record, the counter and the ad-or-rating rule, the
// countdown and its time-out, the restore after 2.5 s, and one accept per click however long the
// player waited in the zone.
#include <gtest/gtest.h>

#include "support/missions_world.h"

using testing_missions::City;
using testing_missions::lane;
using testing_missions::ZoneLayout;

namespace {

// Takes missions through offer, acceptance and either completion or failure by moving the car and
// clicking buttons, then reads the labels, the store, the ads and the zones. Zone 0 has a 60 s
// limit and pays 100; zone 1 is untimed and pays 250. Accepting one mission closes both zones, and
// its end reopens those still to be played. Much of the clean-up is delayed, so each test's run
// times are chosen to land just before or just after a deadline.
struct MissionFlow : ::testing::Test {
    City c;
    void SetUp() override {
        c.loadCity({{"Zona1", 1, lane(0), true, 60.0f, 100, false, true}, {"Zona2", 2, lane(1), false, 0.0f, 250}});
        c.steps(2);
    }
    bool markerShown(std::size_t i) {
        std::vector<engine::Handle<render::MeshRenderer>> rs;
        c.zone(i).zone->getComponentsInChildren<render::MeshRenderer>(rs);
        for (auto& r : rs)
            if (!r->enabled()) return false;
        // The two renderers are the zone's own and the one on its "Marca" child. Requiring exactly
        // two keeps an empty list from passing as shown.
        return rs.size() == 2;
    }
    bool triggerOn(std::size_t i) { return c.zone(i).zone->getComponent<engine::Collider>()->enabled(); }
    // Counts requests to load an ad, not ads shown. Tests compare it with an earlier reading, so
    // requests made before that do not matter.
    int interstitialRequests() { return c.ads.counts(platform::AdKind::Interstitial).loadRequests; }
};

} // namespace

TEST_F(MissionFlow, IdleZoneOffersItsButtonOnlyToThePlayerWhileItStays) {
    EXPECT_FALSE(c.zone(0).button->activeSelf());
    EXPECT_TRUE(markerShown(0));
    EXPECT_FALSE(c.zone(0).objective->activeSelf());
    EXPECT_FLOAT_EQ(c.mision(0).cuentatras, 60.0f);

    // Another car (no "Player" tag) rolling into the zone offers nothing.
    auto& ai = testing_support::buildCar(c.world, "AICar", lane(1));
    c.steps(5);
    EXPECT_FALSE(c.zone(1).button->activeSelf());
    // Removed so that it does not stay in zone 1 for the rest of the test.
    c.world.destroy(ai);

    c.waitInZone(0);
    EXPECT_TRUE(c.zone(0).button->activeSelf());
    EXPECT_EQ(c.zone(0).caption->text, "Accept mision 1");
    EXPECT_FALSE(c.zone(1).button->activeSelf());

    c.carOut();
    c.steps(2);
    EXPECT_FALSE(c.zone(0).button->activeSelf());
    EXPECT_EQ(c.zone(0).caption->text, "");
}

TEST_F(MissionFlow, AcceptingClosesEveryZoneShowsTheBriefingAndRunsTheCountdown) {
    const int requests = interstitialRequests();
    c.acceptAt(0);
    Mision& m = c.mision(0);
    EXPECT_TRUE(m.misionaceptada);
    EXPECT_EQ(c.description->text, "Drive to the harbour 1");
    EXPECT_FALSE(c.zone(0).button->activeSelf());
    EXPECT_TRUE(c.zone(0).objective->activeSelf());
    EXPECT_EQ(interstitialRequests(), requests + 1);
    // The zone that was not accepted is closed too, so a second mission cannot be started during
    // the first.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_FALSE(triggerOn(i)) << i;
        EXPECT_FALSE(c.zone(i).zone->getComponent<render::MeshRenderer>()->enabled()) << i;
        EXPECT_FALSE(c.zone(i).zone->child("Marca")->getComponent<render::MeshRenderer>()->enabled()) << i;
    }

    c.run(1.0);
    // The countdown is a sum of many small frame steps, so it is compared with a tolerance.
    EXPECT_NEAR(m.cuentatras, 59.0f, 1e-3f);
    EXPECT_EQ(c.countdown->text, "59.0");
    EXPECT_TRUE(c.abandon->object().activeSelf());

    // The other zone is closed: waiting in it offers nothing.
    c.waitInZone(1, 10);
    EXPECT_FALSE(c.zone(1).button->activeSelf());

    // Together with the 1 s before and the short wait in zone 1, this takes the time since
    // acceptance past the 3 s of the briefing.
    c.run(2.0);
    EXPECT_EQ(c.description->text, "") << "the briefing shows for 3 s";
    EXPECT_TRUE(c.zone(0).zone->activeSelf());
}

TEST_F(MissionFlow, ReachingTheObjectiveCompletesTheMissionInThatSameFrame) {
    c.store.writeInt("Dinero", 1000);
    c.acceptAt(0);
    c.run(4.0); // the interstitial has loaded, the briefing is gone
    const int flushes = c.store.flushCount();
    c.control->setEnabled(false); // completion hands the car back to the player
    c.reachObjective(0);

    // No step is made before these checks: the record, the count, the money and the ad must all be
    // settled in the frame that reaches the objective.
    Mision& m = c.mision(0);
    EXPECT_FALSE(m.misionaceptada);
    EXPECT_EQ(c.store.readInt("Int1"), 1);
    EXPECT_EQ(c.store.flushCount(), flushes + 1);
    EXPECT_EQ(c.store.readInt("MisionesCompletadas"), 1);
    EXPECT_EQ(c.store.readInt("Dinero"), 1100);
    // The count goes from 0 to 1, which is not one of the rating counts, so the interstitial is
    // shown.
    EXPECT_EQ(c.interstitialsShown(), 1);
    EXPECT_EQ(c.description->text, "Mision completed \n \n Look for another mision");
    EXPECT_EQ(c.countdown->text, "");
    EXPECT_TRUE(c.control->enabled());
    EXPECT_TRUE(markerShown(1));
    // The other zone opens again, while the completed one stays closed until it is removed.
    EXPECT_TRUE(triggerOn(1));
    EXPECT_FALSE(triggerOn(0));
    EXPECT_FALSE(c.zone(0).zone->getComponent<render::MeshRenderer>()->enabled());
    // The button may still be found while its destruction is pending, so either state is accepted;
    // one step later it must be gone.
    EXPECT_TRUE(c.zone(0).button->destroyed() || !c.world.find("BotonMision1"));

    c.steps(1);
    EXPECT_FALSE(c.world.find("BotonMision1"));
    EXPECT_FALSE(c.world.find("Objetivo1"));
    EXPECT_FALSE(c.abandon->object().activeSelf());
    EXPECT_EQ(c.coinsWon->text, "+100");

    // One step plus 2.5 s is still short of the 3 s; the 0.6 s that follow carry it past.
    c.run(2.5);
    EXPECT_TRUE(c.world.find("Zona1")) << "the zone goes 3 s after completion";
    EXPECT_EQ(c.description->text, "Mision completed \n \n Look for another mision");
    c.run(0.6);
    EXPECT_FALSE(c.world.find("Zona1"));
    EXPECT_EQ(c.description->text, "");
    EXPECT_EQ(c.store.readInt("Int1"), 1);
}

TEST_F(MissionFlow, ObjectiveReachedWithinTheBriefingIsClearedEarlyWithTheZone) {
    c.acceptAt(0);
    c.run(1.0);
    c.reachObjective(0);
    EXPECT_EQ(c.description->text, "Mision completed \n \n Look for another mision");
    // This is 3.1 s after acceptance but only about 2.1 s after completion, so the message and the
    // zone go before the completion's own 3 s are over.
    c.run(2.1); // the clean-up started at acceptance comes due
    EXPECT_EQ(c.description->text, "");
    EXPECT_FALSE(c.world.find("Zona1"));
}

TEST_F(MissionFlow, TimeOutFailsTheMissionAndTheLimitComesBackAfterTwoAndAHalfSeconds) {
    Mision& m = c.mision(0);
    m.cuentatras = 4.0f; // a short limit, as if the scene had set it
    // Both values are needed: the countdown runs on the first, and the second is what it is reset
    // to after a failure. Changing only the first would bring back 60.
    m.valorguardado = 4.0f;
    c.acceptAt(0);
    c.run(3.9);
    ASSERT_TRUE(m.misionaceptada);
    // 3.9 + 0.12 = 4.02 s, just past the limit of 4.
    c.run(0.12);

    EXPECT_FALSE(m.misionaceptada);
    EXPECT_EQ(c.world.log().count("Tiempo en 0"), 1u);
    EXPECT_EQ(c.description->text, "Failed mision");
    EXPECT_EQ(c.description->fontSize, 100);
    EXPECT_EQ(c.countdown->text, "");
    EXPECT_FLOAT_EQ(m.cuentatras, 0.0f);
    EXPECT_FALSE(c.zone(0).objective->activeSelf());
    EXPECT_TRUE(markerShown(0) && markerShown(1));
    EXPECT_TRUE(triggerOn(0) && triggerOn(1));
    EXPECT_TRUE(m.SonidoFallida->isPlaying());
    EXPECT_FALSE(m.SoloUnaVez);

    // Still under 2.5 s since the failure; the next 0.3 s bring it to about 2.6.
    c.run(2.3);
    EXPECT_FLOAT_EQ(m.cuentatras, 0.0f) << "still 0 until the wait is over";
    EXPECT_EQ(c.description->text, "Failed mision");
    c.run(0.3);
    EXPECT_FLOAT_EQ(m.cuentatras, 4.0f);
    EXPECT_EQ(c.description->fontSize, 80);
    EXPECT_EQ(c.description->text, "");
    EXPECT_EQ(c.store.readInt("Int1"), 0);

    // Failed → Player inside → Accepted again, now with the full limit.
    c.acceptAt(0);
    EXPECT_TRUE(m.misionaceptada);
    // Had the countdown still held 0, the mission would have failed on the next tick, so lasting
    // half a second shows the limit was restored.
    c.run(0.5);
    EXPECT_TRUE(m.misionaceptada);
}

TEST_F(MissionFlow, AcceptingAgainWithinTheWaitFailsAtOnceBecauseTheCountdownStillHoldsZero) {
    Mision& m = c.mision(0);
    m.cuentatras = m.valorguardado = 1.0f;
    c.acceptAt(0);
    // The time-out falls at 1.0 s, so only about 0.1 s of the 2.5 s wait has passed when the
    // mission is accepted again.
    c.run(1.1);
    ASSERT_FALSE(m.misionaceptada);
    c.acceptAt(0); // within 2.5 s of the time-out
    c.steps(1);
    EXPECT_FALSE(m.misionaceptada) << "failed again on the next tick";
    EXPECT_EQ(c.world.log().count("Tiempo en 0"), 2u);
}

TEST_F(MissionFlow, TimeOutInTheFrameTheObjectiveIsReachedFails) {
    Mision& m = c.mision(0);
    c.acceptAt(0);
    c.run(1.0);
    // Less than a frame is left, so the countdown runs out in the same frame the objective is
    // reached, and the time-out takes precedence.
    m.cuentatras = 0.01f;
    c.reachObjective(0);
    EXPECT_FALSE(m.misionaceptada);
    EXPECT_EQ(c.description->text, "Failed mision");
    EXPECT_EQ(c.store.readInt("Int1"), 0);
    EXPECT_EQ(c.store.readInt("MisionesCompletadas"), 0);
}

TEST_F(MissionFlow, CountdownStandsStillWhileTheCarControlIsOffOrTimeIsStopped) {
    struct Case {
        const char* name;
        std::function<void(City&, bool)> hold;
    } cases[] = {
        {"car control disabled", [](City& c, bool on) { c.control->setEnabled(!on); }},
        {"time scale 0", [](City& c, bool on) { c.world.time().setTimeScale(on ? 0.0f : 1.0f); }},
    };
    c.acceptAt(0);
    Mision& m = c.mision(0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c.run(0.5);
        // Read just before the hold. The 2 s held must not count, so after the release and 1 s
        // more the countdown is exactly 1 lower.
        const float before = m.cuentatras;
        const std::string shown = c.countdown->text;
        k.hold(c, true);
        c.run(2.0);
        EXPECT_FLOAT_EQ(m.cuentatras, before);
        EXPECT_EQ(c.countdown->text, shown);
        k.hold(c, false);
        c.run(1.0);
        EXPECT_NEAR(m.cuentatras, before - 1.0f, 1e-3f);
    }
}

TEST_F(MissionFlow, UntimedMissionNeverFailsByItselfAndLeavesTheCountdownLabelAlone) {
    // A text the game would not write itself: it shows that the label is left alone, where an
    // empty label could also mean it was cleared.
    c.countdown->text = "untouched";
    c.acceptAt(1);
    // Longer than the 60 s limit of the other mission.
    c.run(70.0);
    EXPECT_TRUE(c.mision(1).misionaceptada);
    EXPECT_EQ(c.countdown->text, "untouched");
    c.reachObjective(1);
    EXPECT_EQ(c.store.readInt("Int2"), 1);
    EXPECT_EQ(c.countdown->text, "untouched");
}

TEST_F(MissionFlow, LongWaitInTheZoneThenOneClickAcceptsOnceWithOneListener) {
    c.waitInZone(0, 250); // five seconds of stay calls
    ui::Button& button = *c.zone(0).button->getComponent<ui::Button>();
    // A listener added on every stay call would pile up to hundreds here, and one click would then
    // accept and request an ad that many times.
    EXPECT_EQ(button.listeners.count(), 1u);
    c.carOut(); // leave and come back: still one
    c.steps(2);
    c.waitInZone(0, 50);
    EXPECT_EQ(button.listeners.count(), 1u);

    const int requests = interstitialRequests();
    button.click();
    EXPECT_TRUE(c.mision(0).misionaceptada);
    EXPECT_EQ(interstitialRequests(), requests + 1);
}

// The completion count decides between the rating prompt and the interstitial.
TEST(MissionCompletionRule, CountsTwoFourSixEightArmTheRatingUnlessRatedOtherwiseTheAdShows) {
    struct Case {
        int countBefore, votadoBefore;
        int votadoAfter;
        bool ad;
    } cases[] = {
        {1, 1, 0, false}, {3, 1, 0, false}, {5, 0, 0, false}, {7, 1, 0, false}, {4, 1, 1, true},
        {3, 2, 2, true},  {0, 1, 1, true},  {8, 0, 0, true},  {9, 1, 1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "count " << k.countBefore << " → " << k.countBefore + 1 << ", Votado "
                                        << k.votadoBefore);
        City c;
        c.store.writeInt("MisionesCompletadas", k.countBefore);
        c.store.writeInt("Votado", k.votadoBefore);
        c.loadCity({{"Zona1", 1, lane(0), false, 0.0f, 100}});
        c.acceptAt(0);
        // Gives the interstitial requested at acceptance time to load, so that whether it shows
        // depends on the rule alone.
        c.run(2.0);
        c.reachObjective(0);
        EXPECT_EQ(c.store.readInt("MisionesCompletadas"), k.countBefore + 1);
        EXPECT_EQ(c.store.readInt("Votado"), k.votadoAfter);
        EXPECT_EQ(c.interstitialsShown(), k.ad ? 1 : 0);
    }
}

TEST(MissionNumbers, OutsideZeroToTenCompletesAndCountsButRecordsNothing) {
    City c;
    c.loadCity({{"Zona12", 12, lane(0), false, 0.0f, 0}});
    c.acceptAt(0);
    const int flushes = c.store.flushCount();
    c.reachObjective(0);
    c.steps(1);
    EXPECT_FALSE(c.mision(0).misionaceptada);
    EXPECT_EQ(c.store.readInt("MisionesCompletadas"), 1);
    // The flush happens even though no record was written for number 12.
    EXPECT_EQ(c.store.flushCount(), flushes + 1);
    for (int k = 0; k <= 10; ++k) EXPECT_EQ(c.store.readInt("Int" + std::to_string(k)), 0);
}

namespace {

// A store that can no longer write the completion count, so completing a mission fails after its
// record is written.
class CountCannotBeWritten : public platform::MemoryStore {
public:
    int recordWrites = 0;
    void writeInt(std::string_view key, std::int32_t value) override {
        if (key == "MisionesCompletadas") throw engine::EngineError("cannot write MisionesCompletadas");
        // Only a write of 1 is counted, so clearing the records on the first entry, which writes
        // 0, does not disturb the count.
        if (key == "Int1" && value == 1) ++recordWrites;
        MemoryStore::writeInt(key, value);
    }
};

} // namespace

TEST(MissionCompletionRule, AStepFailingAfterTheRecordDoesNotRecordTheMissionAgainEveryFrame) {
    City c;
    CountCannotBeWritten store;
    // Set before the city loads, so that the start-up reads and writes already go through this
    // store.
    c.world.setPrefs(&store);
    c.loadCity({{"Zona1", 1, lane(0), false, 0.0f, 100}});
    c.acceptAt(0);
    c.run(2.0);
    const int flushes = store.flushCount();
    c.reachObjective(0);
    c.run(1.0);
    // The mission is no longer accepted although a step of its completion threw. A mission still
    // accepted would go through completion again in each frame of this second, raising both counts
    // below.
    EXPECT_FALSE(c.mision(0).misionaceptada);
    EXPECT_EQ(store.recordWrites, 1);
    EXPECT_EQ(store.flushCount(), flushes + 1) << "the record is flushed once, not once a frame";
}
