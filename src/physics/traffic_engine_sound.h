// An AI car's engine as the player hears it: the car's own audio source (a looping engine sound
// in the world, so the listener pans it and lowers it with distance) re-pitched and swelled with
// the car's speed through its gears. The source plays on awake, so the sound switch that turns it
// off and on brings it back.
#pragma once
#include "engine/audio.h"
#include "engine/engine.h"
#include "physics/rigid_body.h"

namespace physics {

class TrafficEngineSound : public engine::Component {
    CITYDRIVE_COMPONENT(TrafficEngineSound)
public:
    float volume = 0.5f;
    float gearSpeed = 9.0f; // m/s per gear: the revs climb through each and drop at the change
    float lowPitch = 0.7f;
    float highPitch = 1.5f;

    float revs() const { return revs_; }

    void start() override;
    void tick() override;

    static void describe(engine::ComponentType<TrafficEngineSound>& t) {
        t.field("volume", &TrafficEngineSound::volume)
            .field("gearSpeed", &TrafficEngineSound::gearSpeed)
            .field("lowPitch", &TrafficEngineSound::lowPitch)
            .field("highPitch", &TrafficEngineSound::highPitch);
    }

private:
    engine::Handle<RigidBody> body_;
    engine::Handle<engine::AudioSource> source_;
    float revs_ = 0.0f;
};

} // namespace physics
