// The second mission controller, where it differs from the first: its button must be bound in
// the scene, acceptance has no once-only guard, it switches the triggers of the zones it finds
// at each call, the abandon button ignores it, and the record never switches its zone off.
#include <gtest/gtest.h>

#include "support/missions_world.h"

using testing_missions::City;
using testing_missions::lane;
using testing_missions::ZoneLayout;

namespace {

// Builds zone number 4 on lane 0. Its values come back in the checks: 4 in the record key Int4 and
// in the mission texts, 30 as the starting countdown and 100 as the money paid.
ZoneLayout secondControllerZone(bool bound = true) {
    ZoneLayout s{"Zona4", 4, lane(0), true, 30.0f, 100, true, true};
    s.bindButton = bound;
    return s;
}

// Zone 0 holds the second controller and zone 1 a Mision beside it, so indices tell the two kinds
// apart. The accessors look zone 0 up at each call, so they follow the new objects when a test
// loads the city again.
struct SecondController : ::testing::Test {
    City c;
    void load(bool bound = true) {
        c.loadCity({secondControllerZone(bound), {"Zona1", 1, lane(1), false, 0.0f, 100}});
        c.steps(2);
    }
    MissionController& m() { return *c.zone(0).controller; }
    ui::Button& button() { return *c.zone(0).button->getComponent<ui::Button>(); }
    int interstitialRequests() { return c.ads.counts(platform::AdKind::Interstitial).loadRequests; }
};

} // namespace

TEST_F(SecondController, ButtonWithoutASceneBindingNeverAccepts) {
    load(false);
    c.waitInZone(0, 100);
    EXPECT_TRUE(c.zone(0).button->activeSelf());
    EXPECT_EQ(c.zone(0).caption->text, "Accept mision 4");
    // Counted after the whole stay in the zone, so a listener added on entering or while waiting
    // would show. The click below then has nothing to run.
    EXPECT_EQ(button().listeners.count(), 0u) << "the stay adds no listener";
    button().click();
    c.steps(1);
    EXPECT_FALSE(m().misionaceptada);
}

TEST_F(SecondController, BoundButtonRunsTheSameMissionAndCountsTheCompletion) {
    load();
    c.acceptAt(0);
    EXPECT_TRUE(m().misionaceptada);
    EXPECT_EQ(c.description->text, "Drive to the harbour 4");
    // Accepting shuts the other zone's trigger; reaching the objective must open it again, as
    // checked further down.
    EXPECT_FALSE(c.zone(1).zone->getComponent<engine::Collider>()->enabled());
    c.run(2.0);
    // 30 seconds at the start less the 2 just run.
    EXPECT_EQ(c.countdown->text, "28.0");
    c.reachObjective(0);
    EXPECT_FALSE(m().misionaceptada);
    EXPECT_EQ(c.store.readInt("Int4"), 1);
    EXPECT_EQ(c.store.readInt("MisionesCompletadas"), 1);
    EXPECT_EQ(c.store.readInt("Dinero"), 100);
    EXPECT_EQ(c.interstitialsShown(), 1);
    EXPECT_EQ(c.description->text, "Mision completed \n \n Look for another mision");
    EXPECT_TRUE(c.zone(1).zone->getComponent<engine::Collider>()->enabled());
    c.run(3.1);
    EXPECT_FALSE(c.world.find("Zona4"));
}

TEST_F(SecondController, AcceptingAgainRepeatsTheStepsAndKeepsTheState) {
    load();
    c.acceptAt(0);
    const int requests = interstitialRequests();
    c.run(2.0);
    // Blanked so that the next check passes only if the second call writes the text again.
    c.description->text = "";
    m().AcceptMision();
    EXPECT_EQ(interstitialRequests(), requests + 1);
    EXPECT_EQ(c.description->text, "Drive to the harbour 4");
    EXPECT_TRUE(m().misionaceptada);
    EXPECT_TRUE(c.zone(0).objective->activeSelf());
    // Now 3.1 s after the first acceptance but only 1.1 s after the second, so each call has its
    // own pending clean-up.
    c.run(1.1);
    EXPECT_EQ(c.description->text, "") << "the first clean-up";
    // A marker for the second clean-up to erase, 5.1 s after the first acceptance and 3.1 s after
    // the second.
    c.description->text = "later";
    c.run(2.0);
    EXPECT_EQ(c.description->text, "") << "the second clean-up";
}

TEST_F(SecondController, SwitchesTheTriggersOfZonesFoundAtEachCallWhereMisionKeepsItsStartList) {
    struct Case {
        std::size_t zone;
        bool lateZoneSwitched;
    } cases[] = {{0, true}, {1, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.zone == 0 ? "Misioness" : "Mision");
        // A fresh city for each case, so the second does not inherit an accepted mission or
        // switched triggers.
        load();
        // Created after the load, so a list of zones made at the start cannot hold it.
        auto& late = c.world.createObject("Zona7");
        late.setTag("Mision");
        City::box(late, {6, 4, 6}, true);
        c.steps(1);
        c.acceptAt(k.zone);
        EXPECT_EQ(late.getComponent<engine::Collider>()->enabled(), !k.lateZoneSwitched);
    }
}

TEST_F(SecondController, AbandonButtonNeitherShowsForItNorFailsIt) {
    load();
    c.acceptAt(0);
    c.steps(2);
    EXPECT_FALSE(c.abandon->object().activeSelf());
    // Called directly although the button is hidden, to show that the operation itself passes this
    // controller over.
    c.abandoner->AbandonarLaMision();
    EXPECT_TRUE(m().misionaceptada);
    EXPECT_EQ(c.failedLabel->text, "");
}

TEST_F(SecondController, RecordNeverSwitchesItsZoneOffButSwitchesOffAMisionOfTheSameNumber) {
    // Stored before the city loads, so the record is already there when the zones start.
    c.store.writeInt("EntraUnaVez", 1);
    c.store.writeInt("Int4", 1);
    // Shares number 4, and with it the key Int4, so one record speaks for both zones.
    ZoneLayout plainFour{"Zona4b", 4, lane(2), false, 0.0f, 0};
    c.loadCity({secondControllerZone(), plainFour});
    c.steps(1);
    EXPECT_TRUE(c.zone(0).zone->activeSelf());
    EXPECT_FALSE(c.zone(1).zone->activeSelf());
}
