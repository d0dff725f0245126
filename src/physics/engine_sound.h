// The engine's sound: pitch and volume follow the drive controller's revs.
#pragma once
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

    float pitch() const { return pitch_; }
    float currentVolume() const { return volume_; }

    void start() override;
    void tick() override;
    void onEnabledChanged(bool enabled) override;

    static void describe(engine::ComponentType<EngineSound>& t) {
        t.field("clip", &EngineSound::clip)
            .field("lowPitch", &EngineSound::lowPitch)
            .field("highPitch", &EngineSound::highPitch)
            .field("volume", &EngineSound::volume);
    }

private:
    engine::Handle<DriveController> car_;
    engine::Handle<engine::AudioSource> source_;
    float pitch_ = 1.0f, volume_ = 0.0f;
};

} // namespace physics
