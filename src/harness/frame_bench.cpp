#include "harness/frame_bench.h"

#include <algorithm>
#include <ostream>

#include <fmt/format.h>

#include "harness/heap_count.h"

namespace app {

class FrameBench::TimedPhysics : public engine::PhysicsBackend {
public:
    TimedPhysics(engine::PhysicsBackend& inner, double& spent) : inner_(inner), spent_(spent) {}
    void step(float dt) override {
        const auto t0 = Clock::now();
        inner_.step(dt);
        spent_ += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    void overlaps(std::vector<engine::ContactPair>& out) override { inner_.overlaps(out); }

private:
    engine::PhysicsBackend& inner_;
    double& spent_;
};

FrameBench::FrameBench(engine::World& world) : world_(world), inner_(world.physics()) {
    if (inner_) {
        physics_ = std::make_unique<TimedPhysics>(*inner_, physicsNow_);
        world_.setPhysics(physics_.get());
    }
}

FrameBench::~FrameBench() {
    if (inner_) world_.setPhysics(inner_);
}

void FrameBench::wrapDrawHook(std::function<void()> draw) {
    world_.setDrawHook([this, draw = std::move(draw)] {
        const auto t0 = Clock::now();
        if (draw) draw();
        drawNow_ += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    });
}

void FrameBench::beginFrame() {
    physicsNow_ = drawNow_ = 0;
    allocationsAtStart_ = heapAllocations();
    frameStart_ = Clock::now();
}

void FrameBench::endFrame() {
    const double total = std::chrono::duration<double, std::milli>(Clock::now() - frameStart_).count();
    total_.push_back(total);
    physics_ms_.push_back(physicsNow_);
    draw_.push_back(drawNow_);
    game_.push_back(std::max(0.0, total - physicsNow_ - drawNow_));
    allocations_.push_back(double(heapAllocations() - allocationsAtStart_));
}

namespace {

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * double(v.size() - 1) + 0.5));
    return v[i];
}

} // namespace

void FrameBench::report(std::ostream& out, const std::string& what) const {
    out << fmt::format("bench {}: {} frames, milliseconds per frame\n", what, total_.size());
    out << fmt::format("{:<10}{:>10}{:>10}{:>10}\n", "", "median", "p95", "p99");
    auto row = [&](const char* name, const std::vector<double>& v) {
        out << fmt::format("{:<10}{:>10.3f}{:>10.3f}{:>10.3f}\n", name, percentile(v, 0.5), percentile(v, 0.95),
                           percentile(v, 0.99));
    };
    row("frame", total_);
    row("physics", physics_ms_);
    row("game", game_);
    row("drawing", draw_);
    if (!heapCountAvailable() || allocations_.empty()) return;
    // The first frames load and lay out what the rest reuse; the steady frames follow them.
    const std::size_t warm = std::min(allocations_.size() - 1, allocations_.size() / 10 + 10);
    const std::vector<double> steady(allocations_.begin() + long(warm), allocations_.end());
    out << fmt::format(
        "{:<10}{:>10.0f}{:>10.0f}{:>10.0f}   heap allocations per frame after the first {} (max {:.0f})\n", "allocs",
        percentile(steady, 0.5), percentile(steady, 0.95), percentile(steady, 0.99), warm,
        *std::max_element(steady.begin(), steady.end()));
}

} // namespace app
