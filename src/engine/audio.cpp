#include "engine/audio.h"

namespace engine {

float AudioSource::clipLength(std::string_view name) const {
    const AudioClips* clips = world().findService<AudioClips>();
    return clips ? clips->length(name) : 0.0f;
}

void AudioSource::wakeUp() {
    if (playOnAwake && enabled()) play();
}

void AudioSource::play() {
    if (!isActiveAndEnabled() || clip.empty()) return;
    stop();
    playing_ = true;
    startedAt_ = time().unscaledTime();
    ++playCount_;
    if (auto* out = world().findService<AudioOutput>()) voice_ = out->play(clip.name, loop, volume);
}

void AudioSource::stop() {
    if (voice_)
        if (auto* out = world().findService<AudioOutput>()) out->stop(voice_);
    voice_ = 0;
    playing_ = false;
    if (oneShotVoice_)
        if (auto* out = world().findService<AudioOutput>()) out->stop(oneShotVoice_);
    oneShotVoice_ = 0;
    oneShotEndsAt_ = 0.0;
}

void AudioSource::playOneShot(const AudioClipAsset& oneShot, float volumeScale) {
    if (!isActiveAndEnabled() || oneShot.empty()) return;
    ++oneShotCount_;
    lastOneShot_ = oneShot.name;
    const double endsAt = time().unscaledTime() + clipLength(oneShot.name);
    if (endsAt > oneShotEndsAt_) oneShotEndsAt_ = endsAt;
    if (auto* out = world().findService<AudioOutput>()) oneShotVoice_ = out->play(oneShot.name, false, volume * volumeScale);
}

bool AudioSource::isPlaying() const {
    if (!isActiveAndEnabled()) return false;
    if (time().unscaledTime() < oneShotEndsAt_) return true;
    if (!playing_) return false;
    if (loop) return true;
    return time().unscaledTime() - startedAt_ < clipLength(clip.name);
}

void AudioSource::onEnabledChanged(bool enabled) {
    if (!enabled) stop();
}

void AudioSource::onActiveChanged(bool active) {
    if (!active) stop();
}

} // namespace engine
