// The city as the game runs it headless: how long "Ciudad" takes to load, and the cost of one
// frame with its traffic (median, p95 and p99 of single frames, after the cars are under way).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "ai/CarPropEngine.h"
#include "app/session.h"
#include "platform/memory_store.h"

namespace {

const std::string kCity = std::string(CITYDRIVE_SOURCE_DIR) + "/content/scenes/city.json";

std::unique_ptr<app::Session> newSession() {
    auto s = std::make_unique<app::Session>(std::filesystem::path(CITYDRIVE_SOURCE_DIR) / "content");
    s->world().log().setEcho(false);
    s->readContent();
    s->setStore(std::make_unique<platform::MemoryStore>());
    return s;
}

void BM_CityLoad(benchmark::State& state) {
    auto session = newSession();
    const engine::SceneEntry city = session->sceneEntry(kCity);
    for (auto _ : state) session->loadNow(city);
}
BENCHMARK(BM_CityLoad)->Unit(benchmark::kMillisecond);

void BM_CityFrame(benchmark::State& state) {
    auto session = newSession();
    session->loadNow(session->sceneEntry(kCity));
    for (int i = 0; i < 300; ++i) session->frame();
    std::vector<engine::Handle<CarPropEngine>> cars;
    session->world().findObjectsOfType(cars);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        session->frame();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
    state.counters["median_ms"] = at(0.5);
    state.counters["p95_ms"] = at(0.95);
    state.counters["p99_ms"] = at(0.99);
    state.counters["ai_cars"] = static_cast<double>(cars.size());
}
BENCHMARK(BM_CityFrame)->Iterations(3000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
