// The road graph: refused graph files, the city's graph found by its scene, and routes that follow
// the streets, keep right and never turn on the spot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "navigation/road_graph.h"
#include "support/street_grid.h"

using namespace navigation;
using test_support::grid;

namespace {

// Writes into one fixed folder, so the same name replaces the earlier text. The stream is a
// temporary that closes at the end of its statement, so the text is on disk before the path is
// returned.
std::filesystem::path writeTemp(const std::string& name, const std::string& text) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "citydrive_road_graph_test";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / name;
    std::ofstream(file) << text;
    return file;
}


// Angle between two directions: 0 for straight on, 90 for a street corner, 180 for a reversal. The
// clamp keeps rounding from pushing the dot product past 1, where acos gives NaN. Neither vector
// may have zero length.
float turnDegrees(glm::vec2 a, glm::vec2 b) {
    return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
}

} // namespace

TEST(RoadGraphFile, RefusesBadFilesNamingTheValue) {
    // The expected text is the place inside the JSON plus the complaint. With two nodes the valid
    // indices are 0 and 1, so the edge [0, 2, 5] is refused at /edges/0/1, its second entry.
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
            // Reached only when loading did not throw.
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const RoadGraphError& e) {
            // The message must name the file as well as the place in it; generic_string gives
            // forward slashes on each platform.
            EXPECT_NE(std::string(e.what()).find(file.generic_string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << c.text << " -> " << e.what();
        }
    }
}

TEST(RoadGraphFile, TheCityGraphIsFoundByItsSceneName) {
    // Reads the game's real scene folder from the source tree, not a made-up file.
    const auto folder = std::filesystem::path(CITYDRIVE_SOURCE_DIR) / "content/scenes";
    const auto city = RoadGraph::forScene(folder, "Ciudad");
    ASSERT_TRUE(city);
    EXPECT_GT(city->laneOffset, 0.0f);
    // An unknown scene gives an empty result rather than an exception.
    EXPECT_FALSE(RoadGraph::forScene(folder, "NoSuchScene"));
}

TEST(RoadGraphPlan, RoutesFollowTheStreetsWithoutTurningOnTheSpot) {
    const RoadGraph g = grid();
    // Points are (x, z) pairs. For one corner, 80 up the street x = 0 to z = 100 and 50 along it
    // make 130, with three points: start, corner, target. Round the block has four corners between
    // its two ends, hence six.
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
        // Guards the indexing of points[1] and the size less one below.
        ASSERT_GE(r.points.size(), 2u) << c.what;
        EXPECT_NEAR(routeLength(r), c.length, 0.5f) << c.what;
        EXPECT_EQ(static_cast<int>(r.points.size()), c.points) << c.what;
        // A speed belongs to the stretch between two points, so there is one fewer than points.
        EXPECT_EQ(r.speeds.size(), r.points.size() - 1) << c.what;
        // A positive dot product puts the first stretch within 90 degrees of the heading.
        EXPECT_GT(glm::dot(r.points[1] - r.points[0], c.heading), 0.0f) << c.what << ": starts the way the car points";
        // Visits inner points only, since a turn needs a stretch on both sides. A 90 degree corner
        // passes the limit of 170, a turn on the spot at 180 does not.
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
    // The two nodes just added have indices 9 and 10 after the grid's nine, and this edge joins
    // them only to each other. The target lies halfway along it, so its nearest street is one the
    // car cannot reach, and the whole route comes back empty.
    g.edges.push_back({9, 10, 10.0f});
    EXPECT_TRUE(g.plan({0, 20}, {0, 1}, {1050, 1000}).points.empty());
}

TEST(RoadGraphPlan, KeepsRightOfTheCentreLineThroughCorners) {
    // An offset of 2.5 moves the street x = 0 to x = 2.5 and the street z = 100 to z = 97.5; the
    // corner is where the moved lines meet. A point's y holds world z.
    const Route r = grid(2.5f).plan({0, 20}, {0, 1}, {50, 100});
    ASSERT_EQ(r.points.size(), 3u);
    EXPECT_NEAR(r.points[0].x, 2.5f, 1e-4f);      // heading north, right is +x
    EXPECT_NEAR(r.points[1].x, 2.5f, 1e-4f);      // the corner, mitred: right of both streets
    EXPECT_NEAR(r.points[1].y, 97.5f, 1e-4f);
    EXPECT_NEAR(r.points[2].y, 97.5f, 1e-4f);     // heading east, right is -z
}

