/*
 * Keeps track of which sources are playing and which of them have a voice on the output device.
 * AudioSource holds its own play state and start time, so it can be playing with no voice or no
 * device at all. On each tick AudioListener ranks the spatial sources by distance and calls
 * place() on them, which starts or stops device voices as their audibility changes.
 */
#include "engine/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/object.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace engine {

// With no clip service the length is 0, so a sound timed by the clock alone is over at once.
float AudioSource::clipLength(std::string_view name) const {
    const AudioClips* clips = world().findService<AudioClips>();
    return clips ? clips->length(name) : 0.0f;
}

void AudioSource::wakeUp() {
    if (playOnAwake && enabled()) play();
}

void AudioSource::play() {
    if (!isActiveAndEnabled() || clip.empty()) return;
    // Frees the old voice before a new one is taken; it also ends a one-shot in progress.
    stop();
    playing_ = true;
    startedAt_ = time().unscaledTime();
    ++playCount_;
    if (!audible()) return; // the device hears it once the listener gives it a voice
    if (auto* out = world().findService<AudioOutput>()) voice_ = out->play(clip.name, loop, outputVolume());
}

// Reaches the device only when audibility changes. A loop that becomes heard gets a new voice; a
// clip that plays once does not, and runs out by the clock. One-shot voices are left alone.
void AudioSource::place(float distanceGain, float pan, bool audible) {
    const bool wasHeard = this->audible();
    distanceGain_ = distanceGain;
    pan_ = pan;
    audible_ = audible;
    placed_ = true;
    const bool heard = this->audible();
    if (heard == wasHeard) return;
    auto* out = world().findService<AudioOutput>();
    if (!out) return;
    if (!heard && voice_) {
        out->stop(voice_);
        voice_ = 0;
    } else if (heard && !voice_ && playing_ && loop && isActiveAndEnabled()) {
        voice_ = out->play(clip.name, loop, outputVolume());
    }
}

// Clears the one-shot's end time as well, so isPlaying() is false straight afterwards.
void AudioSource::stop() {
    if (voice_)
        if (auto* out = world().findService<AudioOutput>()) out->stop(voice_);
    voice_ = 0;
    playing_ = false;
    if (oneShotVoice_)
        if (auto* out = world().findService<AudioOutput>()) out->stop(oneShotVoice_);
    oneShotVoice_ = lastEndingVoice_ = 0;
    oneShotEndsAt_ = 0.0;
}

void AudioSource::playOneShot(const AudioClipAsset& oneShot, float volumeScale) {
    if (!isActiveAndEnabled() || oneShot.empty()) return;
    ++oneShotCount_;
    lastOneShot_ = oneShot.name;
    oneShotScale_ = volumeScale;
    // 0 means no voice, and the one-shot is then timed by the clock.
    std::uint64_t voice = 0;
    if (audible())
        if (auto* out = world().findService<AudioOutput>())
            voice = oneShotVoice_ = out->play(oneShot.name, false, oneShotVolume());
    const double endsAt = time().unscaledTime() + clipLength(oneShot.name);
    // Remembers the one-shot that ends last: while one ending at 10.0 still sounds, a new one
    // ending at 9.5 leaves the record alone and one ending at 11.0 takes it over. A finished one
    // is always replaced.
    if (endsAt > oneShotEndsAt_ || !stillSounding(lastEndingVoice_, oneShotEndsAt_)) {
        oneShotEndsAt_ = endsAt;
        lastEndingVoice_ = voice;
    }
}

bool AudioSource::isPlaying() const {
    if (!isActiveAndEnabled()) return false;
    if (oneShotEndsAt_ > 0.0 && stillSounding(lastEndingVoice_, oneShotEndsAt_)) return true;
    if (!playing_) return false;
    if (loop) return true;
    return stillSounding(voice_, startedAt_ + clipLength(clip.name));
}

// The device's answer wins when it has one; without a voice, a device or an answer, the expected
// end time decides.
bool AudioSource::stillSounding(std::uint64_t voice, double endsAt) const {
    if (voice)
        if (const auto* out = world().findService<AudioOutput>())
            if (const std::optional<bool> heard = out->playing(voice)) return *heard;
    return time().unscaledTime() < endsAt;
}

// A play-on-awake source comes back as it went: switched off and on again (a sound setting, the
// loading screen, an object shown again), it plays from the start. Before its wake-up the wake-up
// plays it.
void AudioSource::onEnabledChanged(bool enabled) {
    if (!enabled) return stop();
    if (playOnAwake && awake() && isActiveAndEnabled()) play();
}

void AudioSource::onActiveChanged(bool active) {
    if (!active) return stop();
    if (playOnAwake && awake() && isActiveAndEnabled()) play();
}

// ---------------------------------------------------------------- listener

float AudioListener::distanceGain(float distance, float minDistance, float maxDistance) {
    // The floor keeps near above zero, as a zero would make the gain 0 at any distance beyond it.
    const float near = std::max(0.01f, minDistance);
    if (distance <= near) return 1.0f;
    if (distance >= maxDistance) return 0.0f;
    // Inverse distance, as sound falls off outdoors, faded to nothing over the last fifth.
    const float fade = std::clamp((maxDistance - distance) / (0.2f * (maxDistance - near)), 0.0f, 1.0f);
    // With near 1 and a maximum of 11 the fade begins at 9; at 10 it is 0.5, so the gain is 0.1 *
    // 0.5 = 0.05.
    return near / distance * fade;
}

void AudioListener::refreshSources() {
    seenRevision_ = world().structureRevision();
    sources_.clear();
    world().findObjectsOfType(sources_);
    sources_.erase(
        std::remove_if(sources_.begin(), sources_.end(), [](const Handle<AudioSource>& s) { return !s->spatial; }),
        sources_.end());
    heard_.reserve(sources_.size());
}

void AudioListener::tick() {
    if (world().structureRevision() != seenRevision_) refreshSources();
    const glm::vec3 at = transform().position();
    const glm::vec3 right = transform().right();
    heard_.clear();
    for (const Handle<AudioSource>& h : sources_) {
        AudioSource* s = h.get();
        // The list is rebuilt only when the world's structure changes, so each entry is checked
        // again here.
        if (!s || !s->spatial) continue;
        const glm::vec3 offset = s->transform().position() - at;
        const float distance = glm::length(offset);
        // The pan is 1 directly to the right and 0 straight ahead; at the listener's own position
        // there is no direction, and the guard avoids dividing by zero.
        const float pan = distance > 1e-3f ? std::clamp(glm::dot(offset, right) / distance, -1.0f, 1.0f) : 0.0f;
        const float gain = distanceGain(distance, s->minDistance, s->maxDistance);
        // isPlaying() does not need a voice, so a source that lost its own can still compete for
        // one.
        heard_.push_back({distance, gain, pan, s, gain > 0.0f && s->isPlaying()});
    }
    // The candidates first, the nearest of them first among the first maxVoices.
    const auto candidates = std::partition(heard_.begin(), heard_.end(), [](const Heard& h) { return h.candidate; });
    const auto voices = std::min<std::ptrdiff_t>(std::max(0, maxVoices), candidates - heard_.begin());
    // Only who is among the nearest matters, not their order: with two voices and candidates at 5,
    // 1 and 3, those at 1 and 3 get them.
    std::nth_element(heard_.begin(), heard_.begin() + voices, candidates,
                     [](const Heard& a, const Heard& b) { return a.distance < b.distance; });
    for (auto it = heard_.begin(); it != heard_.end(); ++it)
        it->source->place(it->gain, it->pan, it - heard_.begin() < voices);
}

} // namespace engine
