// The keyboard test player: the way it takes without a route, that it acts only on what it saw a
// quarter of a second ago, and the figure that matters: mission 0 won from the keys alone, with
// time to spare, in nine seeded tries of ten. The figures for both kinds of player, the route and
// today's keys against the map alone and the keys as they were, print with
//   citydrive_tests --gtest_also_run_disabled_tests --gtest_filter='KeyboardPlayer.DISABLED_*'
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "harness/keyboard_player.h"
#include "support/street_grid.h"

using namespace app;

namespace {

const std::filesystem::path kContent = std::filesystem::path(CITYDRIVE_SOURCE_DIR) / "content";

struct Tally {
    int won = 0, withTimeToSpare = 0;
    std::string lines;
};

Tally playMissionZero(KeyboardTrial::Kind kind, int tries) {
    Tally t;
    for (int seed = 1; seed <= tries; ++seed) {
        KeyboardTrial trial;
        trial.kind = kind;
        trial.seed = static_cast<std::uint32_t>(seed);
        const KeyboardTrialResult r = playMissionZeroWithKeys(kContent, trial);
        t.won += r.won;
        t.withTimeToSpare += r.won && r.secondsLeft >= 15.0f;
        t.lines += fmt::format("  seed {:2}: zone accepted at {:5.1f} s, {}\n", seed, r.secondsToZone, r.outcome);
    }
    return t;
}

} // namespace

TEST(KeyboardPlayer, WithoutARouteTakesTheStreetThatHeadsMostNearlyForTheTarget) {
    const auto g = test_support::grid();
    // From (0, 10) heading +z to (200, 180): up to the junction, then east twice, then north.
    const navigation::Route r = greedyRoute(g, {0, 10}, {0, 1}, {200, 180});
    ASSERT_GE(r.points.size(), 3u);
    EXPECT_EQ(r.points.front(), glm::vec2(0, 10));
    EXPECT_NEAR(glm::distance(r.points.back(), glm::vec2(200, 180)), 0.0f, 1e-3f);
    EXPECT_EQ(r.speeds.size(), r.points.size() - 1);
    for (std::size_t k = 1; k < r.points.size(); ++k)
        EXPECT_GT(glm::dot(r.points[k] - r.points[k - 1], glm::vec2(200, 180) - glm::vec2(0, 10)), 0.0f)
            << "every stretch heads for the target";
    // Pointing away from it, it does not turn on the spot: round the block.
    const navigation::Route back = greedyRoute(g, {0, 90}, {0, 1}, {0, 20});
    ASSERT_GE(back.points.size(), 4u);
    EXPECT_EQ(back.points[1], glm::vec2(0, 100));
}

TEST(KeyboardPlayer, ActsOnWhatItSawAQuarterOfASecondAgo) {
    KeyboardDriver d(0.25f, 1);
    Sight s;
    s.route.points = {{0, 0}, {0, 20}, {40, 20}};
    s.route.speeds = {10, 10};
    for (int frame = 0; frame < 15; ++frame) { // the first quarter of a second, standing at the start
        s.time = frame / 60.0f;
        d.see(s);
        const HeldKeys k = d.keys();
        EXPECT_FALSE(k.forward || k.left || k.right) << "nothing pressed before a reaction time passed, frame " << frame;
    }
    s.time = 15 / 60.0f;
    d.see(s);
    EXPECT_TRUE(d.keys().forward) << "a quarter of a second on, the route ahead asks for speed";
}

TEST(KeyboardPlayer, WinsMissionZeroWithTheKeysAloneWithTimeToSpare) {
    const Tally t = playMissionZero(KeyboardTrial::Kind::Guided, 10);
    EXPECT_GE(t.withTimeToSpare, 9) << "won with 15 s or more left, of 10 tries:\n" << t.lines;
}

TEST(KeyboardPlayer, DISABLED_FiguresForTheRouteAndTodaysKeysAgainstTheMapAloneAndTheKeysAsTheyWere) {
    for (auto [kind, name] : {std::pair{KeyboardTrial::Kind::Guided, "route and today's keys"},
                              std::pair{KeyboardTrial::Kind::Unguided, "map alone and the keys as they were"}}) {
        const Tally t = playMissionZero(kind, 10);
        std::printf("%s: won %d of 10, %d with 15 s or more left\n%s", name, t.won, t.withTimeToSpare, t.lines.c_str());
    }
}
