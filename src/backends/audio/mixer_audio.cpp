#include "backends/audio/mixer_audio.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <fmt/format.h>

#include "backends/audio/alsa_errors.h"
#include "backends/audio/master_limiter.h"
#include "backends/audio/voice_shaper.h"
#include "engine/clip_length.h"

namespace platform {
namespace {

constexpr int kChannels = 32;
constexpr std::uint64_t kMusicBit = 1ull << 63;
constexpr int kBufferFrames = 1024;
constexpr int kBufferMs = 1000 * kBufferFrames / 44100 + 1;
// Streamed music fades in and out over this long (the mixer steps its volume once a buffer).
constexpr int kMusicFadeMs = 100;

// Rounds to the nearest step of SDL_mixer's 0 to 128 scale: 0.7 gives 89.6 + 0.5, cut to 90.
// Volumes outside 0 to 1 are clamped.
int mixVolume(float v) { return std::clamp(static_cast<int>(v * MIX_MAX_VOLUME + 0.5f), 0, MIX_MAX_VOLUME); }

// A clip this long or longer is music: streamed from its file, one at a time (SDL_mixer has a
// single music stream). Shorter ones (the effects, the ambience) are decoded whole into memory and
// mixed on channels, as many at once as there are channels.
constexpr float kStreamedFromSeconds = 45.0f;

// A channel's effect: its voice's shaper, which the mixer calls on its own thread.
void shapeVoice(int, void* stream, int len, void* shaper) {
    static_cast<VoiceShaper*>(shaper)->fill(static_cast<Sint16*>(stream), len / 4); // 16-bit stereo
}

void limitMix(void* limiter, Uint8* stream, int len) {
    static_cast<MasterLimiter*>(limiter)->process(reinterpret_cast<Sint16*>(stream), len / 4);
}

} // namespace

MixerAudio::MixerAudio(const engine::AssetCatalogue& assets, engine::Log& log) : assets_(assets), log_(log) {}

std::unique_ptr<MixerAudio> MixerAudio::open(const engine::AssetCatalogue& assets, engine::Log& log, std::string* why) {
    silenceAlsaErrors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (why) *why = SDL_GetError();
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, kBufferFrames) != 0) {
        if (why) *why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    std::unique_ptr<MixerAudio> out(new MixerAudio(assets, log));
    out->startMix();
    return out;
}

void MixerAudio::startMix() {
    channels_.resize(kChannels);
    int rate = 44100;
    Mix_QuerySpec(&rate, nullptr, nullptr);
    rate_ = rate;
    limiter_ = std::make_unique<MasterLimiter>(rate);
    Mix_SetPostMix(&limitMix, limiter_.get());
}

// The voices fade out before the device closes, so the last thing it plays is no cut.
MixerAudio::~MixerAudio() {
    for (Channel& c : channels_)
        if (c.shaper) c.shaper->release();
    if (Mix_PlayingMusic()) Mix_FadeOutMusic(kMusicFadeMs);
    SDL_Delay(kMusicFadeMs + 2 * kBufferMs);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_SetPostMix(nullptr, nullptr);
    for (auto& [n, c] : chunks_)
        if (c) Mix_FreeChunk(static_cast<Mix_Chunk*>(c));
    for (auto& [n, m] : musics_)
        if (m) Mix_FreeMusic(static_cast<Mix_Music*>(m));
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The answer is kept per name, so a file's length is measured once. A length that cannot be read
// counts as 0 and the clip is treated as a short one.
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
    if (file && !c)
        log_.warning(fmt::format("audio clip '{}' ({}): cannot be played: {}", name, file->string(), Mix_GetError()));
    chunks_.emplace(name, c);
    return c;
}

void* MixerAudio::music(const std::string& name) {
    if (auto it = musics_.find(name); it != musics_.end()) return it->second;
    const auto* file = assets_.find(engine::AssetKind::AudioClip, name);
    Mix_Music* m = file ? Mix_LoadMUS(file->string().c_str()) : nullptr;
    if (file && !m)
        log_.warning(fmt::format("music '{}' ({}): cannot be played: {}", name, file->string(), Mix_GetError()));
    musics_.emplace(name, m);
    return m;
}

std::uint64_t MixerAudio::play(std::string_view clipName, bool loop, float volume) {
    const std::string name(clipName);
    const auto* file = assets_.find(engine::AssetKind::AudioClip, name);
    if (!file) return 0;
    if (streamed(name, *file)) return playMusic(name, *file, loop, volume);
    auto* c = static_cast<Mix_Chunk*>(chunk(name));
    if (!c) return 0;
    // Held so the mixer cannot play a buffer of the new sound before its shaper is on it.
    SDL_LockAudio();
    const int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    std::uint64_t id = 0;
    if (channel >= 0 && channel < kChannels) {
        id = (nextVoice_++ << 8) | static_cast<std::uint64_t>(channel);
        Channel& ch = channels_[channel];
        // The channel is free, so the mixer dropped its last shaper when its sound ended.
        ch = Channel{
            id, volume, 0.0f,
            std::make_unique<VoiceShaper>(reinterpret_cast<const std::int16_t*>(c->abuf), c->alen / 4, loop, rate_)};
        Mix_Volume(channel, MIX_MAX_VOLUME); // the shaper sets the gain, smoothly
        Mix_RegisterEffect(channel, &shapeVoice, nullptr, ch.shaper.get());
        applyGains(ch);
    }
    SDL_UnlockAudio();
    return id; // 0: every channel busy, this one stays silent
}

