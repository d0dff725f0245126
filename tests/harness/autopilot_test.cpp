// The autopilot's road graph and route follower: refused graph files, routes that keep right and
// never turn on the spot, the planned speeds and the steering side; and `drive-to` failing with a
// message that says why when the target cannot be reached.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "harness/autopilot.h"
#include "app/road_graph.h"
#include "platform/memory_store.h"

using namespace app;

namespace {

// A 3 × 3 grid of junctions 100 m apart: node (i, j) is at x = 100 i, z = 100 j, number 3 i + j.
RoadGraph grid(float lane = 0.0f) {
    RoadGraph g;
    g.scene = "Grid";
    g.laneOffset = lane;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) g.nodes.emplace_back(100.0f * i, 100.0f * j);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            if (i + 1 < 3) g.edges.push_back({3 * i + j, 3 * (i + 1) + j, 15.0f});
            if (j + 1 < 3) g.edges.push_back({3 * i + j, 3 * i + j + 1, 10.0f});
        }
    return g;
}

float routeLength(const Route& r) {
    float len = 0;
    for (std::size_t k = 1; k < r.points.size(); ++k) len += glm::distance(r.points[k - 1], r.points[k]);
    return len;
}

float turnDegrees(glm::vec2 a, glm::vec2 b) {
    return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
}

std::filesystem::path writeTemp(const std::string& name, const std::string& text) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "citydrive_autopilot_test";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / name;
    std::ofstream(file) << text;
    return file;
}

} // namespace

