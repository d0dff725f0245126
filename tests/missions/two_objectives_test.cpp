// Missions with a second objective: the second is switched on once the first is reached and
// counts once it has been reached and removed; abandoning or timing out sends the mission back
// to its first objective only when that objective is still there to be cleared.
#include <gtest/gtest.h>

#include "support/missions_world.h"

using testing_missions::City;
using testing_missions::lane;
using testing_missions::ZoneLayout;

namespace {

// The two pointers don't own anything: the world does. They are null until load() runs and each
// load() replaces them, so a test that loads in a loop must not keep copies from an earlier round.
struct TwoObjectives : ::testing::Test {
    City c;
    engine::SceneObject* second = nullptr;
    Objetivos* secondFlag = nullptr;

    // Zona3: first objective "Objetivo3", then "Objetivo3b" with a reward of 300. When the first
    // objective is an objective zone it carries a Mision of its own and stays in the scene.
    void load(bool firstIsObjectiveZone, bool timed = false, float limit = 0.0f) {
        // The extra objects can't be expressed in a ZoneLayout, so they are made in the callback,
        // which works on the world being loaded and uses zone 0's controller and objective to link
        // them.
        c.loadCity({{"Zona3", 3, lane(0), timed, limit, 0}, {"Zona4", 4, lane(2), false, 0.0f, 100}},
                   [this, firstIsObjectiveZone](engine::World& w) {
                       second = &w.createObject("Objetivo3b");
                       second->setTag("ObjetivoMision");
                       second->transform().setPosition(lane(0) + glm::vec3(30, 1, 60));
                       City::box(*second, {4, 4, 4}, true);
                       second->addComponent<render::MeshRenderer>();
                       secondFlag = &second->addComponent<Objetivos>();
                       second->addComponent<ConseguirMonedas>().recompensa = 300;
                       // Starts switched off, so if it is active later, the mission has switched
                       // it on.
                       second->setActive(false);
                       // This link is what gives the mission its second objective; it points to
                       // the Objetivos component, not to the scene object.
                       c.zone(0).controller->_SegundaMision = secondFlag;
                       if (firstIsObjectiveZone) {
                           // The Mision on the objective itself is the only difference between the
                           // two variants, and it decides whether the first objective survives
                           // being reached.
                           auto& inner = c.zone(0).objective->addComponent<Mision>();
                           inner.Descripcion = "Now the lighthouse";
                       }
                   });
        c.steps(2);
    }
    Mision& m() { return c.mision(0); }
    bool firstFlag() { return m().firstObjectiveReached(); }
};

} // namespace

TEST_F(TwoObjectives, FirstObjectiveSwitchesOnTheSecondThenTheSecondCompletes) {
    // Reaching the first objective before or after the briefing is cleared makes no difference:
    // the zone stays until the mission is over.
    for (double reachAfter : {1.0, 4.0}) {
        SCOPED_TRACE(testing::Message() << "first objective after " << reachAfter << " s");
        load(false);
        c.acceptAt(0);
        c.run(reachAfter);
        c.reachObjective(0);
        EXPECT_TRUE(m().misionaceptada);
        EXPECT_TRUE(second->activeSelf());
        EXPECT_FALSE(c.zone(1).zone->getComponent<engine::Collider>()->enabled()) << "zones stay closed";

        // Either way this passes the 3 s clean-up of the briefing: 1.0 + 3.5 = 4.5 s after
        // acceptance in the first round, 4.0 + 3.5 = 7.5 s in the second.
        c.run(3.5);
        ASSERT_TRUE(c.world.find("Zona3")) << "a running mission keeps its zone";
        EXPECT_FALSE(c.world.find("Objetivo3")) << "a plain objective goes 0.1 s after it is reached";
        EXPECT_TRUE(m().misionaceptada);

        c.reach(*second);
        // The reward is paid on contact, one frame before the mission counts as completed, so for
        // that frame the money is in the store while Int3 is still 0.
        EXPECT_EQ(c.store.readInt("Dinero"), 300);
        EXPECT_TRUE(m().misionaceptada) << "the second objective is still there in this frame";
        EXPECT_EQ(c.store.readInt("Int3"), 0);
        c.steps(1);
        EXPECT_FALSE(m().misionaceptada);
        EXPECT_EQ(c.store.readInt("Int3"), 1);
        EXPECT_EQ(c.description->text, "Mision completed \n \n Look for another mision");
        c.run(3.1);
        EXPECT_FALSE(c.world.find("Zona3"));
        // The next round uses the same store: a leftover Int3 of 1 would mark the mission as done
        // before it starts, and the balance would reach 600.
        c.store.writeInt("Int3", 0);
        c.store.writeInt("Dinero", 0);
    }
}

