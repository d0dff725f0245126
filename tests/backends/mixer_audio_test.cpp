// The sound device through SDL2_mixer, on SDL's dummy audio driver (a device that plays into
// nothing, so the test needs no sound card): clips play on their own voices, a stopped voice
// does not stop a later sound on its channel, unknown clips stay silent, and a missing device
// is reported rather than fatal.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "engine/asset_catalogue.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "backends/audio/mixer_audio.h"

namespace {

struct AudioDriver {
    explicit AudioDriver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }
    ~AudioDriver() { unsetenv("SDL_AUDIODRIVER"); }
};

engine::AssetCatalogue contentAudio() { return engine::AssetCatalogue::scan(CITYDRIVE_SOURCE_DIR "/content"); }

// The sound device opened on the dummy driver with the content's clips; `audio` is null (and
// `why` says why) when it cannot be opened.
struct DummyMixer {
    AudioDriver driver{"dummy"};
    engine::Log log;
    engine::AssetCatalogue assets = contentAudio();
    std::string why;
    std::unique_ptr<platform::MixerAudio> audio;
    DummyMixer() {
        log.setEcho(false);
        audio = platform::MixerAudio::open(assets, log, &why);
    }
};

} // namespace

TEST(MixerAudio, VoicesPlayStopAndNeverStopAnotherSoundOnTheirChannel) {
    DummyMixer mixer;
    ASSERT_TRUE(mixer.assets.find(engine::AssetKind::AudioClip, "coins")) << "the content's coins.wav";
    ASSERT_TRUE(mixer.audio) << mixer.why;
    auto& audio = mixer.audio;

    const auto loop = audio->play("engine_loop", true, 0.5f);
    ASSERT_NE(loop, 0u);
    EXPECT_EQ(Mix_Playing(int(loop & 0xFF)), 1);
    audio->setVolume(loop, 0.25f);
    EXPECT_FLOAT_EQ(audio->volume(loop), 0.25f);
    audio->stop(loop);
    EXPECT_FLOAT_EQ(audio->volume(loop), 0.0f) << "a stopped voice is no longer the channel's";
    SDL_Delay(200); // it fades out, then the channel is cut
    EXPECT_EQ(Mix_Playing(int(loop & 0xFF)), 0);

    const auto next = audio->play("coins", false, 1.0f);
    ASSERT_NE(next, 0u);
    audio->stop(loop); // an old voice: the channel may be the same, the sound on it is not
    EXPECT_EQ(Mix_Playing(int(next & 0xFF)), 1);

    EXPECT_EQ(audio->play("no_such_clip", false, 1.0f), 0u) << "an unknown clip stays silent";

    // Whether a voice still plays is the mixer's word: a clip ends when it has been played out.
    EXPECT_EQ(audio->playing(next), true);
    EXPECT_EQ(audio->playing(loop), false) << "stopped";
    const auto click = audio->play("ui_click", false, 1.0f); // 60 ms
    EXPECT_EQ(audio->playing(click), true);
    SDL_Delay(250);
    EXPECT_EQ(audio->playing(click), false) << "played out";
}

TEST(MixerAudio, TheEngineLoopFollowsThePitchItIsGiven) {
    DummyMixer mixer;
    ASSERT_TRUE(mixer.audio) << mixer.why;
    auto& audio = mixer.audio;
    const auto voice = audio->play("engine_loop", true, 0.6f);
    ASSERT_NE(voice, 0u);
    EXPECT_FLOAT_EQ(audio->pitch(voice), 1.0f);
    audio->setPitch(voice, 1.8f);
    EXPECT_FLOAT_EQ(audio->pitch(voice), 1.8f);
    audio->setPitch(voice, 50.0f);
    EXPECT_FLOAT_EQ(audio->pitch(voice), 4.0f) << "kept to a sane range";
    SDL_Delay(50); // the mixer thread reads the clip at that speed meanwhile
    audio->stop(voice);
    const auto next = audio->play("engine_loop", true, 0.6f);
    EXPECT_FLOAT_EQ(audio->pitch(next), 1.0f) << "a new sound starts as recorded";
    audio->setPitch(voice, 2.0f); // the old voice changes nothing
    EXPECT_FLOAT_EQ(audio->pitch(next), 1.0f);
}

TEST(MixerAudio, NoDeviceSaysWhyAndLeavesTheGameSilent) {
    AudioDriver none("no-such-driver");
    engine::Log log;
    log.setEcho(false);
    const auto assets = contentAudio();
    std::string why;
    EXPECT_FALSE(platform::MixerAudio::open(assets, log, &why));
    EXPECT_FALSE(why.empty());
}

TEST(MixerAudio, ASoundInTheWorldIsPannedToItsSide) {
    DummyMixer mixer;
    ASSERT_TRUE(mixer.audio) << mixer.why;
    auto& audio = mixer.audio;
    const auto voice = audio->play("engine_loop", true, 0.6f);
    ASSERT_NE(voice, 0u);
    EXPECT_FLOAT_EQ(audio->pan(voice), 0.0f) << "centred until told";
    for (float side : {-1.0f, 1.0f, 0.5f, 0.0f}) {
        audio->setPan(voice, side);
        EXPECT_NEAR(audio->pan(voice), side, side == 0.5f ? 0.1f : 1e-3f) << side;
    }
    audio->setPitch(voice, 1.5f);
    audio->setPan(voice, -1.0f);
    SDL_Delay(30); // the mixer thread resamples and pans meanwhile
    EXPECT_FLOAT_EQ(audio->pitch(voice), 1.5f);
    EXPECT_NEAR(audio->pan(voice), -1.0f, 1e-3f);
}

