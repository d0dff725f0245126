#include "backends/audio/mixer_audio.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <fmt/format.h>

#include "backends/audio/alsa_errors.h"
#include "engine/clip_length.h"

namespace platform {
namespace {

constexpr int kChannels = 32;
constexpr std::uint64_t kMusicBit = 1ull << 63;

int mixVolume(float v) { return std::clamp(static_cast<int>(v * MIX_MAX_VOLUME + 0.5f), 0, MIX_MAX_VOLUME); }

// A clip this long or longer is music: streamed from its file, one at a time (SDL_mixer has a
// single music stream). Shorter ones (the effects, the ambience) are decoded whole into memory and
// mixed on channels, as many at once as there are channels.
constexpr float kStreamedFromSeconds = 45.0f;

} // namespace

// A channel's own effect: reads its clip at another speed (the engine's revs) and pans it (a car
// to the listener's side). The mixer calls it on its own thread; pitch and the two side gains are
// the values shared with the game thread.
struct MixerAudio::Resampler {
    std::atomic<float> pitch{1.0f};
    std::atomic<float> leftGain{1.0f}, rightGain{1.0f};
    std::atomic<const Mix_Chunk*> chunk{nullptr};
    double position = 0.0; // in frames, the audio thread's own

    static void effect(int, void* stream, int len, void* self) { static_cast<Resampler*>(self)->fill(stream, len); }
    void fill(void* stream, int len) {
        const Mix_Chunk* c = chunk.load();
        const float p = pitch.load();
        auto* out = static_cast<Sint16*>(stream);
        if (c && p != 1.0f && c->alen >= 8) resample(*c, p, out, len);
        pan(out, len);
    }
    void resample(const Mix_Chunk& c, float p, Sint16* out, int len) {
        const auto* in = reinterpret_cast<const Sint16*>(c.abuf);
        const std::size_t frames = c.alen / 4; // 16-bit stereo, the device's format
        for (int i = 0; i + 1 < len / 2; i += 2) {
            const auto at = static_cast<std::size_t>(position);
            const double frac = position - double(at);
            const std::size_t next = (at + 1) % frames;
            out[i] = Sint16(in[at * 2] * (1.0 - frac) + in[next * 2] * frac);
            out[i + 1] = Sint16(in[at * 2 + 1] * (1.0 - frac) + in[next * 2 + 1] * frac);
            position += p;
            while (position >= double(frames)) position -= double(frames);
        }
    }
    void pan(Sint16* out, int len) const {
        const float l = leftGain.load(), r = rightGain.load();
        if (l == 1.0f && r == 1.0f) return;
        for (int i = 0; i + 1 < len / 2; i += 2) {
            out[i] = Sint16(float(out[i]) * l);
            out[i + 1] = Sint16(float(out[i + 1]) * r);
        }
    }
};

MixerAudio::MixerAudio(const engine::AssetCatalogue& assets, engine::Log& log) : assets_(assets), log_(log) {}

std::unique_ptr<MixerAudio> MixerAudio::open(const engine::AssetCatalogue& assets, engine::Log& log, std::string* why) {
    silenceAlsaErrors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (why) *why = SDL_GetError();
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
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

bool MixerAudio::streamed(const std::string& name, const std::filesystem::path& file) {
    auto it = streamed_.find(name);
    if (it == streamed_.end())
        it = streamed_.emplace(name, engine::clipSeconds(file).value_or(0.0f) >= kStreamedFromSeconds).first;
    return it->second;
}

void* MixerAudio::chunk(const std::string& name) {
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
    if (streamed(name, *file)) {
        auto* m = static_cast<Mix_Music*>(music(name));
        if (!m || Mix_PlayMusic(m, loop ? -1 : 1) != 0) return 0;
        Mix_VolumeMusic(mixVolume(volume));
        log_.info(fmt::format("music: '{}' streams from {}", name, file->generic_string()));
        musicVoice_ = kMusicBit | nextVoice_++;
        return musicVoice_;
    }
    auto* c = static_cast<Mix_Chunk*>(chunk(name));
    if (!c) return 0;
    const int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return 0; // every channel busy: this one stays silent
    Mix_Volume(channel, mixVolume(volume));
    const std::uint64_t id = (nextVoice_++ << 8) | static_cast<std::uint64_t>(channel);
    channelVoice_[channel] = id;
    // The mixer dropped the channel's effects when its last sound ended; its resampler goes too.
    if (resamplers_.size() > std::size_t(channel)) resamplers_[channel].reset();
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

MixerAudio::Resampler* MixerAudio::effectOf(std::uint64_t voice, bool needed) {
    if (voice == 0 || (voice & kMusicBit)) return nullptr;
    const int channel = static_cast<int>(voice & 0xFF);
    if (channel >= kChannels || channelVoice_[channel] != voice || !Mix_Playing(channel)) return nullptr;
    if (resamplers_.size() < std::size_t(kChannels)) resamplers_.resize(kChannels);
    auto& r = resamplers_[channel];
    if (!r && needed) {
        r = std::make_unique<Resampler>();
        r->chunk = Mix_GetChunk(channel); // set by our own play, on this thread
        Mix_RegisterEffect(channel, &Resampler::effect, nullptr, r.get());
    }
    return r.get();
}

void MixerAudio::setPitch(std::uint64_t voice, float pitch) {
    if (Resampler* r = effectOf(voice, pitch != 1.0f)) r->pitch = std::clamp(pitch, 0.25f, 4.0f);
}

// Constant power: the far side falls as the sound moves round, the near side rises a little.
void MixerAudio::setPan(std::uint64_t voice, float pan) {
    const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.25f * 3.14159265f;
    const float left = std::cos(angle) * 1.41421356f, right = std::sin(angle) * 1.41421356f;
    if (Resampler* r = effectOf(voice, pan != 0.0f)) {
        r->leftGain = std::min(1.0f, left);
        r->rightGain = std::min(1.0f, right);
    }
}

float MixerAudio::pan(std::uint64_t voice) const {
    const int channel = static_cast<int>(voice & 0xFF);
    if (voice == 0 || (voice & kMusicBit) || channel >= kChannels || channelVoice_[channel] != voice) return 0.0f;
    if (std::size_t(channel) >= resamplers_.size() || !resamplers_[channel]) return 0.0f;
    const float l = resamplers_[channel]->leftGain.load(), r = resamplers_[channel]->rightGain.load();
    return (r - l) / std::max(l, r);
}

float MixerAudio::pitch(std::uint64_t voice) const {
    const int channel = static_cast<int>(voice & 0xFF);
    if (voice == 0 || (voice & kMusicBit) || channel >= kChannels || channelVoice_[channel] != voice) return 1.0f;
    if (std::size_t(channel) >= resamplers_.size() || !resamplers_[channel]) return 1.0f;
    return resamplers_[channel]->pitch.load();
}

void MixerAudio::update(engine::World& world) {
    if (world.structureRevision() != sourcesRevision_) { // looked up again only when the scene changed
        sourcesRevision_ = world.structureRevision();
        sources_.clear();
        world.findObjectsOfType(sources_);
    }
    for (const auto& s : sources_) {
        if (!s || !s->voice()) continue;
        setVolume(s->voice(), s->outputVolume());
        setPitch(s->voice(), s->pitch);
        if (s->spatial) setPan(s->voice(), s->pan());
    }
}

} // namespace platform
