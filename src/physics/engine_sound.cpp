#include "physics/engine_sound.h"

#include <algorithm>
#include <cmath>

namespace physics {
namespace {

// The engine turns from about 900 rpm at idle to 6500 at the limiter; a layer played at other
// revs is sped up or slowed down by the ratio of the two, kept within an octave.
float rpmAt(float revs) { return 900.0f + 5600.0f * revs; }

} // namespace

std::array<EngineSound::Layer, 3> EngineSound::layerMix(float revs, const std::array<float, 3>& at) {
    std::array<Layer, 3> out{};
    revs = std::clamp(revs, 0.0f, 1.0f);
    for (int i = 0; i < 3; ++i) out[i].pitch = std::clamp(rpmAt(revs) / rpmAt(at[i]), 0.5f, 2.0f);
    if (revs <= at[0]) out[0].gain = 1.0f;
    else if (revs >= at[2]) out[2].gain = 1.0f;
    else {
        const int lo = revs < at[1] ? 0 : 1;
        const float span = std::max(1e-4f, at[lo + 1] - at[lo]);
        const float t = std::clamp((revs - at[lo]) / span, 0.0f, 1.0f);
        out[lo].gain = std::cos(t * 1.5707963f);
        out[lo + 1].gain = std::sin(t * 1.5707963f);
    }
    return out;
}

std::array<engine::AudioSource*, 3> EngineSound::layers() { return {idle.get(), mid.get(), high.get()}; }

void EngineSound::start() {
    car_ = object().getComponent<DriveController>();
    source_ = object().getComponent<engine::AudioSource>();
    if (!layered() && source_ && !clip.empty()) {
        source_->clip = clip;
        source_->loop = true;
    }
    playAll();
}

void EngineSound::playAll() {
    if (layered()) {
        for (engine::AudioSource* s : layers())
            if (s) {
                s->loop = true;
                s->volume = 0.0f; // the first tick sets each layer's share
                s->play();
            }
    } else if (source_ && !source_->clip.empty()) {
        source_->play();
    }
}

void EngineSound::stopAll() {
    if (layered()) {
        for (engine::AudioSource* s : layers())
            if (s) s->stop();
    } else if (source_) {
        source_->stop();
    }
}

void EngineSound::tick() {
    if (!car_) return;
    const float revs = std::clamp(car_->revs(), 0.0f, 1.0f);
    // The load eases toward the throttle, so a blip of the pedal swells rather than clicks.
    const float ease = std::clamp(time().deltaTime() * 8.0f, 0.0f, 1.0f);
    load_ += (std::clamp(car_->lastAccel(), 0.0f, 1.0f) - load_) * ease;
    pitch_ = lowPitch + (highPitch - lowPitch) * revs;
    volume_ = volume * (0.4f + 0.6f * revs);
    if (!layered()) {
        if (!source_) return;
        source_->volume = volume_;
        source_->pitch = pitch_;
        return;
    }
    volume_ = volume * (coastLevel + (1.0f - coastLevel) * load_) * (0.75f + 0.25f * revs);
    // On load the engine sounds harder (the brighter layer above comes in early), off load duller
    // (the one below holds on): the layers are mixed at revs shifted by the load.
    const float timbreRevs = std::clamp(revs + loadTimbre * (load_ - 0.5f), 0.0f, 1.0f);
    auto mix = layerMix(timbreRevs, {idleRevs, midRevs, highRevs});
    const auto pitches = layerMix(revs, {idleRevs, midRevs, highRevs});
    for (int i = 0; i < 3; ++i) mix[i].pitch = pitches[i].pitch;
    const auto sources = layers();
    for (int i = 0; i < 3; ++i) {
        if (!sources[i]) continue;
        sources[i]->volume = volume_ * mix[i].gain;
        sources[i]->pitch = mix[i].pitch;
    }
}

void EngineSound::onEnabledChanged(bool enabled) {
    if (!started()) return;
    if (enabled) playAll();
    else stopAll();
}

} // namespace physics
