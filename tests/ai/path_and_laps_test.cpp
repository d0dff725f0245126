// The waypoint path's drawing and the lap counter.
#include <gtest/gtest.h>

#include "ai/AIPositionController.h"
#include "ai/Pathh.h"
#include "ai_test_world.h"

using ai_test::AiWorld;

TEST(AiPathDrawing, AClosedChainOfLinesWithASphereAtEveryWaypoint) {
    // The lines expected for each set of points, in drawing order: line i ends at waypoint i and
    // starts at the one before it, with the first starting at the last waypoint to close the
    // chain.
    struct Row {
        std::vector<glm::vec3> points;
        std::vector<std::pair<glm::vec3, glm::vec3>> lines;
    };
    const glm::vec3 a{1, 0, 2}, b{5, 0, 2}, c{5, 1, 9};
    // A lone waypoint has no predecessor, so its line starts at the world origin, not at the root
    // standing at x = 100. Two waypoints give the same segment twice, once in each direction, so
    // the number of lines equals the number of waypoints in every row.
    for (const Row& r : {Row{{}, {}}, Row{{a}, {{{0, 0, 0}, a}}}, Row{{a, b}, {{b, a}, {a, b}}},
                         Row{{a, b, c}, {{c, a}, {a, b}, {b, c}}}}) {
        engine::World w;
        w.debugDraw().setShown(true); // the window's debug key
        auto& root = w.createObject("Path");
        root.transform().setPosition({100, 0, 0}); // the root itself is no waypoint
        auto& pathh = root.addComponent<Pathh>();
        pathh.lineColor = {0.2f, 0.4f, 0.6f, 1};
        for (const glm::vec3& p : r.points) w.createObject("P", &root).transform().setPosition(p);
        w.runFrames(1); // drawn with every frame's debug drawing
        const auto& lines = w.debugDraw().lines();
        // Asserted rather than expected, because the loop below indexes the expected lines by the
        // drawn count and would run past their end on a mismatch.
        ASSERT_EQ(lines.size(), r.lines.size()) << r.points.size() << " waypoints";
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].from, r.lines[i].first) << i;
            EXPECT_EQ(lines[i].to, r.lines[i].second) << i;
            EXPECT_EQ(lines[i].colour, pathh.lineColor);
        }
        ASSERT_EQ(w.debugDraw().spheres().size(), r.points.size());
        for (std::size_t i = 0; i < r.points.size(); ++i) {
            EXPECT_EQ(w.debugDraw().spheres()[i].centre, r.points[i]);
            EXPECT_EQ(w.debugDraw().spheres()[i].radius, 0.3f);
        }
    }
}

TEST(AiPathDrawing, BuiltOnlyWhileTheDebugDrawingIsShown) {
    engine::World w;
    auto& root = w.createObject("Path");
    root.addComponent<Pathh>();
    w.createObject("P", &root).transform().setPosition({1, 0, 0});
    w.runFrames(1);
    EXPECT_TRUE(w.debugDraw().lines().empty());
    EXPECT_TRUE(w.debugDraw().spheres().empty());
    w.debugDraw().setShown(true);
    w.runFrames(1);
    EXPECT_EQ(w.debugDraw().spheres().size(), 1u);
    w.debugDraw().setShown(false);
    w.runFrames(1);
    EXPECT_TRUE(w.debugDraw().spheres().empty()) << "switched off again, the next frame draws nothing";
}

TEST(AiPathDrawing, FollowsTheDriversRuleDepthFirstActiveOnly) {
    engine::World w;
    auto& root = w.createObject("Path");
    auto& pathh = root.addComponent<Pathh>();
    auto& a = w.createObject("A", &root);
    a.transform().setPosition({1, 0, 0});
    w.createObject("A1", &a).transform().setPosition({2, 0, 0});
    auto& off = w.createObject("Off", &root);
    off.transform().setPosition({9, 9, 9});
    off.setActive(false);
    w.createObject("B", &root).transform().setPosition({3, 0, 0});
    // Called directly, without a frame and without switching the debug drawing on, so nothing
    // clears the spheres between the two calls and both drawings stay in the list.
    pathh.drawGizmos();
    pathh.drawGizmos(); // rebuilt at every drawing, not appended to
    // Three active waypoints drawn twice make 6. If the second call appended to the waypoints of
    // the first it would draw six of its own, 9 in total. Indices 3 to 5 are the second drawing:
    // A, its child A1, then B, with the inactive Off left out.
    ASSERT_EQ(w.debugDraw().spheres().size(), 6u);
    EXPECT_EQ(w.debugDraw().spheres()[3].centre, glm::vec3(1, 0, 0));
    EXPECT_EQ(w.debugDraw().spheres()[4].centre, glm::vec3(2, 0, 0));
    EXPECT_EQ(w.debugDraw().spheres()[5].centre, glm::vec3(3, 0, 0));
}

