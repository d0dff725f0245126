// The city as the game runs it headless: how long "Ciudad" takes to load, the cost of one frame
// with its traffic (median, p95 and p99 of single frames, after the cars are under way) and the
// heap allocations of those frames; and, side by side in one run, the frame of the city with 14,
// 50, 100 and 200 AI cars against a plain Bullet program stepping the same cars with the same rays
// (bench/bare), so the ratio holds on a loaded machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <execinfo.h>
#include <fcntl.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>
#include <vector>

#include "ai/CarPropEngine.h"
#include "harness/heap_count.h"
#include "app/session.h"
#include "bare/bare_traffic.h"
#include "physics/box_collider.h"
#include "physics/detail/bullet_memory.h"
#include "physics/rigid_body.h"
#include "platform/memory_store.h"

// ---- every heap allocation of the process is counted (harness/heap_count)

namespace {

// With CITYDRIVE_ALLOC_TRACE=FILE set, every allocation inside a measured frame writes its call
// stack to FILE (binary(+offset) lines, for addr2line), one blank line after each.
int traceFd = -1;
thread_local bool tracing = false;

void traceAllocation(std::size_t) {
    if (traceFd < 0 || tracing) return;
    tracing = true;
    void* frames[48];
    const int n = backtrace(frames, 48);
    backtrace_symbols_fd(frames, n, traceFd);
    [[maybe_unused]] const ssize_t w = write(traceFd, "\n", 1);
    tracing = false;
}

const bool traceOpened = [] {
    if (const char* path = std::getenv("CITYDRIVE_ALLOC_TRACE")) {
        traceFd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        void* warm[1];
        backtrace(warm, 1); // loads the unwinder before any frame is watched
    }
    return true;
}();

// Bullet takes its memory through the physics (physics/bullet_memory), whose fresh blocks come
// from operator new: the one count covers both.
long allocationsSoFar() {
    if (!physics::bullet_memory::installed()) throw std::runtime_error("Bullet's allocations would go uncounted");
    return static_cast<long>(app::heapAllocations());
}

const std::filesystem::path kContent = std::filesystem::path(CITYDRIVE_SOURCE_DIR) / "content";
const std::string kCity = (kContent / "scenes" / "city.json").string();

std::unique_ptr<app::Session> newSession() {
    auto s = std::make_unique<app::Session>(kContent);
    s->world().log().setEcho(false);
    s->readContent();
    s->setStore(std::make_unique<platform::MemoryStore>());
    return s;
}

// Frames run before measuring: 20 s of game time, so every car is under way and the first
// respawns (held off for the first 10 s) and reversals have happened once; the pools of routine
// frames and of Bullet's blocks have then met a city's traffic.
constexpr int kSettleFrames = 1200;

struct Percentiles {
    double median, p95, p99;
};

Percentiles percentiles(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
    return {at(0.5), at(0.95), at(0.99)};
}

template <class F>
double timedMs(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The heap allocations of each measured frame (C++ and Bullet), traced when asked for.
class FrameAllocations {
public:
    explicit FrameAllocations(std::size_t frames) { counts_.reserve(frames); }

    template <class F>
    double timed(F&& frame) {
        watch(true);
        const long before = allocationsSoFar();
        const double ms = timedMs(frame);
        const long made = allocationsSoFar() - before;
        watch(false);
        counts_.push_back(static_cast<double>(made));
        return ms;
    }

    void report(benchmark::State& state) const {
        long allocating = 0;
        double total = 0.0;
        for (double n : counts_) allocating += n > 0.0, total += n;
        const double frames = static_cast<double>(std::max<std::size_t>(1, counts_.size()));
        const Percentiles p = percentiles(counts_);
        state.counters["allocating_frames"] = static_cast<double>(allocating) / frames;
        state.counters["allocs_per_frame"] = total / frames;
        state.counters["allocs_median"] = p.median;
        state.counters["allocs_p99"] = p.p99;
        state.counters["allocs_max"] = counts_.empty() ? 0.0 : *std::max_element(counts_.begin(), counts_.end());
    }

private:
    static void watch(bool on) {
        if (traceFd < 0) return;
        app::watchHeapAllocations(on ? traceAllocation : nullptr);
    }
    std::vector<double> counts_;
};

void BM_CityLoad(benchmark::State& state) {
    auto session = newSession();
    const engine::SceneEntry city = session->sceneEntry(kCity);
    for (auto _ : state) session->loadNow(city);
}
BENCHMARK(BM_CityLoad)->Unit(benchmark::kMillisecond);

void BM_CityFrame(benchmark::State& state) {
    auto session = newSession();
    session->loadNow(session->sceneEntry(kCity));
    for (int i = 0; i < kSettleFrames; ++i) session->frame();
    std::vector<engine::Handle<CarPropEngine>> cars;
    session->world().findObjectsOfType(cars);
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(state.max_iterations));
    FrameAllocations allocations(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) ms.push_back(allocations.timed([&] { session->frame(); }));
    const Percentiles p = percentiles(std::move(ms));
    state.counters["median_ms"] = p.median;
    state.counters["p95_ms"] = p.p95;
    state.counters["p99_ms"] = p.p99;
    state.counters["ai_cars"] = static_cast<double>(cars.size());
    allocations.report(state);
}
BENCHMARK(BM_CityFrame)->Iterations(3000)->Unit(benchmark::kMillisecond);

// ---- the city with more traffic: a variant written into the build tree, never shipped

// The city with its AI cars taken out and `count` put back, spread evenly round the traffic
// loops by length, each heading for the waypoint ahead of it.
std::filesystem::path trafficCity(int count) {
    using nlohmann::json;
    std::ifstream in(kCity);
    json scene = json::parse(in);
    json& objects = scene["objects"];
    json carTemplate;
    std::vector<json> kept;
    for (json& o : objects) {
        if (o.value("prefab", "") == "ai_car") {
            if (carTemplate.is_null()) carTemplate = o;
            continue;
        }
        kept.push_back(std::move(o));
    }
    struct Loop {
        std::string name;
        std::vector<glm::vec2> points;
        float length = 0.0f;
    };
    std::vector<Loop> loops;
    float pivot = carTemplate["position"][1].get<float>();
    for (const json& o : kept) {
        const json components = o.value("components", json::array());
        const bool isPath = std::any_of(components.begin(), components.end(),
                                        [](const json& c) { return c.value("type", "") == "Pathh"; });
        if (!isPath) continue;
        Loop loop{o["name"].get<std::string>(), {}, 0.0f};
        for (const json& node : o["children"]) loop.points.push_back({node["position"][0].get<float>(), node["position"][2].get<float>()});
        for (std::size_t i = 0; i < loop.points.size(); ++i)
            loop.length += glm::distance(loop.points[i], loop.points[(i + 1) % loop.points.size()]);
        loops.push_back(std::move(loop));
    }
    if (carTemplate.is_null() || loops.empty()) throw std::runtime_error("the city has no AI car or traffic loop to copy");
    float total = 0.0f;
    for (const Loop& l : loops) total += l.length;
    int placed = 0;
    float lengthBefore = 0.0f;
    for (std::size_t li = 0; li < loops.size(); ++li) {
        const Loop& loop = loops[li];
        // Rounded where the loops meet round the whole length, so the counts add up to `count`.
        lengthBefore += loop.length;
        const int cars = static_cast<int>(std::lround(count * lengthBefore / total)) - placed;
        const std::size_t n = loop.points.size();
        std::size_t segment = 0;
        float segmentStart = 0.0f; // distance round the loop where the segment begins
        for (int c = 0; c < cars; ++c) {
            const float along = loop.length * static_cast<float>(c) / static_cast<float>(cars);
            auto segmentLength = [&] { return glm::distance(loop.points[segment], loop.points[(segment + 1) % n]); };
            while (segment + 1 < n && segmentStart + segmentLength() <= along) segmentStart += segmentLength(), ++segment;
            const glm::vec2 from = loop.points[segment], to = loop.points[(segment + 1) % n];
            const glm::vec2 at = from + (to - from) * ((along - segmentStart) / std::max(segmentLength(), 1e-3f));
            json car = carTemplate;
            car["name"] = "IA" + std::to_string(placed + c + 1);
            car["position"] = {at.x, pivot, at.y};
            car["rotation"] = {0.0f, glm::degrees(std::atan2(to.x - from.x, to.y - from.y)), 0.0f};
            car["components"][0]["path"] = {{"ref", "/" + loop.name}};
            car["components"][0]["currentNode"] = static_cast<int>((segment + 1) % n);
            kept.push_back(std::move(car));
        }
        placed += cars;
    }
    objects = std::move(kept);
    const std::filesystem::path dir = CITYDRIVE_BENCH_SCENES;
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / ("city_traffic_" + std::to_string(count) + ".json");
    std::ofstream(file) << scene.dump();
    return file;
}

bare::Traffic bareTrafficOf(engine::World& world) {
    auto bt = [](glm::vec3 v) { return btVector3(v.x, v.y, v.z); };
    auto btq = [](glm::quat q) { return btQuaternion(q.x, q.y, q.z, q.w); };
    std::vector<bare::StaticBox> boxes;
    std::vector<engine::Handle<physics::BoxCollider>> colliders;
    world.findObjectsOfType(colliders);
    for (auto& c : colliders) {
        if (!c->live() || c->bodyObject()) continue;
        const engine::Transform& t = c->transform();
        boxes.push_back({bt(t.transformPoint(c->center)), bt(glm::abs(c->size * t.lossyScale()) * 0.5f), btq(t.rotation()),
                         c->isTrigger});
    }
    std::vector<bare::CarStart> cars;
    std::vector<engine::Handle<physics::RigidBody>> bodies;
    world.findObjectsOfType(bodies);
    for (auto& b : bodies) {
        const engine::Transform& t = b->transform();
        bare::CarStart car;
        car.position = bt(t.position());
        car.rotation = btq(t.rotation());
        if (auto ai = b->object().getComponent<CarPropEngine>()) {
            car.sensors = true;
            for (auto& node : ai->nodes)
                if (node) car.waypoints.push_back(bt(node->transform().position()));
            car.nextWaypoint = std::clamp(ai->currentNode, 0, std::max(0, static_cast<int>(car.waypoints.size()) - 1));
        }
        cars.push_back(std::move(car));
    }
    return bare::Traffic(boxes, std::move(cars));
}

// Rounds of city frames and bare steps in turn, so both see the same load on the machine.
void BM_CityAgainstBareBullet(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto session = newSession();
    session->loadNow(session->sceneEntry(trafficCity(count).string()));
    session->frame(); // every car started, its path read
    bare::Traffic bareTraffic = bareTrafficOf(session->world());
    for (int i = 0; i < kSettleFrames; ++i) session->frame();
    for (int i = 0; i < 250; ++i) bareTraffic.step();
    std::vector<engine::Handle<CarPropEngine>> cars;
    session->world().findObjectsOfType(cars);
    constexpr int kRound = 25;
    std::vector<double> city, bareSteps;
    city.reserve(static_cast<std::size_t>(state.max_iterations) * kRound);
    bareSteps.reserve(static_cast<std::size_t>(state.max_iterations) * kRound);
    FrameAllocations allocations(static_cast<std::size_t>(state.max_iterations) * kRound);
    for (auto _ : state) {
        for (int i = 0; i < kRound; ++i) city.push_back(allocations.timed([&] { session->frame(); }));
        for (int i = 0; i < kRound; ++i) bareSteps.push_back(timedMs([&] { bareTraffic.step(); }));
    }
    const Percentiles c = percentiles(std::move(city));
    const Percentiles b = percentiles(std::move(bareSteps));
    state.counters["ai_cars"] = static_cast<double>(cars.size());
    state.counters["city_median_ms"] = c.median;
    state.counters["city_p95_ms"] = c.p95;
    state.counters["city_p99_ms"] = c.p99;
    state.counters["bare_median_ms"] = b.median;
    state.counters["bare_p99_ms"] = b.p99;
    state.counters["bare_waypoints"] = bareTraffic.waypointsReached(); // the bare cars do drive their loops
    state.counters["city_per_bare"] = c.median / b.median;
    state.counters["city_us_per_car"] = c.median * 1000.0 / count;
    state.counters["bare_us_per_car"] = b.median * 1000.0 / count;
    state.counters["realtime_x"] = (1000.0 / 60.0) / c.median; // a frame is 1/60 s of the game
    allocations.report(state);
}
BENCHMARK(BM_CityAgainstBareBullet)->Arg(14)->Arg(50)->Arg(100)->Arg(200)->Iterations(60)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
