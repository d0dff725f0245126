// Frame cost of the test circuit with 4, 20 and 100 AI cars spread along the path in two lanes,
// each driving, sensing and steering on the real physics. One physics step per frame, so the
// per-car figure is the cost of one car-step (driver, sensors, wheels, simulation share).
#include <benchmark/benchmark.h>

#include <memory>

#include "../tests/support/ai_circuit.h"
#include "physics/physics_system.h"

namespace {

struct CircuitTraffic {
    engine::World world;
    std::unique_ptr<physics::PhysicsSystem> physics = physics::PhysicsSystem::install(world);

    explicit CircuitTraffic(int count) {
        world.log().setEcho(false);
        world.scenes().setPrepare([count](const engine::SceneEntry&) {
            return [count](engine::World& w) {
                auto circuit = ai_support::buildCircuit(w);
                const auto points = ai_support::circuitWaypoints();
                const int n = static_cast<int>(points.size());
                for (int i = 0; i < count; ++i) {
                    // Evenly along the loop: between waypoint k and k + 1, facing k + 1.
                    const float along = static_cast<float>(i) * n / count;
                    const int k = static_cast<int>(along) % n;
                    const glm::vec3 a = points[k], b = points[(k + 1) % n];
                    const glm::vec3 dir = glm::normalize(b - a);
                    const glm::vec3 side{dir.z, 0, -dir.x};
                    const glm::vec3 at = a + (b - a) * (along - static_cast<float>(static_cast<int>(along))) +
                                         side * (i % 2 == 0 ? -1.8f : 1.8f) + glm::vec3(0, 0.02f, 0);
                    const float yaw = glm::degrees(std::atan2(dir.x, dir.z));
                    auto& car = ai_support::buildAiCar(w, "IA" + std::to_string(i + 1), at, yaw, circuit.path);
                    car.currentNode = (k + 1) % n;
                }
            };
        });
        world.switchScene({"TestCircuit", ""});
        for (int i = 0; i < 250; ++i) frame(); // past the appearing blink, up to speed
    }
    void frame() { world.frame(engine::Time::kPhysicsStep); }
};

void BM_AiCircuitFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    CircuitTraffic traffic(count);
    for (auto _ : state) traffic.frame();
    state.counters["car_step"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AiCircuitFrame)->Arg(4)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
