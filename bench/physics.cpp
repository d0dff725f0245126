// Cost of one physics step with N wheeled cars, each driving and casting seven 3 m sensor rays
// per step, on a road mesh with barrier boxes. Reports time per step and per car-step.
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>
#include <glm/gtc/quaternion.hpp>
#include "physics/detail/drive_model.h"
#include "physics/detail/simulation.h"
#include "physics/physics.h"

namespace {

using namespace physics;

constexpr float sensorLength = 3.0f;
constexpr float sensorAngle = 30.0f;

// Builds the scene once in the constructor, then step() advances it; both benchmarks share it, and
// BM_SensorRaysOnly casts from its cars without stepping.
struct Traffic {
    Simulation sim;
    // Declared after sim, so the drive models are destroyed before the simulation they were built
    // on.
    std::vector<std::unique_ptr<DriveModel>> cars;

    explicit Traffic(int count) {
        MeshData road;
        road.vertices = {{-3000, 0, -3000}, {3000, 0, -3000}, {3000, 0, 3000}, {-3000, 0, 3000}};
        road.indices = {0, 1, 2, 0, 2, 3};
        sim.createShape(ShapeDef::triangleMesh(road));
        // Smallest square grid that holds the count: 200 cars give ceil(14.14) = 15 columns, and
        // the last car, i = 199, lands in column 4, row 13, at x = 100, z = 325.
        const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
        for (int i = 0; i < count; ++i) {
            const glm::vec3 at{(i % columns) * 25.0f, 0.6f, (i / columns) * 25.0f};
            ShapeDef barrier = ShapeDef::box({0.2f, 0.5f, 4.0f});
            barrier.localPose.position = at + glm::vec3(6, 0, 0);
            sim.createShape(barrier);
            BodyDef def;
            def.mass = 1200.0f;
            def.centerOfMass = {0, -0.2f, 0};
            def.pose.position = at;
            Body& body = sim.createBody(def);
            ShapeDef box = ShapeDef::box({0.9f, 0.35f, 2.1f});
            box.localPose.position = {0, 0.2f, 0};
            sim.createShape(box, &body);
            ShapeDef sensor = ShapeDef::box({1.0f, 0.5f, 2.3f});
            // A trigger shape on the same body, so each car brings a second shape besides its box.
            sensor.trigger = true;
            sim.createShape(sensor, &body);
            cars.push_back(std::make_unique<DriveModel>(sim, body));
        }
    }

    // The seven rays of an AI car's obstacle sensors, from two origins at the car's nose.
    static int castSensors(const Simulation& sim, const Body& body) {
        const Pose pose = body.pose();
        const glm::vec3 forward = body.forward();
        const glm::vec3 up = body.up();
        const glm::vec3 right = body.right();
        const glm::vec3 centre = pose.position + forward * 0.5f + up * 0.2f;
        const glm::vec3 origins[2] = {centre + right * 0.2f, centre - right * 0.2f};
        // Degrees about the car's up axis: 0, 30, 150 from the first origin, then 0, -30, -150, 0
        // from the second. The last ray repeats the fourth, so whatever that one hits counts
        // twice.
        const float angles[7] = {0, sensorAngle, 5 * sensorAngle, 0, -sensorAngle, -5 * sensorAngle, 0};
        int hits = 0;
        for (int r = 0; r < 7; ++r) {
            const glm::vec3 direction = glm::angleAxis(glm::radians(angles[r]), up) * forward;
            // The two rays at 150 degrees either way point backwards and reach only a quarter as
            // far, 0.75 m.
            const float length = (r == 2 || r == 5) ? sensorLength * 0.25f : sensorLength;
            hits += sim.rayCast(origins[r < 3 ? 0 : 1], direction, length, allLayers).has_value();
        }
        return hits;
    }

    // Every car casts and gets its inputs before the one shared step, so all rays see the poses
    // the previous step left. The hit counts are dropped here: the driving never depends on them.
    void step() {
        for (std::size_t i = 0; i < cars.size(); ++i) {
            castSensors(sim, cars[i]->body());
            cars[i]->move(i % 2 == 0 ? 0.4f : -0.4f, 0.7f, 0.0f, 0.0f);
        }
        sim.step();
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Traffic traffic(count);
    for (int i = 0; i < 100; ++i) traffic.step(); // settled and rolling
    for (auto _ : state) traffic.step();
    // Elapsed time divided by iterations times count: a 500 us step with 50 cars reads as 10 us
    // per car.
    state.counters["car_step"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PhysicsStep)->Arg(1)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_SensorRaysOnly(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Traffic traffic(count);
    for (int i = 0; i < 100; ++i) traffic.step();
    // Nothing moves between iterations, so the same rays repeat; DoNotOptimize keeps the otherwise
    // unused hit counts from being optimised away.
    for (auto _ : state)
        for (const auto& car : traffic.cars) benchmark::DoNotOptimize(Traffic::castSensors(traffic.sim, car->body()));
    state.counters["car_step"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SensorRaysOnly)->Arg(1)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