TEST(MixerAudio, EachFrameTheSourcesVolumesReachTheirChannelsNewSourcesToo) {
    DummyMixer mixer;
    ASSERT_TRUE(mixer.audio) << mixer.why;
    auto& audio = mixer.audio;
    engine::World world;
    world.log().setEcho(false);
    world.provide<engine::AudioOutput>(*audio);
    auto source = [&](const char* name) -> engine::AudioSource& {
        auto& s = world.createObject(name).addComponent<engine::AudioSource>();
        s.clip.name = "engine_loop";
        s.loop = true;
        s.play();
        return s;
    };
    auto channelVolume = [&](const engine::AudioSource& s) { return audio->volume(s.voice()); };
    engine::AudioSource& first = source("First");
    ASSERT_NE(first.voice(), 0u);
    first.volume = 0.5f;
    audio->update(world);
    EXPECT_FLOAT_EQ(channelVolume(first), 0.5f);
    engine::AudioSource& second = source("Second"); // comes after the sources were looked up
    second.volume = 0.25f;
    first.volume = 0.75f;
    audio->update(world);
    EXPECT_FLOAT_EQ(channelVolume(second), 0.25f);
    EXPECT_FLOAT_EQ(channelVolume(first), 0.75f);
    world.destroy(second.object());
    world.frame(1.0f / 60.0f);
    audio->update(world); // a source gone is skipped
    EXPECT_FLOAT_EQ(channelVolume(first), 0.75f);
}

TEST(MixerAudio, EachTrackStreamsAsMusicAndTheAmbiencePlaysBesideIt) {
    DummyMixer mixer;
    ASSERT_TRUE(mixer.audio) << mixer.why;
    auto& audio = mixer.audio;
    int tracks = 0;
    for (const std::string& clip : mixer.assets.names(engine::AssetKind::AudioClip)) {
        if (clip.rfind("music_", 0) != 0) continue;
        SCOPED_TRACE(clip);
        ++tracks;
        const auto voice = audio->play(clip, false, 1.0f);
        ASSERT_NE(voice, 0u) << "SDL_mixer cannot stream it: " << Mix_GetError();
        EXPECT_EQ(Mix_PlayingMusic(), 1);
        audio->stop(voice);
        EXPECT_TRUE(Mix_FadingMusic() == MIX_FADING_OUT || !Mix_PlayingMusic()) << "it fades out";
    }
    EXPECT_EQ(tracks, 14) << "the menu's music and the city's thirteen tracks";

    const auto music = audio->play("music_city_1", true, 1.0f);
    const auto ambience = audio->play("ambience_city", true, 1.0f);
    ASSERT_NE(ambience, 0u) << Mix_GetError();
    EXPECT_EQ(Mix_Playing(int(ambience & 0xFF)), 1) << "the ambience plays on a channel";
    EXPECT_EQ(Mix_PlayingMusic(), 1) << "and leaves the music playing";
    audio->stop(music);
    EXPECT_EQ(Mix_Playing(int(ambience & 0xFF)), 1);
}

// A track whose file is still on its way (a browser fetches the music when first asked) starts
// when its gate opens, with the volume last given; one stopped or replaced meanwhile never starts.
TEST(MixerAudio, ATrackOnItsWayStartsWhenItsFileHasComeUnlessStoppedOrReplacedFirst) {
    DummyMixer mixer;
    ASSERT_TRUE(mixer.audio) << mixer.why;
    auto& audio = mixer.audio;
    std::set<std::string> arrived, asked;
    audio->setStreamGate([&](const std::filesystem::path& file) {
        asked.insert(file.stem().string());
        return arrived.count(file.stem().string()) > 0;
    });
    engine::World world;

    const auto menu = audio->play("music_menu", true, 1.0f);
    ASSERT_NE(menu, 0u) << "a voice even before the file is there";
    EXPECT_EQ(asked, std::set<std::string>{"music_menu"});
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_EQ(audio->playing(menu), std::nullopt) << "not started: the mixer cannot tell when it ends";
    audio->setVolume(menu, 0.5f);
    audio->update(world);
    EXPECT_EQ(Mix_PlayingMusic(), 0) << "still on its way";
    arrived.insert("music_menu");
    audio->update(world);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(audio->playing(menu), true);
    const int waitedVolume = Mix_VolumeMusic(-1);
    audio->setVolume(menu, 0.5f);
    EXPECT_EQ(Mix_VolumeMusic(-1), waitedVolume) << "the volume given while it was on its way";

    const auto first = audio->play("music_city_1", false, 1.0f);
    EXPECT_EQ(Mix_PlayingMusic(), 0) << "the track asked for replaces the menu's at once";
    EXPECT_EQ(audio->playing(menu), false) << "replaced";
    audio->play("music_city_2", false, 1.0f);
    arrived.insert("music_city_1");
    audio->update(world);
    EXPECT_EQ(Mix_PlayingMusic(), 0) << "the replaced track never starts";
    audio->stop(first); // an old voice: the waiting track stays asked for
    arrived.insert("music_city_2");
    audio->update(world);
    EXPECT_EQ(Mix_PlayingMusic(), 1);

    const auto third = audio->play("music_city_3", false, 1.0f);
    audio->stop(third);
    arrived.insert("music_city_3");
    audio->update(world);
    EXPECT_EQ(Mix_PlayingMusic(), 0) << "stopped while on its way";
}
