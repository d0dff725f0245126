// The music makes room: while a sting or a crash plays, the ducker lowers its own source by its
// depth within a tenth of a second, and once they are done it comes back over its release; a
// one-shot of the music follows the source's volume too.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/audio.h"
#include "engine/audio_ducker.h"
#include "engine/engine.h"

namespace {

// A sound device that keeps the last volume each voice was given.
struct VolumeOutput : engine::AudioOutput {
    std::map<std::uint64_t, float> volumes;
    std::uint64_t next = 1;
    std::uint64_t play(std::string_view, bool, float volume) override {
        volumes[next] = volume;
        return next++;
    }
    void stop(std::uint64_t voice) override { volumes.erase(voice); }
    void setVolume(std::uint64_t voice, float volume) override { volumes[voice] = volume; }
};

float db(float gain) { return 20.0f * std::log10(gain); }

} // namespace

TEST(AudioDucker, TheMusicStepsBackUnderAStingAndReturnsOverASecond) {
    engine::World world;
    world.log().setEcho(false);
    engine::AudioClips clips;
    clips.add("track", 120.0f);
    clips.add("sting", 1.0f);
    world.provide(clips);
    VolumeOutput device;
    world.provide<engine::AudioOutput>(device);
    auto& musicObject = world.createObject("Music");
    auto& music = musicObject.addComponent<engine::AudioSource>();
    auto& ducker = musicObject.addComponent<engine::AudioDucker>();
    auto& sting = world.createObject("Sting").addComponent<engine::AudioSource>();
    sting.clip.name = "sting";
    ducker.sources = {engine::Handle<engine::AudioSource>(&sting)};
    auto seconds = [&](float s) {
        for (int i = 0; i < int(s * 60 + 0.5f); ++i) world.frame(1.0f / 60);
    };
    seconds(0.1f);
    music.playOneShot(engine::AudioClipAsset{"track"}, 0.8f);
    EXPECT_FLOAT_EQ(music.oneShotVolume(), 0.8f) << "nothing to make room for";

    sting.play();
    seconds(0.1f);
    EXPECT_NEAR(db(music.duck()), -ducker.depth, 0.01f) << "down within a tenth of a second";
    EXPECT_NEAR(db(music.oneShotVolume() / 0.8f), -ducker.depth, 0.01f) << "the playing track follows";
    seconds(0.9f); // the sting ends at 1 s
    EXPECT_NEAR(db(music.duck()), -ducker.depth, 0.3f) << "held while the sting plays";
    seconds(0.5f);
    EXPECT_NEAR(db(music.duck()), -ducker.depth / 2, 0.6f) << "half way back after half the release";
    seconds(0.6f);
    EXPECT_FLOAT_EQ(music.duck(), 1.0f) << "back in about a second";
}
