// --bench-frames: frame times of a run, split into the physics simulation, the game's own calls
// (ticks, routines, gui) and drawing, reported as median, 95th and 99th percentile, with the
// program's own heap allocations per frame.
#pragma once
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/frame_meter.h"
#include "engine/engine.h"

namespace app {

class FrameBench : public FrameMeter {
public:
    // Puts itself between the world and its physics, and around the draw hook.
    explicit FrameBench(engine::World& world);
    ~FrameBench() override;
    FrameBench(const FrameBench&) = delete;
    FrameBench& operator=(const FrameBench&) = delete;

    // Around one world frame.
    void beginFrame() override;
    void endFrame() override;
    // The draw hook's time is measured from the wrapped hook; call after the window set its hook.
    void wrapDrawHook(std::function<void()> draw) override;

    void report(std::ostream& out, const std::string& what) const override;

private:
    class TimedPhysics;
    void writeFrameTimes() const;
    using Clock = std::chrono::steady_clock;
    engine::World& world_;
    std::unique_ptr<TimedPhysics> physics_;
    engine::PhysicsBackend* inner_ = nullptr;
    Clock::time_point frameStart_;
    double physicsNow_ = 0, drawNow_ = 0;
    std::uint64_t allocationsAtStart_ = 0;
    std::vector<double> total_, physics_ms_, game_, draw_, allocations_;
};

} // namespace app
