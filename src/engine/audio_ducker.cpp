/*
 * Once start() has found the object's own source, each tick steps a depth in decibels towards its
 * goal and hands that source the matching linear gain.
 */
#include "engine/audio_ducker.h"

#include <algorithm>
#include <cmath>

#include "engine/object.h"

namespace engine {

void AudioDucker::start() { own_ = object().getComponent<AudioSource>(); }

bool AudioDucker::anyPlaying() const {
    return std::any_of(sources.begin(), sources.end(),
                       [](const Handle<AudioSource>& s) { return s && s->isPlaying(); });
}

void AudioDucker::tick() {
    if (!own_) return;
    const float dt = time().unscaledDeltaTime();
    if (anyPlaying()) ducked_ = std::min(depth, ducked_ + (attack > 0.0f ? depth * dt / attack : depth));
    else ducked_ = std::max(0.0f, ducked_ - (release > 0.0f ? depth * dt / release : depth));
    // 0 dB gives a gain of 1, 5 dB about 0.56.
    own_->setDuck(std::pow(10.0f, -ducked_ / 20.0f));
}

} // namespace engine