TEST(RoadGraphFile, RefusesBadFilesNamingTheValue) {
    struct Case {
        const char* text;
        const char* where;
    } cases[] = {
        {"not json", ": /: not a JSON object"},
        {R"({"nodes": [], "edges": []})", "/scene: expected the scene's name"},
        {R"({"scene": "S", "nodes": [[0, 0], [1]], "edges": []})", "/nodes/1: expected [x, z]"},
        {R"({"scene": "S", "nodes": [[0, 0], [1, 0]], "edges": [[0, 2, 5]]})", "/edges/0/1: no node 2 (there are 2)"},
        {R"({"scene": "S", "nodes": [[0, 0], [1, 0]], "edges": [[0, 1, 0]]})", "/edges/0/2: a speed limit is above 0"},
        {R"({"scene": "S", "nodes": [[0, 0], [1, 0]], "edges": [[1, 1, 5]]})", "/edges/0: an edge joins two different nodes"},
        {R"({"scene": "S", "nodes": [[0, "a"]], "edges": []})", "/nodes/0/1: expected a number"},
    };
    for (const Case& c : cases) {
        const auto file = writeTemp("bad_roads.json", c.text);
        try {
            RoadGraph::fromFile(file);
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const RoadGraphError& e) {
            EXPECT_NE(std::string(e.what()).find(file.generic_string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << c.text << " -> " << e.what();
        }
    }
}

TEST(RoadGraphFile, TheCityGraphIsFoundByItsSceneName) {
    const auto folder = std::filesystem::path(CITYDRIVE_SOURCE_DIR) / "content/scenes";
    const auto city = RoadGraph::forScene(folder, "Ciudad");
    ASSERT_TRUE(city);
    EXPECT_GT(city->laneOffset, 0.0f);
    EXPECT_FALSE(RoadGraph::forScene(folder, "NoSuchScene"));
}

TEST(RoadGraphPlan, RoutesFollowTheStreetsWithoutTurningOnTheSpot) {
    const RoadGraph g = grid();
    struct Case {
        const char* what;
        glm::vec2 from, heading, target;
        float length;   // expected route length
        int points;     // expected point count
    } cases[] = {
        {"ahead on the same street", {0, 20}, {0, 1}, {0, 80}, 60, 2},
        {"one corner", {0, 20}, {0, 1}, {50, 100}, 130, 3},
        // Behind on the same street: on to the junction and round the block, never back.
        {"behind, round the block", {0, 80}, {0, 1}, {0, 20}, 20 + 100 + 100 + 100 + 20, 6},
        {"a target off the streets goes to the nearest street point", {0, 20}, {0, 1}, {3, 80}, 60, 2},
    };
    for (const Case& c : cases) {
        const Route r = g.plan(c.from, c.heading, c.target);
        ASSERT_GE(r.points.size(), 2u) << c.what;
        EXPECT_NEAR(routeLength(r), c.length, 0.5f) << c.what;
        EXPECT_EQ(static_cast<int>(r.points.size()), c.points) << c.what;
        EXPECT_EQ(r.speeds.size(), r.points.size() - 1) << c.what;
        EXPECT_GT(glm::dot(r.points[1] - r.points[0], c.heading), 0.0f) << c.what << ": starts the way the car points";
        for (std::size_t k = 1; k + 1 < r.points.size(); ++k)
            EXPECT_LT(turnDegrees(r.points[k] - r.points[k - 1], r.points[k + 1] - r.points[k]), 170.0f) << c.what;
    }
}

TEST(RoadGraphPlan, EachStretchCarriesItsStreetsLimit) {
    const Route r = grid().plan({0, 20}, {0, 1}, {50, 100});
    ASSERT_EQ(r.speeds.size(), 2u);
    EXPECT_EQ(r.speeds[0], 10.0f); // north along x = 0
    EXPECT_EQ(r.speeds[1], 15.0f); // east along z = 100
}

TEST(RoadGraphPlan, NoStreetLeadsToAnUnconnectedPlace) {
    RoadGraph g = grid();
    g.nodes.emplace_back(1000.0f, 1000.0f);
    g.nodes.emplace_back(1100.0f, 1000.0f);
    g.edges.push_back({9, 10, 10.0f});
    EXPECT_TRUE(g.plan({0, 20}, {0, 1}, {1050, 1000}).points.empty());
}

TEST(RoadGraphPlan, KeepsRightOfTheCentreLineThroughCorners) {
    const Route r = grid(2.5f).plan({0, 20}, {0, 1}, {50, 100});
    ASSERT_EQ(r.points.size(), 3u);
    EXPECT_NEAR(r.points[0].x, 2.5f, 1e-4f);      // heading north, right is +x
    EXPECT_NEAR(r.points[1].x, 2.5f, 1e-4f);      // the corner, mitred: right of both streets
    EXPECT_NEAR(r.points[1].y, 97.5f, 1e-4f);
    EXPECT_NEAR(r.points[2].y, 97.5f, 1e-4f);     // heading east, right is -z
}

TEST(RouteFollower, SlowsForCornersAndTheStopAndSteersTowardTheRoute) {
    RouteFollower f;
    EXPECT_EQ(f.cornerSpeed(5.0f), std::numeric_limits<float>::infinity());
    EXPECT_GT(f.cornerSpeed(45.0f), f.cornerSpeed(90.0f));
    EXPECT_GT(f.cornerSpeed(90.0f), f.cornerSpeed(135.0f));

    f.setRoute(grid().plan({0, 0}, {0, 1}, {100, 100}));
    CarPose car{{0, 0}, {0, 1}, 0};
    f.drive(car);
    EXPECT_EQ(f.allowedSpeed(), 10.0f) << "the street's limit far from the corner";
    car.position = {0, 98};
    f.drive(car);
    EXPECT_LT(f.allowedSpeed(), 10.0f) << "slower just before the right turn";
    EXPECT_GT(f.drive({{0, 98}, {0, 1}, 8}).horizontal, 0.0f) << "the turn to the east is a right turn";

    car.position = {99.5f, 100};
    car.forward = {1, 0};
    f.drive(car);
    EXPECT_EQ(f.allowedSpeed(), AutopilotTuning{}.arrivalSpeed) << "creeping in at the end";
    EXPECT_TRUE(f.atEnd());
    EXPECT_LT(f.drive({{99.5f, 100}, {1, 0}, 8}).vertical, 0.0f) << "too fast at the end: brakes";
}

TEST(RouteFollower, StraightAheadOnTheRouteNeedsNoSteering) {
    RouteFollower f;
    f.setRoute(grid().plan({0, 0}, {0, 1}, {0, 200}));
    const Axes a = f.drive({{0, 10}, {0, 1}, 5});
    EXPECT_NEAR(a.horizontal, 0.0f, 1e-4f);
    EXPECT_GT(a.vertical, 0.0f);
    EXPECT_LT(f.drive({{-3, 10}, {0, 1}, 5}).horizontal, 1.0f);
    EXPECT_GT(f.drive({{-3, 10}, {0, 1}, 5}).horizontal, 0.0f) << "left of the route: steers right";
}

namespace {

struct DriveToTest : ::testing::Test {
    Session session{std::filesystem::path(CITYDRIVE_SOURCE_DIR) / "content"};
    DriveToTest() {
        session.world().log().setEcho(false);
        session.readContent();
        session.setStore(std::make_unique<platform::MemoryStore>());
    }
    std::pair<int, std::string> run(const std::string& script) {
        std::ostringstream out;
        std::istringstream in(script);
        ScenarioRunner runner(session, out);
        addAutopilotCommands(runner);
        const int code = runner.run(in);
        return {code, out.str()};
    }
};

} // namespace

TEST_F(DriveToTest, FailsWithAMessageThatSaysWhy) {
    const std::string city = "load " + std::string(CITYDRIVE_SOURCE_DIR) + "/content/scenes/city.json\n";
    const std::string drive = "load " + std::string(CITYDRIVE_SOURCE_DIR) + "/content/scenes/test_drive.json\n";
    struct Case {
        std::string script;
        const char* says;
    } cases[] = {
        {city + "drive-to Zona7 3", "drive-to Zona7: not reached after 3.0 s; the car is at ("},
        {city + "drive-to Objetivo0", "Objetivo0' is not active"},
        {drive + "drive-to Coche1", "no road graph for the scene"},
        {city + "drive-to Nowhere", "no object 'Nowhere'"},
        // A building put across the street: it backs off and tries again six times, then gives up.
        {city + "move Edificio4_1_11 0 0.15 -320\nframes 2\ndrive-to Zona0 120", "drive-to Zona0: stuck after"},
    };
    for (const Case& c : cases) {
        const auto [code, out] = run(c.script);
        EXPECT_EQ(code, ScenarioRunner::kFailed) << c.script << "\n" << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.script << "\n" << out;
    }
}

TEST_F(DriveToTest, AZoneIsReachedByStoppingInsideIt) {
    const std::string script = "load " + std::string(CITYDRIVE_SOURCE_DIR) + "/content/scenes/city.json\n"
                               "drive-to Zona0\n"
                               "expect speed Coche1 < 1\n"
                               "expect active BotonMision0 == true\n";
    const auto [code, out] = run(script);
    EXPECT_EQ(code, ScenarioRunner::kPassed) << out;
    EXPECT_NE(out.find("drive-to Zona0: reached in "), std::string::npos) << out;
}
