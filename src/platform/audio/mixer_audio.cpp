/*
 * Plays clips through SDL_mixer by two routes: streamed formats go to the single music stream,
 * other files are loaded whole and played on a mixer channel. play() picks the route and returns a
 * voice id that records it, so stop() and setVolume() can find the sound again and ignore an id
 * whose place a newer sound has taken. update() passes the current volume of the world's sources
 * on to their voices. Loaded files stay cached until the destructor.
 */
#include "platform/audio/mixer_audio.h"

#include <algorithm>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <fmt/format.h>

namespace platform {
namespace {

constexpr int kChannels = 32;
// The top bit marks a music voice. Channel voices keep their channel number in the low 8 bits,
// which is room enough for 32 channels.
constexpr std::uint64_t kMusicBit = 1ull << 63;

// Rounds to a step of the mixer's 0 to 128 scale: 0.5 gives 64.5, cut to 64. Values above 1 end at
// 128 and negative ones at 0.
int mixVolume(float v) { return std::clamp(static_cast<int>(v * MIX_MAX_VOLUME + 0.5f), 0, MIX_MAX_VOLUME); }

// Goes by the last extension and is case-sensitive; a name without a dot counts as not streamed.
bool streamed(const std::string& file) {
    const auto dot = file.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : file.substr(dot);
    return ext == ".ogg" || ext == ".mp3" || ext == ".flac";
}

} // namespace

std::unique_ptr<MixerAudio> MixerAudio::open(const engine::AssetCatalogue& assets, engine::Log& log, std::string* why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (why) *why = SDL_GetError();
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // Copied out before the next SDL call can replace the error text.
        if (why) *why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    std::unique_ptr<MixerAudio> out(new MixerAudio(assets, log));
    out->channelVoice_.assign(kChannels, 0);
    return out;
}

MixerAudio::~MixerAudio() {
    // Playback stops first because the mixer may still be reading the chunks and music freed
    // below.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [n, c] : chunks_)
        if (c) Mix_FreeChunk(static_cast<Mix_Chunk*>(c));
    for (auto& [n, m] : musics_)
        if (m) Mix_FreeMusic(static_cast<Mix_Music*>(m));
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void* MixerAudio::chunk(const std::string& name) {
    // A null entry counts as found, so a clip that failed to load is neither retried nor warned
    // about again.
    if (auto it = chunks_.find(name); it != chunks_.end()) return it->second;
    const auto* file = assets_.find(engine::AssetKind::AudioClip, name);
    Mix_Chunk* c = file ? Mix_LoadWAV(file->string().c_str()) : nullptr;
    if (file && !c) log_.warning(fmt::format("audio clip '{}' ({}): cannot be played: {}", name, file->string(), Mix_GetError()));
    chunks_.emplace(name, c);
    return c;
}

void* MixerAudio::music(const std::string& name) {
    if (auto it = musics_.find(name); it != musics_.end()) return it->second;
    const auto* file = assets_.find(engine::AssetKind::AudioClip, name);
    Mix_Music* m = file ? Mix_LoadMUS(file->string().c_str()) : nullptr;
    if (file && !m) log_.warning(fmt::format("music '{}' ({}): cannot be played: {}", name, file->string(), Mix_GetError()));
    musics_.emplace(name, m);
    return m;
}

std::uint64_t MixerAudio::play(std::string_view clipName, bool loop, float volume) {
    const std::string name(clipName);
    const auto* file = assets_.find(engine::AssetKind::AudioClip, name);
    if (!file) return 0;
    if (streamed(file->string())) {
        auto* m = static_cast<Mix_Music*>(music(name));
        if (!m || Mix_PlayMusic(m, loop ? -1 : 1) != 0) return 0;
        Mix_VolumeMusic(mixVolume(volume));
        // Starting music replaces the music that was playing, and from here on the older id no
        // longer matches.
        musicVoice_ = kMusicBit | nextVoice_++;
        return musicVoice_;
    }
    auto* c = static_cast<Mix_Chunk*>(chunk(name));
    if (!c) return 0;
    // The last argument counts extra repeats, so 0 plays once, whereas Mix_PlayMusic above takes 1
    // for a single play.
    const int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return 0; // every channel busy: this one stays silent
    Mix_Volume(channel, mixVolume(volume));
    // With counter 5 on channel 3 the id is 5 * 256 + 3 = 1283; masking with 0xFF gives channel 3
    // back.
    const std::uint64_t id = (nextVoice_++ << 8) | static_cast<std::uint64_t>(channel);
    channelVoice_[channel] = id;
    return id;
}

void MixerAudio::stop(std::uint64_t voice) {
    if (voice == 0) return;
    if (voice & kMusicBit) {
        if (voice == musicVoice_) Mix_HaltMusic();
        return;
    }
    const int channel = static_cast<int>(voice & 0xFF);
    if (channel < kChannels && channelVoice_[channel] == voice) { // not a later sound on the same channel
        Mix_HaltChannel(channel);
        channelVoice_[channel] = 0;
    }
}

void MixerAudio::setVolume(std::uint64_t voice, float volume) {
    if (voice == 0) return;
    if (voice & kMusicBit) {
        if (voice == musicVoice_) Mix_VolumeMusic(mixVolume(volume));
        return;
    }
    const int channel = static_cast<int>(voice & 0xFF);
    if (channel < kChannels && channelVoice_[channel] == voice) Mix_Volume(channel, mixVolume(volume));
}

void MixerAudio::update(engine::World& world) {
    sources_.clear();
    world.findObjectsOfType(sources_);
    for (const auto& s : sources_)
        if (s && s->voice()) setVolume(s->voice(), s->volume);
}

} // namespace platform
