// Full-screen ads hold the game, as on a phone: while one shows, nothing of the world runs (the
// car under a held throttle, the countdown, the reward counter), only the ad's own clock; once it
// closes the game goes on from where it stood.
#include <gtest/gtest.h>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/string_cast.hpp>

#include "missions/mission_controller.h"
#include "support/shipped_session.h"
#include "ui/text_label.h"

namespace {

struct CityRun : testing_support::ShippedSession {
    void SetUp() override {
        ShippedSession::SetUp();
        session.loadNow(session.sceneEntry("Ciudad"));
    }
    engine::SceneObject& car() { return *world.findWithTag("Player"); }
    float speed() { return glm::length(car().transform().position() - last_); }
    glm::vec3 last_{0};
};

} // namespace

TEST_F(CityRun, AnAdShownMidDriveStopsTheCarAndTheCountdownUntilItCloses) {
    auto zone = world.find("Zona0");
    ASSERT_TRUE(zone);
    auto mission = zone->getComponent<MissionController>();
    ASSERT_TRUE(mission);
    run(1.5f); // the exit panel's interstitial loads
    mission->AcceptMision();
    world.input().setAxis("Vertical", 1.0f); // the throttle held down all along
    run(2.0f);
    const float countdown = mission->cuentatras;
    ASSERT_GT(countdown, 0.0f);
    ASSERT_LT(countdown, 70.0f) << "the countdown runs";

    world.input().pressKey("back"); // the exit panel, with its interstitial
    session.frame();
    ASSERT_TRUE(session.adShowing());
    const float countdownAtAd = mission->cuentatras;
    EXPECT_LT(countdownAtAd, countdown);
    const glm::vec3 at = car().transform().position();
    const double clock = world.time().time();
    run(3.0f);
    ASSERT_TRUE(session.adShowing()) << "a 5 s interstitial";
    EXPECT_EQ(car().transform().position(), at) << "the car stands under the ad, throttle or not";
    EXPECT_EQ(mission->cuentatras, countdownAtAd);
    EXPECT_EQ(world.time().time(), clock);

    session.ads()->closeShown();
    run(1.0f);
    EXPECT_GT(glm::distance(car().transform().position(), at), 1.0f) << "closed: the drive goes on";
    EXPECT_LT(mission->cuentatras, countdownAtAd);
}

TEST_F(CityRun, TheRewardTextShowsItsWholeTimeAfterTheAdOfACompletedMission) {
    auto zone = world.find("Zona0");
    auto mission = zone->getComponent<MissionController>();
    run(1.5f);
    mission->AcceptMision();
    run(1.5f); // the interstitial asked for at the acceptance loads
    auto objective = world.find("Objetivo0");
    ASSERT_TRUE(objective);
    car().transform().setPosition(objective->transform().position());
    auto label = world.find("MonedasGanadas")->getComponent<ui::TextLabel>();
    for (int i = 0; i < 120 && !session.adShowing(); ++i) session.frame();
    ASSERT_EQ(session.store()->readInt("Int0"), 1) << "reached: " << glm::to_string(car().transform().position());
    ASSERT_TRUE(session.adShowing()) << "a completed mission shows the interstitial";
    int frames = 0;
    for (; frames < 600 && session.adShowing(); ++frames) session.frame(); // the network ends it after its 5 s
    ASSERT_FALSE(session.adShowing());
    EXPECT_NEAR(frames * app::Session::kFrameTime, 5.0f, 0.1f);
    session.frame();
    EXPECT_EQ(label->text, "+150");
    run(4.5f);
    EXPECT_EQ(label->text, "+150") << "the reward is still up: its 5 s did not run under the ad";
    run(1.0f);
    EXPECT_EQ(label->text, "");
}
