// The world's clocks: time scale, scaled and unscaled frame time, the fixed physics step and
// the scaled game clock. The frame loop advances it; components only read it (and set the scale).
#pragma once
#include <cstdint>

namespace engine {

class Time {
public:
    static constexpr float kPhysicsStep = 0.02f;

    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0.0f ? 0.0f : s; }

    // Scaled frame time; inside a physics tick, the physics step.
    float deltaTime() const { return inPhysics_ ? kPhysicsStep : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float physicsStep() const { return kPhysicsStep; }
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    std::uint64_t frameCount() const { return frameCount_; }
    bool inPhysicsTick() const { return inPhysics_; }

    // Frames longer than this are clamped, so a stall does not become a burst of physics steps.
    float maxFrameTime() const { return maxFrameTime_; }
    void setMaxFrameTime(float s) { maxFrameTime_ = s; }

private:
    friend class World;
    void beginFrame(float unscaledDt) {
        unscaledDeltaTime_ = unscaledDt > maxFrameTime_ ? maxFrameTime_ : (unscaledDt < 0 ? 0 : unscaledDt);
        deltaTime_ = unscaledDeltaTime_ * timeScale_;
        time_ += deltaTime_;
        unscaledTime_ += unscaledDeltaTime_;
        ++frameCount_;
    }

    float timeScale_ = 1.0f;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float maxFrameTime_ = 1.0f / 3.0f;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    std::uint64_t frameCount_ = 0;
    bool inPhysics_ = false;
};

} // namespace engine
