// The sound device through SDL2_mixer: clips are the content's audio files (WAV or Ogg Vorbis);
// the short ones are decoded into memory and mixed on channels, each through its voice's shaper
// (its own position at any pitch, and gains that ramp), the long ones (the music) streamed from
// their files, one track at a time, fading in and out. The sum goes through the master limiter.
// Each frame, the volumes of the playing sources (the engine sound's among them) are passed on,
// with their pitch and, for sounds in the world, their pan. With no device, open() says why and the game
// stays on the silent bookkeeping of its audio sources. A track whose file is not all there yet
// (a browser fetches the music when it is first asked for) starts once its stream gate opens.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/audio/master_limiter.h"
#include "backends/audio/voice_shaper.h"
#include "engine/asset_catalogue.h"
#include "engine/audio.h"

namespace platform {

// Whether a streamed track's file is all there to be played; asking may start its fetch.
using StreamGate = std::function<bool(const std::filesystem::path& file)>;

class MixerAudio : public engine::AudioOutput {
public:
    // Null, with *why set, when there is no audio device.
    static std::unique_ptr<MixerAudio> open(const engine::AssetCatalogue& assets, engine::Log& log, std::string* why);
    ~MixerAudio() override;

    std::uint64_t play(std::string_view clip, bool loop, float volume) override;
    void stop(std::uint64_t voice) override;
    void setVolume(std::uint64_t voice, float volume) override;
    // Till the mixer has played the voice's clip out; a track replaced by a later one has ended.
    std::optional<bool> playing(std::uint64_t voice) const override;

    // The volume a voice was last given (0 for a voice no longer playing).
    float volume(std::uint64_t voice) const;
    // Plays a looping voice faster or slower (1 = as recorded); streamed music keeps its pitch.
    void setPitch(std::uint64_t voice, float pitch);
    float pitch(std::uint64_t voice) const;
    // Pans a voice from -1 (left) to 1 (right), at constant power; pan() reads it back roughly.
    void setPan(std::uint64_t voice, float pan);
    float pan(std::uint64_t voice) const;

    // Passes the sources' current volumes to their voices (their one-shots' too), and their pitch.
    void update(engine::World& world);

    // Without one (or with an empty one) every file is there.
    void setStreamGate(StreamGate gate) { streamGate_ = std::move(gate); }

private:
    MixerAudio(const engine::AssetCatalogue& assets, engine::Log& log);
    struct Channel {
        std::uint64_t voice = 0; // which voice owns the channel now (0: none, or fading out)
        float volume = 0.0f, pan = 0.0f;
        std::unique_ptr<VoiceShaper> shaper;
    };
    void startMix();
    Channel* channelOf(std::uint64_t voice);
    const Channel* channelOf(std::uint64_t voice) const;
    void applyGains(Channel& channel);
    bool streamed(const std::string& name, const std::filesystem::path& file);
    void* chunk(const std::string& name);
    void* music(const std::string& name);
    std::uint64_t playMusic(const std::string& name, const std::filesystem::path& file, bool loop, float volume);
    bool startMusic(const std::string& name, const std::filesystem::path& file, bool loop, float volume);
    void startWaitingMusic();

    const engine::AssetCatalogue& assets_;
    engine::Log& log_;
    std::map<std::string, void*, std::less<>> chunks_, musics_;
    std::map<std::string, bool, std::less<>> streamed_;
    std::vector<Channel> channels_;
    std::uint64_t musicVoice_ = 0, nextVoice_ = 1;
    StreamGate streamGate_;
    // The track asked for while its file is still on its way: musicVoice_'s, started when it comes.
    struct WaitingMusic {
        std::string name;
        std::filesystem::path file;
        bool loop;
        float volume;
    };
    std::optional<WaitingMusic> waitingMusic_;
    std::vector<engine::Handle<engine::AudioSource>> sources_;
    std::uint64_t sourcesRevision_ = ~0ull;
    int rate_ = 44100;
    std::unique_ptr<MasterLimiter> limiter_;
};

} // namespace platform
