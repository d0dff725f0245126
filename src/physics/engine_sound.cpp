#include "physics/engine_sound.h"

#include <algorithm>

namespace physics {

void EngineSound::start() {
    car_ = object().getComponent<DriveController>();
    source_ = object().getComponent<engine::AudioSource>();
    if (source_ && !clip.empty()) {
        source_->clip = clip;
        source_->loop = true;
        source_->play();
    }
}

void EngineSound::tick() {
    if (!car_) return;
    const float revs = std::clamp(car_->revs(), 0.0f, 1.0f);
    pitch_ = lowPitch + (highPitch - lowPitch) * revs;
    volume_ = volume * (0.4f + 0.6f * revs);
    if (!source_) return;
    source_->volume = volume_;
    source_->pitch = pitch_;
}

void EngineSound::onEnabledChanged(bool enabled) {
    if (!source_) return;
    if (enabled) source_->play();
    else source_->stop();
}

} // namespace physics
