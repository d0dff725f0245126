// The engine's sound, following the drive controller's revs and load. With its three layers set
// (idle, mid, high: loops recorded at their own revs), they are cross-faded by the revs, each
// re-pitched only round the revs it was recorded at, and the whole is louder under throttle than
// coasting. With no layers it plays its one clip on the object's audio source, re-pitched.
#pragma once
#include <array>

#include "engine/audio.h"
#include "engine/engine.h"
#include "physics/drive_controller.h"

namespace physics {

class EngineSound : public engine::Component {
    CITYDRIVE_COMPONENT(EngineSound)
public:
    engine::AudioClipAsset clip;
    float lowPitch = 0.8f;
    float highPitch = 2.2f;
    float volume = 0.6f;
    // The layers, each an audio source with its loop; the revs (0..1) each was recorded at.
    engine::Handle<engine::AudioSource> idle, mid, high;
    float idleRevs = 0.0f, midRevs = 0.45f, highRevs = 1.0f;
    // The share of the volume left when coasting (no throttle).
    float coastLevel = 0.55f;
    // How far the load moves the layers' mix along the revs (brighter on load, duller off it).
    float loadTimbre = 0.2f;

    float pitch() const { return pitch_; }
    float currentVolume() const { return volume_; }
    bool layered() const { return idle || mid || high; }

    // A layer's share of the sound at these revs (equal power between neighbours; 0 or 1 outside).
    struct Layer {
        float gain, pitch;
    };
    static std::array<Layer, 3> layerMix(float revs, const std::array<float, 3>& recordedAt);

    void start() override;
    void tick() override;
    void onEnabledChanged(bool enabled) override;

    static void describe(engine::ComponentType<EngineSound>& t) {
        t.field("clip", &EngineSound::clip)
            .field("lowPitch", &EngineSound::lowPitch)
            .field("highPitch", &EngineSound::highPitch)
            .field("volume", &EngineSound::volume)
            .field("idle", &EngineSound::idle)
            .field("mid", &EngineSound::mid)
            .field("high", &EngineSound::high)
            .field("idleRevs", &EngineSound::idleRevs)
            .field("midRevs", &EngineSound::midRevs)
            .field("highRevs", &EngineSound::highRevs)
            .field("coastLevel", &EngineSound::coastLevel)
            .field("loadTimbre", &EngineSound::loadTimbre);
    }

private:
    std::array<engine::AudioSource*, 3> layers();
    void playAll();
    void stopAll();
    engine::Handle<DriveController> car_;
    engine::Handle<engine::AudioSource> source_;
    float pitch_ = 1.0f, volume_ = 0.0f, load_ = 0.0f;
};

} // namespace physics
