// The city's traffic over ten minutes of game time: every AI car keeps lapping its loop, none
// leaves the map, and respawns (a jump of the car to a waypoint) stay rare. The laps and respawns
// of each car are printed for the record.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "ai/CarPropEngine.h"
#include "app/session.h"
#include "platform/memory_store.h"

namespace {

constexpr float kMinutes = 10.0f;
constexpr float kMapEdge = 612.0f;   // the barriers outside the ring road
constexpr float kJump = 8.0f;        // metres in one frame: a respawn, not driving
constexpr int kMinLaps = 3;          // a loop is at most 1.8 km; 10 minutes at a third of the limit is more
constexpr int kMaxRespawns = 4;

struct CarRecord {
    int laps = 0;
    int respawns = 0;
    int lastNode = 0;
    glm::vec3 last{0};
    float maxOut = 0; // farthest beyond the map edge
};

} // namespace

TEST(CityTraffic, EveryCarKeepsLappingItsLoopInsideTheMap) {
    app::Session session(std::filesystem::path(CITYDRIVE_SOURCE_DIR) / "content");
    session.world().log().setEcho(false);
    session.readContent();
    session.setStore(std::make_unique<platform::MemoryStore>());
    session.loadNow(session.sceneEntry(std::string(CITYDRIVE_SOURCE_DIR) + "/content/scenes/city.json"));

    std::vector<engine::Handle<CarPropEngine>> cars;
    session.world().findObjectsOfType(cars);
    ASSERT_GE(cars.size(), 12u);
    std::map<std::string, CarRecord> records;
    for (auto& c : cars) records[c->object().name()].last = c->object().transform().position();

    const int frames = static_cast<int>(kMinutes * 60.0f / app::Session::kFrameTime);
    for (int f = 0; f < frames; ++f) {
        session.frame();
        for (auto& c : cars) {
            ASSERT_TRUE(c) << "an AI car was removed";
            CarRecord& r = records[c->object().name()];
            const glm::vec3 p = c->object().transform().position();
            if (glm::distance(p, r.last) > kJump) ++r.respawns;
            if (c->currentNode < r.lastNode) ++r.laps; // wrapped from the last waypoint to the first
            r.lastNode = c->currentNode;
            r.last = p;
            r.maxOut = std::max({r.maxOut, std::abs(p.x) - kMapEdge, std::abs(p.z) - kMapEdge, -p.y - 5.0f});
        }
    }
    for (const auto& [name, r] : records) {
        std::printf("%s: %d laps, %d respawns\n", name.c_str(), r.laps, r.respawns);
        EXPECT_GE(r.laps, kMinLaps) << name;
        EXPECT_LE(r.respawns, kMaxRespawns) << name;
        EXPECT_LE(r.maxOut, 0.0f) << name << " left the map";
    }
}
