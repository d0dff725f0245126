// Cost of the saved game in the frame loop: a frame with a few writes and its commit, a frame with
// nothing written, reads, and a flush.
#include "platform/sqlite_store.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// Owns one benchmark's scratch directory. Declare it before the store, so that the store is
// destroyed first and the directory is removed after it.
class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = (fs::temp_directory_path() / "citydrive-bench-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so pattern then holds the real path.
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~BenchFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Seeds Int0 to Int10 with 0 and flushes, so the setup writes are not left for the timed loop.
std::unique_ptr<platform::SqliteStore> openBenchStore(const BenchFolder& folder) {
    auto store = platform::openStore(folder.path(), [](const std::string&) {});
    for (int mission = 0; mission <= 10; ++mission) store->writeInt("Int" + std::to_string(mission), 0);
    store->flush();
    return store;
}

void FrameWithWrites(benchmark::State& state) {
    BenchFolder folder;
    auto store = openBenchStore(folder);
    // Ten keys, matching the largest Arg below; a larger one would index past the end.
    static const char* const keys[] = {"Dinero", "MisionesCompletadas", "Votado", "Coche", "Mat1",
                                       "velocidad1", "freno1", "Aceleracion1", "Int3", "orientacion"};
    const int writes = static_cast<int>(state.range(0));
    std::int32_t value = 0;
    for (auto _ : state) {
        // The running value makes every write a change: with three writes, Dinero gets 1, then 4,
        // then 7.
        for (int i = 0; i < writes; ++i) store->writeInt(keys[i], ++value);
        store->endFrame();
    }
}
// Distinct keys written in one frame.
BENCHMARK(FrameWithWrites)->Arg(1)->Arg(3)->Arg(10);

void FrameWithoutWrites(benchmark::State& state) {
    BenchFolder folder;
    auto store = openBenchStore(folder);
    for (auto _ : state) {
        // Neither key is seeded, so both reads look up a missing entry.
        benchmark::DoNotOptimize(store->readInt("MisionesCompletadas"));
        benchmark::DoNotOptimize(store->readInt("Votado"));
        store->endFrame();
    }
}
BENCHMARK(FrameWithoutWrites);

void FlushAfterAWrite(benchmark::State& state) {
    BenchFolder folder;
    auto store = openBenchStore(folder);
    std::int32_t value = 0;
    for (auto _ : state) {
        // Alternates 1, 0, 1 from the seeded 0, so each flush has a changed value.
        store->writeInt("Int3", ++value % 2);
        store->flush();
    }
}
BENCHMARK(FlushAfterAWrite)->Unit(benchmark::kMicrosecond);

void OpenCheckAndBackUp(benchmark::State& state) {
    BenchFolder folder;
    // The temporary store closes here, leaving a saved game for the loop to open; each iteration
    // also times the closing.
    openBenchStore(folder);
    for (auto _ : state) benchmark::DoNotOptimize(platform::openStore(folder.path(), [](const std::string&) {}));
}
BENCHMARK(OpenCheckAndBackUp)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