TEST_F(TwoObjectives, AbandonAfterTheFirstObjectiveStartsOverOnlyWhereTheFirstStillExists) {
    struct Case {
        bool objectiveZone;
        bool secondOnAtNextAcceptance;
    } cases[] = {{true, false}, {false, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.objectiveZone ? "first objective is an objective zone" : "plain first objective");
        load(k.objectiveZone);
        c.acceptAt(0);
        c.run(4.0);
        c.reachObjective(0);
        c.carOut();
        // Longer than the 0.1 s after which a plain objective is removed, so in the second case
        // the first objective is gone before the mission is abandoned.
        c.run(0.5);
        ASSERT_TRUE(firstFlag());
        ASSERT_TRUE(second->activeSelf());
        // Earlier steps may have logged this line too, so only the increase caused by the abandon
        // is checked.
        const std::size_t lines = c.world.log().count("Existe una segunda mision");
        c.abandon->click();
        EXPECT_FALSE(m().misionaceptada);
        EXPECT_FALSE(second->activeSelf());
        // The flag is cleared only if the first objective still exists. For a plain one it stays
        // true, and the next acceptance then goes on from the second objective.
        EXPECT_EQ(firstFlag(), !k.objectiveZone);
        EXPECT_EQ(c.world.log().count("Existe una segunda mision"), lines + 1);

        c.run(3.0);
        c.acceptAt(0);
        c.steps(1);
        EXPECT_TRUE(m().misionaceptada);
        // One step after acceptance the kept flag has already switched the second objective on;
        // with the flag cleared it stays off until the first is reached again.
        EXPECT_EQ(second->activeSelf(), k.secondOnAtNextAcceptance);
    }
}

TEST_F(TwoObjectives, ObjectiveZoneHidesWhenReachedComesBackAndShowsItsOwnBriefing) {
    load(true);
    c.acceptAt(0);
    c.run(4.0);
    // The reference can be held through the whole test because an objective zone is switched off
    // but not removed.
    engine::SceneObject& first = *c.zone(0).objective;
    c.reach(first);
    EXPECT_TRUE(c.zone(0).objetivos->completado);
    EXPECT_EQ(c.description->text, "Now the lighthouse");
    // Hidden by turning off its renderer and collider, not the object, which becomes inactive only
    // at the end of its own clean-up.
    EXPECT_FALSE(first.getComponent<render::MeshRenderer>()->enabled());
    EXPECT_FALSE(first.getComponent<engine::Collider>()->enabled());
    c.carOut();
    c.run(2.6);
    EXPECT_TRUE(first.getComponent<render::MeshRenderer>()->enabled());
    EXPECT_TRUE(first.getComponent<engine::Collider>()->enabled());
    // About 3.1 s after contact, so the inner mission's own 3 s clean-up has run.
    c.run(0.5);
    EXPECT_FALSE(first.activeSelf()) << "its own clean-up puts it away";
    EXPECT_EQ(c.description->text, "");
    EXPECT_TRUE(c.world.find("Zona3"));
}

TEST_F(TwoObjectives, TimeOutAfterTheFirstWasRemovedGoesStraightToTheSecondNextTime) {
    load(false, true, 8.0f);
    c.acceptAt(0);
    c.run(4.0);
    c.reachObjective(0);
    c.carOut();
    c.run(1.0);
    // 8 s less the 4 s before the first objective and the 1 s after it; reaching the first neither
    // stops nor refills the countdown.
    EXPECT_EQ(c.countdown->text, "3.0") << "the countdown runs on towards the second objective";
    // More than the 3.0 s left, so time runs out before the second objective is reached.
    c.run(3.5);
    ASSERT_FALSE(m().misionaceptada);
    EXPECT_EQ(c.description->text, "Failed mision");
    c.run(2.6);

    c.acceptAt(0);
    c.steps(1);
    EXPECT_TRUE(second->activeSelf());
    // Past the 3 s clean-up of the new briefing but well under the 8 s limit, so the mission is
    // still running when the second objective is reached.
    c.run(3.5);
    ASSERT_TRUE(c.world.find("Zona3")) << "the briefing's clean-up leaves a running mission's zone";
    c.reach(*second);
    c.steps(1);
    EXPECT_EQ(c.store.readInt("Int3"), 1);
}
