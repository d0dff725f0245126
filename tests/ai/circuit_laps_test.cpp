// The AI cars on the test circuit over simulated minutes: laps, time off the circuit, respawns.
#include <gtest/gtest.h>

#include <cstdio>

#include <filesystem>

#include "ai/register.h"
#include "engine/asset_catalogue.h"
#include "engine/scene_loader.h"
#include "physics/physics_system.h"
#include "support/ai_circuit.h"
#include "support/game_world.h"

namespace {

// Watches one car from outside: laps by the lap counter's rule, time off the circuit, respawns
// (the car put back by a jump of several metres between two physics steps).
class CarWatch : public engine::Component {
    CITYDRIVE_COMPONENT(CarWatch)
public:
    explicit CarWatch(CarPropEngine& car) : car_(&car) {}
    int laps = 0;
    float offCircuitSeconds = 0.0f;
    int respawns = 0;
    // Covers full rounds alone; the stretch from the start to the first count is left out.
    float slowestLapSeconds = 0.0f;

    void physicsTick() override {
        if (!car_) return;
        const glm::vec3 p = car_->transform().position();
        // Three metres in one step of 0.02 s would be 540 km/h, so it has to be a jump. The seen_
        // flag skips the first tick, when last_ is still the origin and the car's starting place
        // would look like a respawn.
        if (seen_ && glm::distance(p, last_) > 3.0f) ++respawns;
        last_ = p;
        seen_ = true;
        if (car_->circuitOut) offCircuitSeconds += time().deltaTime();
        lapClock_ += time().deltaTime();
        // A lap counts when the car begins to aim at waypoint 1. It aims there for many ticks, so
        // counted_ lets the first one through and blocks the rest until waypoint 2 comes up.
        if (car_->currentNode == 1 && !counted_) {
            counted_ = true;
            // The first count comes soon after the start and is not a whole round, so its time is
            // not compared.
            if (laps > 0 && lapClock_ > slowestLapSeconds) slowestLapSeconds = lapClock_;
            lapClock_ = 0.0f;
            ++laps;
        }
        if (car_->currentNode == 2) counted_ = false;
    }

private:
    engine::Handle<CarPropEngine> car_;
    glm::vec3 last_{0.0f};
    bool seen_ = false;
    bool counted_ = false;
    float lapClock_ = 0.0f;
};

// The fixture scene content/scenes/test_circuit.json, loaded the way the game loads scenes.
struct CircuitWorld {
    testing_support::GameWorld game;
    // Members are initialised in the order declared: physics needs the game world, and the
    // catalogue and the loader need the content path, so this order must be kept.
    std::unique_ptr<physics::PhysicsSystem> physics = physics::PhysicsSystem::install(game.world);
    std::filesystem::path content = std::filesystem::path(CITYDRIVE_SOURCE_DIR) / "content";
    engine::AssetCatalogue assets = engine::AssetCatalogue::scan(content);
    engine::SceneLoader loader{content, assets};
    std::vector<CarPropEngine*> cars;
    std::vector<CarWatch*> watches;

    CircuitWorld() {
        // The kinds must be registered before the scene is loaded, because the loader builds the
        // AI components from them.
        registerAiKinds(game.registry);
        loader.install(game.world);
        std::string error;
        if (!game.world.switchScene(loader.entryForFile(content / "scenes/test_circuit.json"), &error))
            throw std::runtime_error(error);
        for (int i = 1; i <= 4; ++i) {
            auto car = game.world.find("IA" + std::to_string(i));
            if (!car) throw std::runtime_error("no car IA" + std::to_string(i));
            cars.push_back(car->getComponent<CarPropEngine>().get());
            // Created after the scene switch, so the watches belong to the scene that is running.
            watches.push_back(&game.world.createObject("Watch" + std::to_string(i)).addComponent<CarWatch>(*cars.back()));
        }
    }
};

} // namespace

TEST(AiCircuit, EveryCarLapsTheCircuitWithFewRespawnsOverThreeMinutes) {
    CircuitWorld c;
    ASSERT_EQ(c.cars.size(), 4u);
    for (CarPropEngine* car : c.cars) { // each copy of the prefab drives its own wheels
        // A reference left pointing at the prefab or at another copy would have a different
        // parent.
        EXPECT_EQ(car->wheelFL->object().parent(), &car->object());
        EXPECT_EQ(car->wheels[3]->parent(), &car->object());
        EXPECT_EQ(car->path.get(), c.game.world.find("Path").get());
    }
    auto laps = c.game.world.findObjectOfType<AIPositionController>();
    ASSERT_TRUE(laps);
    c.game.seconds(180);
    for (std::size_t i = 0; i < c.watches.size(); ++i) {
        const CarWatch& w = *c.watches[i];
        std::printf("IA%zu: %d laps, %.1f s off the circuit, %d respawns, slowest lap %.1f s\n", i + 1, w.laps,
                    w.offCircuitSeconds, w.respawns, w.slowestLapSeconds);
        // The first count comes before a full round, so two counts mean at least one complete lap.
        EXPECT_GE(w.laps, 2) << "IA" << i + 1;
        EXPECT_LE(w.respawns, 2) << "IA" << i + 1;
        EXPECT_LT(w.offCircuitSeconds, 30.0f) << "IA" << i + 1;
    }
    // Both must count by the same rule, so a change to either one shows up here.
    EXPECT_EQ(laps->currentAILap, c.watches[0]->laps) << "the scene's lap counter follows the first car";
}
