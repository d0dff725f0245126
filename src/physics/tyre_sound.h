// The tyres' squeal: a looping sound on its own audio source whose volume follows how far the
// car's wheels slide past their grip (the larger of the sideways and lengthwise slip of any wheel
// on the ground, eased over a few hundredths of a second so a wheel landing from a bump or a cut of
// the traction control does not chirp). Quiet below startSlip, full from fullSlip on; it stops
// when the tyres grip.
#pragma once
#include "engine/audio.h"
#include "engine/engine.h"
#include "physics/drive_controller.h"

namespace physics {

class TyreSound : public engine::Component {
    CITYDRIVE_COMPONENT(TyreSound)
public:
    engine::Handle<engine::AudioSource> source;
    float startSlip = 0.3f;
    float fullSlip = 0.8f;
    float volume = 0.7f;
    float minSpeed = 3.0f; // m/s: a car barely moving does not squeal

    // The wheels' slip as last measured (0 when no wheel is on the ground).
    float slip() const { return slip_; }
    float currentVolume() const { return volume_; }

    void start() override;
    void tick() override;

    static void describe(engine::ComponentType<TyreSound>& t) {
        t.field("source", &TyreSound::source)
            .field("startSlip", &TyreSound::startSlip)
            .field("fullSlip", &TyreSound::fullSlip)
            .field("volume", &TyreSound::volume)
            .field("minSpeed", &TyreSound::minSpeed);
    }

private:
    float measureSlip() const;
    engine::Handle<DriveController> car_;
    float slip_ = 0.0f, volume_ = 0.0f;
};

} // namespace physics
