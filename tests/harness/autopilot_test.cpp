// The autopilot's route follower: the planned speeds and the steering side; and `drive-to` failing
// with a message that says why when the target cannot be reached.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "harness/autopilot.h"
#include "navigation/road_graph.h"
#include "support/street_grid.h"
#include "platform/memory_store.h"

using namespace app;
using test_support::grid;

// Drives the route follower with hand-made car poses, then plays whole scripts through a session,
// to pin planned speeds, steering signs and failure texts. In the follower tests the route is set
// first; each drive call takes a position, a heading and a speed and returns the axes, and
// allowedSpeed and atEnd are read after it for that pose. In the script tests one session lives in
// the fixture, and run puts a new runner with the drive-to command around it and hands back the
// exit code with the printed text.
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

    // Half a unit short of the end at (100, 100) and facing along the last street, so the limit
    // drops from the street's 10 to the arrival speed.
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
    // Facing +z, right is +x, so x = -3 lies 3 units left of the route. Together with the next
    // check this asks for a partial correction, above 0 and below 1.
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
        // Must come before run: a script naming an unknown command is rejected as malformed before
        // its first line executes.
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
    // The cases share one session, so each script begins with its own load. The text is searched
    // for a fragment because measured positions and times surround it.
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