MixerAudio::Channel* MixerAudio::channelOf(std::uint64_t voice) {
    if (voice == 0 || (voice & kMusicBit)) return nullptr;
    const auto channel = static_cast<std::size_t>(voice & 0xFF);
    if (channel >= channels_.size() || channels_[channel].voice != voice) return nullptr; // a later sound's channel
    return &channels_[channel];
}

const MixerAudio::Channel* MixerAudio::channelOf(std::uint64_t voice) const {
    return const_cast<MixerAudio*>(this)->channelOf(voice);
}

// The shaper fades the voice out; the channel is cut once the fade has surely been played.
std::uint64_t MixerAudio::playMusic(const std::string& name, const std::filesystem::path& file, bool loop,
                                    float volume) {
    waitingMusic_.reset();
    if (streamGate_ && !streamGate_(file)) {
        Mix_HaltMusic(); // the track asked for replaces the one playing, even while it is on its way
        waitingMusic_ = WaitingMusic{name, file, loop, volume};
    } else if (!startMusic(name, file, loop, volume)) {
        return 0;
    }
    musicVoice_ = kMusicBit | nextVoice_++;
    return musicVoice_;
}

bool MixerAudio::startMusic(const std::string& name, const std::filesystem::path& file, bool loop, float volume) {
    auto* m = static_cast<Mix_Music*>(music(name));
    if (!m || Mix_FadeInMusic(m, loop ? -1 : 1, kMusicFadeMs) != 0) return false;
    Mix_VolumeMusic(mixVolume(volume * MasterLimiter::kHeadroom));
    log_.info(fmt::format("music: '{}' streams from {}", name, file.generic_string()));
    return true;
}

void MixerAudio::startWaitingMusic() {
    if (!waitingMusic_ || !streamGate_(waitingMusic_->file)) return;
    const WaitingMusic track = std::move(*waitingMusic_);
    waitingMusic_.reset();
    if (!startMusic(track.name, track.file, track.loop, track.volume)) musicVoice_ = 0;
}

void MixerAudio::stop(std::uint64_t voice) {
    if (voice & kMusicBit) {
        if (voice != musicVoice_) return;
        Mix_FadeOutMusic(kMusicFadeMs);
        waitingMusic_.reset();
        return;
    }
    if (Channel* ch = channelOf(voice)) {
        ch->shaper->release();
        Mix_ExpireChannel(static_cast<int>(voice & 0xFF), 4 * kBufferMs);
        ch->voice = 0;
    }
}

std::optional<bool> MixerAudio::playing(std::uint64_t voice) const {
    if (voice & kMusicBit) {
        if (voice != musicVoice_) return false;
        if (waitingMusic_) return std::nullopt; // it has not started: the source's clock holds it
        return Mix_PlayingMusic() == 1;
    }
    return channelOf(voice) && Mix_Playing(static_cast<int>(voice & 0xFF)) == 1;
}

void MixerAudio::setVolume(std::uint64_t voice, float volume) {
    if (voice & kMusicBit) {
        if (voice != musicVoice_) return;
        if (waitingMusic_) waitingMusic_->volume = volume;
        else Mix_VolumeMusic(mixVolume(volume * MasterLimiter::kHeadroom));
        return;
    }
    if (Channel* ch = channelOf(voice)) {
        ch->volume = volume;
        applyGains(*ch);
    }
}

// Constant power: the far side falls as the sound moves round, the near side rises a little
// (never over the volume).
void MixerAudio::applyGains(Channel& ch) {
    const float angle = (ch.pan + 1.0f) * 0.25f * 3.14159265f;
    const float left = std::min(1.0f, std::cos(angle) * 1.41421356f),
                right = std::min(1.0f, std::sin(angle) * 1.41421356f);
    const float gain = std::clamp(ch.volume, 0.0f, 1.0f) * MasterLimiter::kHeadroom;
    ch.shaper->setGains(gain * left, gain * right);
}

void MixerAudio::setPitch(std::uint64_t voice, float pitch) {
    if (Channel* ch = channelOf(voice)) ch->shaper->setPitch(std::clamp(pitch, 0.25f, 4.0f));
}

void MixerAudio::setPan(std::uint64_t voice, float pan) {
    if (Channel* ch = channelOf(voice)) {
        ch->pan = std::clamp(pan, -1.0f, 1.0f);
        applyGains(*ch);
    }
}

float MixerAudio::pan(std::uint64_t voice) const {
    const Channel* ch = channelOf(voice);
    if (!ch) return 0.0f;
    const float l = ch->shaper->leftTarget(), r = ch->shaper->rightTarget();
    return std::max(l, r) > 0.0f ? (r - l) / std::max(l, r) : 0.0f;
}

float MixerAudio::volume(std::uint64_t voice) const {
    const Channel* ch = channelOf(voice);
    return ch ? ch->volume : 0.0f;
}

float MixerAudio::pitch(std::uint64_t voice) const {
    const Channel* ch = channelOf(voice);
    return ch ? ch->shaper->pitch() : 1.0f;
}

void MixerAudio::update(engine::World& world) {
    startWaitingMusic();
    if (world.structureRevision() != sourcesRevision_) { // looked up again only when the scene changed
        sourcesRevision_ = world.structureRevision();
        sources_.clear();
        world.findObjectsOfType(sources_);
    }
    for (const auto& s : sources_) {
        if (s && s->oneShotVoice()) setVolume(s->oneShotVoice(), s->oneShotVolume());
        if (!s || !s->voice()) continue;
        setVolume(s->voice(), s->outputVolume());
        setPitch(s->voice(), s->pitch);
        if (s->spatial) setPan(s->voice(), s->pan());
    }
}

} // namespace platform
