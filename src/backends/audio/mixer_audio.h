// The sound device through SDL2_mixer: clips are the content's audio files (WAV or Ogg Vorbis);
// the short ones are decoded into memory and mixed on channels, the long ones (the music) streamed
// from their files, one track at a time. Each frame, the volumes of the playing sources
// (the engine sound's among them) are passed on, with their pitch and, for sounds in the world,
// their pan. With no device, open() says why and the game
// stays on the silent bookkeeping of its audio sources. A track whose file is not all there yet
// (a browser fetches the music when it is first asked for) starts once its stream gate opens.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

    // Plays a looping voice faster or slower (1 = as recorded); streamed music keeps its pitch.
    void setPitch(std::uint64_t voice, float pitch);
    float pitch(std::uint64_t voice) const;
    // Pans a voice from -1 (left) to 1 (right), at constant power; pan() reads it back roughly.
    void setPan(std::uint64_t voice, float pan);
    float pan(std::uint64_t voice) const;

    // Passes the sources' current volumes to their voices, and their pitch; starts a track
    // whose file has come.
    void update(engine::World& world);

    // Without one (or with an empty one) every file is there.
    void setStreamGate(StreamGate gate) { streamGate_ = std::move(gate); }

private:
    MixerAudio(const engine::AssetCatalogue& assets, engine::Log& log);
    struct Voice {
        int channel; // -1: the music stream
        std::uint64_t id;
    };
    bool streamed(const std::string& name, const std::filesystem::path& file);
    std::uint64_t playMusic(const std::string& name, const std::filesystem::path& file, bool loop, float volume);
    bool startMusic(const std::string& name, const std::filesystem::path& file, bool loop, float volume);
    void startWaitingMusic();
    void* chunk(const std::string& name);
    void* music(const std::string& name);

    const engine::AssetCatalogue& assets_;
    engine::Log& log_;
    std::map<std::string, void*, std::less<>> chunks_, musics_;
    std::map<std::string, bool, std::less<>> streamed_;
    std::vector<std::uint64_t> channelVoice_; // which voice owns each channel now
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
    struct Resampler;
    Resampler* effectOf(std::uint64_t voice, bool needed);
    std::vector<std::unique_ptr<Resampler>> resamplers_; // one per channel, made on first use
};

} // namespace platform
