/*
 * Measures each frame by reading a clock and an allocation counter at its two ends, while a
 * physics wrapper and a draw-hook wrapper add their own time to running sums in between. The end
 * of a frame turns those sums into one entry in each of five parallel vectors, so one index means
 * the same frame in all of them. The report sorts copies of these vectors into percentiles. The
 * calls have to come in pairs, begin then end, around one world frame.
 */
#include "harness/frame_bench.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <ostream>

#include <fmt/format.h>

#include "harness/heap_count.h"

namespace app {

// Stands in for the world's physics and forwards to the real one. Only step is timed; time spent
// in overlaps during a frame falls into the game share.
class FrameBench::TimedPhysics : public engine::PhysicsBackend {
public:
    TimedPhysics(engine::PhysicsBackend& inner, double& spent) : inner_(inner), spent_(spent) {}
    void step(float dt) override {
        const auto t0 = Clock::now();
        inner_.step(dt);
        // Added, not assigned, so several steps within one frame sum up.
        spent_ += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    void overlaps(std::vector<engine::ContactPair>& out) override { inner_.overlaps(out); }

private:
    engine::PhysicsBackend& inner_;
    double& spent_;
};

FrameBench::FrameBench(engine::World& world) : world_(world), inner_(world.physics()) {
    // A world without physics gets no wrapper, and the physics column then stays at zero.
    if (inner_) {
        physics_ = std::make_unique<TimedPhysics>(*inner_, physicsNow_);
        world_.setPhysics(physics_.get());
    }
}

FrameBench::~FrameBench() {
    // Runs before the members are destroyed, so the world is back on its own physics by the time
    // the wrapper goes.
    if (inner_) world_.setPhysics(inner_);
}

void FrameBench::wrapDrawHook(std::function<void()> draw) {
    world_.setDrawHook([this, draw = std::move(draw)] {
        const auto t0 = Clock::now();
        // An empty hook is allowed and merely adds next to nothing.
        if (draw) draw();
        drawNow_ += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    });
}

void FrameBench::beginFrame() {
    // Both sums only grow during a frame, so they must start from zero here.
    physicsNow_ = drawNow_ = 0;
    allocationsAtStart_ = heapAllocations();
    frameStart_ = Clock::now();
}

void FrameBench::endFrame() {
    const double total = std::chrono::duration<double, std::milli>(Clock::now() - frameStart_).count();
    total_.push_back(total);
    physics_ms_.push_back(physicsNow_);
    draw_.push_back(drawNow_);
    // The game share is what remains: 16 ms in total with 3 of physics and 5 of drawing gives 8.
    // The clamp keeps it from going below zero.
    game_.push_back(std::max(0.0, total - physicsNow_ - drawNow_));
    allocations_.push_back(double(heapAllocations() - allocationsAtStart_));
}

namespace {

// Takes its vector by value because sorting must not disturb the frame order of the caller's.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    // Rounds to the nearest rank without interpolating: with 5 values, 0.95 * 4 + 0.5 = 4.3 picks
    // index 4, the largest.
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// The first frames load and lay out what the rest reuse, and the render scale finds its level in
// them; the steady frames follow them.
std::size_t warmFrames(std::size_t frames) { return frames == 0 ? 0 : std::min(frames - 1, frames / 10 + 10); }

// Never empty for non-empty input: 300 frames drop 40 and keep 260, while 5 frames drop 4 and keep
// the last.
std::vector<double> steadyPart(const std::vector<double>& v) {
    return {v.begin() + long(warmFrames(v.size())), v.end()};
}

} // namespace

void FrameBench::report(std::ostream& out, const std::string& what) const {
    out << fmt::format("bench {}: {} frames, milliseconds per frame\n", what, total_.size());
    out << fmt::format("{:<14}{:>10}{:>10}{:>10}\n", "", "median", "p95", "p99");
    auto row = [&](const char* name, const std::vector<double>& v) {
        out << fmt::format("{:<14}{:>10.3f}{:>10.3f}{:>10.3f}\n", name, percentile(v, 0.5), percentile(v, 0.95),
                           percentile(v, 0.99));
    };
    row("frame", total_);
    row("physics", physics_ms_);
    row("game", game_);
    row("drawing", draw_);
    row("steady frame", steadyPart(total_));
    out << fmt::format("(steady: the frames after the first {})\n", warmFrames(total_.size()));
    // Comes before the early return below, so the file is written even where allocations are not
    // counted.
    writeFrameTimes();
    // Returning on no frames also guarantees max_element a non-empty range.
    if (!heapCountAvailable() || allocations_.empty()) return;
    const std::size_t warm = warmFrames(allocations_.size());
    const std::vector<double> steady = steadyPart(allocations_);
    out << fmt::format(
        "{:<14}{:>10.0f}{:>10.0f}{:>10.0f}   heap allocations per frame after the first {} (max {:.0f})\n", "allocs",
        percentile(steady, 0.5), percentile(steady, 0.95), percentile(steady, 0.99), warm,
        *std::max_element(steady.begin(), steady.end()));
}

// CITYDRIVE_FRAME_TIMES=FILE: every frame's total, physics, game and drawing milliseconds, a line
// each, for a look at what the percentiles leave out (which frames are slow, and in what rhythm).
void FrameBench::writeFrameTimes() const {
    const char* path = std::getenv("CITYDRIVE_FRAME_TIMES");
    if (!path || !*path) return;
    std::ofstream file(path);
    for (std::size_t i = 0; i < total_.size(); ++i)
        file << fmt::format("{:.3f} {:.3f} {:.3f} {:.3f}\n", total_[i], physics_ms_[i], game_[i], draw_[i]);
}

} // namespace app