namespace {

// A lap counter beside cars whose controls are off and whose world has no physics, so a car's
// target changes only when a test writes it.
struct LapWorld {
    AiWorld ai{false};
    std::vector<CarPropEngine*> cars;
    AIPositionController* laps = nullptr;

    explicit LapWorld(int carCount, int waypoints = 4) {
        ai.load("TestTrack", [&](engine::World& w) {
            auto& path = ai_support::buildPath(w, "Path", ai_test::straightAhead(waypoints));
            ai_support::AiCarTuning t;
            t.controlsEnabled = false;
            for (int i = 0; i < carCount; ++i)
                cars.push_back(&ai_support::buildAiCar(w, "IA" + std::to_string(i + 1), {10.0f * i, 0, 0}, 0, &path, t));
            laps = &w.createObject("Laps").addComponent<AIPositionController>();
        });
        ai.game.frames(1);
    }
    // Feeds the first car one target per frame, so the counter gets to see each value, repeats
    // included, and returns the laps counted so far. The count carries over between calls.
    int drive(const std::vector<int>& targets) {
        for (int n : targets) {
            cars[0]->currentNode = n;
            ai.game.frames(1);
        }
        return laps->currentAILap;
    }
};

} // namespace

TEST(AiLaps, ALapEachTimeTheTargetBecomesOneReArmedAtTwo) {
    struct Row {
        std::vector<int> targets;
        int laps;
    };
    // The counter starts armed, so the first 1 counts whatever came before it, as in 3, 2, 1. In
    // 0, 1, 0, 1 the second 1 is ignored because no 2 came between, while 1, 2, 1, 2, 1 is
    // re-armed twice and gives 3.
    for (const Row& r : {Row{{0, 0, 0}, 0}, Row{{0, 1}, 1}, Row{{0, 1, 1, 1}, 1}, Row{{0, 1, 0, 1}, 1},
                         Row{{0, 1, 2, 3, 0, 1}, 2}, Row{{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2}, 3}, Row{{1, 2, 1, 2, 1}, 3},
                         Row{{3, 2, 1}, 1}}) {
        LapWorld l(1);
        std::string seq;
        for (int n : r.targets) seq += std::to_string(n);
        EXPECT_EQ(l.drive(r.targets), r.laps) << "targets " << seq;
    }
}

// With two waypoints the target is 0 or 1 and never reaches 2, so after the first lap the counter
// is not armed again however often the car goes round.
TEST(AiLaps, OnATwoWaypointPathOnlyTheFirstLapCounts) {
    AiWorld ai;
    CarPropEngine* car = nullptr;
    AIPositionController* laps = nullptr;
    ai.load("TestTrack", [&](engine::World& w) {
        ai_support::addBox(w, "Ground", {0, -0.5f, 0}, {400, 1, 400});
        auto& path = ai_support::buildPath(w, "Path", {{0, 0, 30}, {0, 0, -30}});
        car = &ai_support::buildAiCar(w, "IA1", {0, 0, 0}, 0, &path);
        laps = &w.createObject("Laps").addComponent<AIPositionController>();
    });
    int wraps = 0, last = 0;
    for (int i = 0; i < 60 * 60; ++i) {
        ai.game.frames(1);
        // A wrap is the target going from 1 back to 0. The assertion on it below proves the car
        // really did keep circulating, so a count of 1 is not just a car that stopped.
        if (car->currentNode == 0 && last == 1) ++wraps;
        last = car->currentNode;
    }
    ASSERT_GE(wraps, 2) << "the car shuttles between the two waypoints";
    EXPECT_EQ(laps->currentAILap, 1);
}

TEST(AiLaps, CountsTheFirstCarFoundAndNothingWithoutACar) {
    LapWorld l(2);
    EXPECT_EQ(l.laps->car().get(), l.cars[0]);
    // Target 1 would count as a lap at once on the watched car, as the table of targets above
    // shows, so a count still at 0 means this car is ignored.
    l.cars[1]->currentNode = 1;
    l.ai.game.frames(2);
    EXPECT_EQ(l.laps->currentAILap, 0) << "the second car is not counted";

    AiWorld empty(false);
    AIPositionController* laps = nullptr;
    empty.load("TestTrack", [&](engine::World& w) { laps = &w.createObject("Laps").addComponent<AIPositionController>(); });
    empty.game.frames(30);
    EXPECT_EQ(laps->currentAILap, 0);
    EXPECT_TRUE(empty.world.log().lines().empty()) << "a scene without AI cars is not an error";
}
