// Time to load a scene file: a generated scene of N prefab cars with references and bindings, read,
// checked and built beside the running scene, then switched in (wake-up and start included); and
// each of the game's own five scenes in build-list order (title, menu, garage, loading, city).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/session.h"
#include "platform/memory_store.h"
#include "harness/scenario_probe.h"

namespace {

namespace fs = std::filesystem;

fs::path writeContent(int cars) {
    const fs::path dir = fs::temp_directory_path() / ("citydrive-bench-scenes-" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "prefabs");
    std::ofstream(dir / "prefabs/car.json") << R"({"name": "Car", "components": [{"type": "ScenarioProbe"}],
        "children": [{"name": "Label", "components": [{"type": "TextLabel", "text": "car"}]},
                     {"name": "Press", "components": [{"type": "Button", "onClick": [{"target": "Car", "call": "Ping"}]}]}]})";
    std::ofstream scene(dir / "scenes/city.json");
    scene << R"({"name": "City", "objects": [)";
    for (int i = 0; i < cars; ++i)
        scene << (i ? "," : "") << R"({"prefab": "car", "name": "Car)" << i << R"(", "position": [)" << i << R"(, 0, 0]})";
    scene << "]}";
    return dir;
}

void sceneLoad(benchmark::State& state) {
    const fs::path dir = writeContent(static_cast<int>(state.range(0)));
    app::Session session(dir);
    app::registerScenarioKinds(session.registry());
    session.world().log().setEcho(false);
    session.readContent();
    const engine::SceneEntry entry = session.loader().entryForFile(dir / "scenes/city.json");
    for (auto _ : state) session.loadNow(entry);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    fs::remove_all(dir);
}

// One of the shipped scenes by build index, loaded again and again from the content folder.
void shippedSceneLoad(benchmark::State& state) {
    app::Session session(fs::path(CITYDRIVE_SOURCE_DIR) / "content");
    session.world().log().setEcho(false);
    session.readContent();
    session.setStore(std::make_unique<platform::MemoryStore>());
    const auto entry = session.world().scenes().entry(static_cast<int>(state.range(0)));
    if (!entry) {
        state.SkipWithError("no scene of that build index");
        return;
    }
    state.SetLabel(entry->name);
    for (auto _ : state) session.loadNow(*entry);
}

} // namespace

BENCHMARK(shippedSceneLoad)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(sceneLoad)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
