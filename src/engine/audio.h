// Sound as the game sees it: audio sources that play clips (looping or once, and one-shots),
// and the listener. Each source keeps its own bookkeeping, so is-playing holds for a clip's
// length even with no sound device; a device backend, when there is one, makes the noise and has
// the last word on when a clip it plays has ended.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"

namespace engine {

// Lengths of the clips the content has; the asset catalogue fills it.
class AudioClips {
public:
    void add(std::string name, float seconds) { lengths_[std::move(name)] = seconds; }
    bool contains(std::string_view name) const { return lengths_.count(std::string(name)) > 0; }
    float length(std::string_view name) const {
        auto it = lengths_.find(std::string(name));
        return it == lengths_.end() ? 0.0f : it->second;
    }

private:
    std::unordered_map<std::string, float> lengths_;
};

// What a sound device does; absent, the game is silent and goes on.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual std::uint64_t play(std::string_view clip, bool loop, float volume) = 0;
    virtual void stop(std::uint64_t voice) = 0;
    virtual void setVolume(std::uint64_t voice, float volume) = 0;
    // Whether the device still plays a voice it gave: a clip that is not looped ends when the
    // device has played it, which a clock of frames cannot know (a long frame, a device that
    // plays a shade fast or slow). None when it cannot tell (a track whose file is on its way).
    virtual std::optional<bool> playing(std::uint64_t /*voice*/) const { return std::nullopt; }
};

class AudioSource : public Component {
    CITYDRIVE_COMPONENT(AudioSource)
public:
    AudioClipAsset clip;
    bool loop = false;
    float volume = 1.0f;
    bool playOnAwake = false;
    // How fast the clip plays (1 = as recorded), for a device that can resample it; the engine
    // sound of a car writes it from the revs each tick.
    float pitch = 1.0f;
    // A sound in the world (a car going by): the listener pans it to its side and lowers it with
    // distance, full within minDistance, silent from maxDistance on.
    bool spatial = false;
    float minDistance = 5.0f;
    float maxDistance = 80.0f;

    void play();
    void stop();
    void playOneShot(const AudioClipAsset& oneShot, float volumeScale = 1.0f);
    bool isPlaying() const;
    std::uint32_t playCount() const { return playCount_; }
    std::uint32_t oneShotCount() const { return oneShotCount_; }
    const std::string& lastOneShot() const { return lastOneShot_; }
    // The device's voice for the playing clip (0 when silent), so the device can follow volume changes.
    std::uint64_t voice() const { return voice_; }
    // What reaches the speakers: the volume, lowered with distance for a sound in the world, and 0
    // for one the listener has no voice for (or has not placed yet). Pan runs from -1 (left) to 1.
    float outputVolume() const { return volume * duck_ * distanceGain_ * (audible() ? 1.0f : 0.0f); }
    // The device's voice of the last one-shot (0 when none plays) and what reaches the speakers of
    // it: the source's output volume times the one-shot's scale, so a one-shot follows it too.
    std::uint64_t oneShotVoice() const { return oneShotVoice_; }
    float oneShotVolume() const { return outputVolume() * oneShotScale_; }
    // A share of the volume an AudioDucker takes away while other sounds have the stage (1: none).
    void setDuck(float gain) { duck_ = gain; }
    float duck() const { return duck_; }
    float pan() const { return pan_; }
    bool audible() const { return !spatial || (placed_ && audible_); }
    // The listener's placing of a sound in the world. A looping sound that loses its voice gives
    // the device's channel back and takes one again when it is heard; it plays on meanwhile.
    void place(float distanceGain, float pan, bool audible);

    void wakeUp() override;
    void onEnabledChanged(bool enabled) override;
    void onActiveChanged(bool active) override;
    void onDestroy() override { stop(); }

    static void describe(ComponentType<AudioSource>& t) {
        t.field("clip", &AudioSource::clip)
            .field("loop", &AudioSource::loop)
            .field("volume", &AudioSource::volume)
            .field("playOnAwake", &AudioSource::playOnAwake)
            .field("pitch", &AudioSource::pitch)
            .field("spatial", &AudioSource::spatial)
            .field("minDistance", &AudioSource::minDistance)
            .field("maxDistance", &AudioSource::maxDistance)
            .call("Play", &AudioSource::play)
            .call("Stop", &AudioSource::stop);
    }

private:
    float clipLength(std::string_view name) const;
    // Whether a clip that ends by itself still sounds: the device's word on its voice, else
    // the clock against `endsAt`.
    bool stillSounding(std::uint64_t voice, double endsAt) const;
    bool playing_ = false;
    double startedAt_ = 0.0;
    std::uint64_t voice_ = 0;
    // A one-shot counts as playing until its clip has run out (the one that ends last, whose voice
    // is `lastEndingVoice_`); stopping the source ends it.
    double oneShotEndsAt_ = 0.0;
    std::uint64_t oneShotVoice_ = 0, lastEndingVoice_ = 0;
    std::uint32_t playCount_ = 0;
    std::uint32_t oneShotCount_ = 0;
    std::string lastOneShot_;
    float distanceGain_ = 1.0f, pan_ = 0.0f, duck_ = 1.0f, oneShotScale_ = 1.0f;
    bool audible_ = true, placed_ = false;
};

// The ears of the scene (on the camera). Each frame it places the sounds in the world: the nearest
// maxVoices that play within their reach are heard, panned and lowered with distance; the others
// are held silent.
class AudioListener : public Component {
    CITYDRIVE_COMPONENT(AudioListener)
public:
    int maxVoices = 6;

    void tick() override;

    static void describe(ComponentType<AudioListener>& t) { t.field("maxVoices", &AudioListener::maxVoices); }

    // How loud a sound in the world is at this distance (1 within minDistance, 0 from maxDistance).
    static float distanceGain(float distance, float minDistance, float maxDistance);

private:
    void refreshSources();
    std::uint64_t seenRevision_ = ~0ull;
    std::vector<Handle<AudioSource>> sources_; // the sounds in the world, looked up on scene changes
    struct Heard {
        float distance, gain, pan;
        AudioSource* source;
        bool candidate; // playing and within reach
    };
    std::vector<Heard> heard_;
};

} // namespace engine
