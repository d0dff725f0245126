// The route guide on the minimap: the way along the streets to the nearest open zone by road (not
// as the crow flies), the running objective before any zone, the part behind the car dropped, a new
// plan once the car leaves the route, nothing drawn when there is nothing to guide to, and a bad
// streets file reported once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "hud/RouteGuide.h"
#include "navigation/street_maps.h"
#include "render/render.h"
#include "support/frontend_world.h"
#include "support/street_grid.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMapLayer = 10;

fs::path writeStreets(const std::string& text) {
    const fs::path dir = fs::temp_directory_path() / ("citydrive_route_guide_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "grid_roads.json") << text;
    return dir;
}

std::string gridFile() {
    const navigation::RoadGraph g = test_support::grid();
    nlohmann::json j{{"scene", "Grid"}, {"nodes", nlohmann::json::array()}, {"edges", nlohmann::json::array()}};
    for (glm::vec2 n : g.nodes) j["nodes"].push_back({n.x, n.y});
    for (const auto& e : g.edges) j["edges"].push_back({e.from, e.to, e.speed});
    return j.dump();
}

struct RouteGuideTest : ::testing::Test {
    testing_frontend::FrontendWorld g;
    fs::path folder = writeStreets(gridFile());
    navigation::StreetMaps streets{folder};
    engine::SceneObject* car = nullptr;
    RouteGuide* guide = nullptr;

    void SetUp() override {
        g.world.provide(streets);
        g.chain({{"Grid", [this](engine::World& w) { build(w); }}});
        g.enter("Grid");
    }
    void TearDown() override { fs::remove_all(folder); }

    void build(engine::World& w) {
        car = &w.createObject("Coche1");
        car->setTag("Player");
        place(0, 10); // on the street x = 0, heading +z
        auto& ruta = w.createObject("Ruta");
        ruta.setLayer(kMapLayer);
        guide = &ruta.addComponent<RouteGuide>();
        // Behind the car as the crow flies, but with no U-turns the long way round by road.
        zone(w, "ZonaDetras", {0, -5});
        zone(w, "ZonaDelante", {100, 100});
    }
    engine::SceneObject& zone(engine::World& w, const char* name, glm::vec2 at, const char* tag = "Mision") {
        auto& z = w.createObject(name);
        z.setTag(tag);
        z.transform().setPosition({at.x, 1, at.y});
        return z;
    }
    void place(float x, float z, float headingDegrees = 0) {
        car->transform().setPositionAndRotation({x, 0.5f, z},
                                                glm::angleAxis(glm::radians(headingDegrees), glm::vec3(0, 1, 0)));
    }
    std::vector<engine::SceneObject*> shownBars() const {
        std::vector<engine::SceneObject*> out;
        for (engine::SceneObject* c : guide->object().children())
            if (c->activeInHierarchy()) out.push_back(c);
        return out;
    }
    glm::vec2 first() const { return guide->route().points.front(); }
    glm::vec2 last() const { return guide->route().points.back(); }
};

} // namespace

TEST_F(RouteGuideTest, LeadsAlongTheStreetsToTheZoneNearestByRoad) {
    g.frames(1);
    ASSERT_TRUE(guide->target());
    EXPECT_EQ(guide->target()->name(), "ZonaDelante");
    ASSERT_GE(guide->route().points.size(), 3u);
    EXPECT_NEAR(glm::distance(first(), glm::vec2(0, 10)), 0.0f, 1e-3f) << "from the car";
    EXPECT_NEAR(glm::distance(last(), glm::vec2(100, 100)), 0.0f, 1e-3f);
    EXPECT_NEAR(navigation::routeLength(guide->route()), 190.0f, 1e-2f);

    const auto bars = shownBars();
    ASSERT_EQ(bars.size(), guide->route().points.size() - 1);
    for (engine::SceneObject* bar : bars) {
        EXPECT_EQ(bar->layer(), kMapLayer) << "only the minimap sees it";
        EXPECT_FLOAT_EQ(bar->transform().position().y, guide->height);
        EXPECT_EQ(bar->getComponent<render::MeshRenderer>()->material().name, "map_route");
    }
    // The first bar lies along the street ahead, from the car to the junction, half a width longer
    // at each end.
    EXPECT_NEAR(bars[0]->transform().position().x, 0.0f, 1e-3f);
    EXPECT_NEAR(bars[0]->transform().position().z, 55.0f, 1e-3f);
    EXPECT_NEAR(bars[0]->transform().localScale().z, 90.0f + guide->width, 1e-3f);
}

