// A whole timed mission driven with the touch axes only: up to the zone, brake, accept, and on
// to the objective, with the physics doing the driving.
#include <gtest/gtest.h>

#include "support/missions_world.h"

using testing_missions::City;

TEST(DrivenMission, TouchAxesTakeTheCarIntoTheZoneAndOnToTheObjective) {
    City c;
    c.loadCity({{"Zona1", 1, {0, 0, 0}, true, 60.0f, 100}});
    c.carAt({0, 0, -12});
    c.steps(20);
    engine::Input& in = c.world.input();

    in.setAxis(engine::kVerticalAxis, 1.0f);
    c.run(2.0);
    in.setAxis(engine::kVerticalAxis, -1.0f); // brakes while rolling forward
    c.run(1.5);
    in.setAxis(engine::kVerticalAxis, 0.0f);
    c.run(1.0);
    ASSERT_TRUE(c.zone(0).button->activeSelf()) << "the car stopped inside the zone";
    EXPECT_NE(c.speed->text, "");
    ASSERT_TRUE(c.zone(0).button->getComponent<ui::Button>()->click());

    in.setAxis(engine::kVerticalAxis, 1.0f);
    for (int i = 0; i < 20 && c.store.readInt("Int1") == 0; ++i) c.run(0.5);
    EXPECT_EQ(c.store.readInt("Int1"), 1);
    EXPECT_EQ(c.store.readInt("Dinero"), 100);
    EXPECT_EQ(c.store.readInt("MisionesCompletadas"), 1);
    EXPECT_GT(c.car->transform().position().z, 50.0f);
    EXPECT_GT(c.mision(0).cuentatras, 0.0f);
}
