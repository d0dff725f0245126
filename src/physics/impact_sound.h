// A collision's thump: when the car's body is struck harder than the threshold (the contact
// impulse of one physics step, N·s), a one-shot plays on its own audio source, its volume
// following the impulse up to fullImpulse. A touch at walking pace stays silent, and a body
// resting against a wall does not thump again until it comes off and strikes anew.
#pragma once
#include "engine/audio.h"
#include "engine/engine.h"
#include "physics/rigid_body.h"

namespace physics {

class ImpactSound : public engine::Component {
    CITYDRIVE_COMPONENT(ImpactSound)
public:
    engine::Handle<engine::AudioSource> source;
    engine::AudioClipAsset clip;
    float threshold = 4000.0f;
    float fullImpulse = 20000.0f;
    float volume = 1.0f;
    float minInterval = 0.3f; // seconds between two thumps

    // The strongest impulse of the last physics step, and the volume scale of the last thump.
    float lastImpulse() const { return lastImpulse_; }
    float lastThump() const { return lastThump_; }

    void start() override;
    void physicsTick() override;

    static void describe(engine::ComponentType<ImpactSound>& t) {
        t.field("source", &ImpactSound::source)
            .field("clip", &ImpactSound::clip)
            .field("threshold", &ImpactSound::threshold)
            .field("fullImpulse", &ImpactSound::fullImpulse)
            .field("volume", &ImpactSound::volume)
            .field("minInterval", &ImpactSound::minInterval);
    }

private:
    engine::Handle<RigidBody> body_;
    float lastImpulse_ = 0.0f, lastThump_ = 0.0f;
    bool struck_ = false; // above the threshold in the step before
    double quietUntil_ = 0.0;
};

} // namespace physics