TEST_F(RouteGuideTest, TheRunningObjectiveComesBeforeAnyZone) {
    g.frames(1);
    auto& objective = zone(g.world, "Objetivo", {200, 200}, "ObjetivoMision");
    g.frames(1);
    EXPECT_EQ(guide->target(), objective.handle());
    EXPECT_NEAR(glm::distance(last(), glm::vec2(200, 200)), 0.0f, 1e-3f);
    objective.setActive(false); // reached: back to the zones
    g.frames(1);
    EXPECT_EQ(guide->target()->name(), "ZonaDelante");
}

TEST_F(RouteGuideTest, DropsWhatIsBehindTheCarAndPlansAgainOnceItLeavesTheRoute) {
    g.frames(1);
    const std::size_t planned = guide->route().points.size();
    place(0, 60);
    g.frames(1);
    EXPECT_NEAR(glm::distance(first(), glm::vec2(0, 60)), 0.0f, 1e-3f);
    EXPECT_EQ(guide->route().points.size(), planned);
    EXPECT_NEAR(shownBars()[0]->transform().localScale().z, 40.0f + guide->width, 1e-3f);

    place(5, 60);
    g.frames(1);
    EXPECT_NEAR(glm::distance(first(), glm::vec2(0, 60)), 0.0f, 1e-3f) << "5 m aside: the same route";

    place(100, 30, 180); // a street away, heading -z: the zone behind it by road
    g.frames(1);
    EXPECT_NEAR(glm::distance(first(), glm::vec2(100, 30)), 0.0f, 1e-3f) << "planned again from the car";
    EXPECT_NEAR(glm::distance(last(), glm::vec2(0, 0)), 0.0f, 1e-3f) << "now the zone behind is nearer by road";
    EXPECT_EQ(guide->target()->name(), "ZonaDetras");
}

TEST_F(RouteGuideTest, ShowsNothingWithNothingToGuideTo) {
    g.frames(1);
    ASSERT_FALSE(shownBars().empty());
    for (const char* name : {"ZonaDetras", "ZonaDelante"}) g.world.find(name)->setActive(false);
    g.frames(1);
    EXPECT_TRUE(guide->route().points.empty());
    EXPECT_TRUE(shownBars().empty());

    g.world.findIncludingInactive("ZonaDelante")->setActive(true);
    place(100, 97, 0); // inside the zone: arrived
    g.frames(1);
    EXPECT_TRUE(shownBars().empty());
}

TEST(RouteGuideStreets, ABadStreetsFileIsReportedOnceAndTheGameGoesOn) {
    testing_frontend::FrontendWorld g;
    const fs::path folder = writeStreets(R"({"scene": "Grid", "nodes": [[0, 0]], "edges": [[0, 3, 10]]})");
    navigation::StreetMaps streets{folder};
    g.world.provide(streets);
    g.chain({{"Grid", [](engine::World& w) {
                  w.createObject("Coche1").setTag("Player");
                  w.createObject("Zona").setTag("Mision");
                  w.createObject("Ruta").addComponent<RouteGuide>();
              }}});
    g.enter("Grid");
    g.frames(3);
    EXPECT_EQ(g.world.log().count("the route guide has no streets: " + (folder / "grid_roads.json").generic_string() +
                                  ": /edges/0/1: no node 3 (there are 1)"),
              1u);
    fs::remove_all(folder);
}
