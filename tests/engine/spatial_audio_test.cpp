// Sounds in the world: the listener pans each to its side and lowers it with distance, and hears
// only the nearest few at once; the bookkeeping needs no sound device.
#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/engine.h"

#include <set>

namespace {

// A sound device that only counts the voices it holds.
struct CountingOutput : engine::AudioOutput {
    std::set<std::uint64_t> live;
    std::uint64_t next = 1;
    int started = 0;
    std::uint64_t play(std::string_view, bool, float) override {
        ++started;
        live.insert(next);
        return next++;
    }
    void stop(std::uint64_t voice) override { live.erase(voice); }
    void setVolume(std::uint64_t, float) override {}
};

struct Street : ::testing::Test {
    engine::World world;
    engine::AudioClips clips;
    engine::AudioListener* listener = nullptr;

    void SetUp() override {
        world.log().setEcho(false);
        clips.add("engine", 2.0f);
        world.provide(clips);
        listener = &world.createObject("Camera").addComponent<engine::AudioListener>(); // facing +z, right is +x
    }
    engine::AudioSource& car(const std::string& name, glm::vec3 at) {
        auto& o = world.createObject(name);
        o.transform().setPosition(at);
        auto& s = o.addComponent<engine::AudioSource>();
        s.clip.name = "engine";
        s.loop = true;
        s.spatial = true;
        s.playOnAwake = true;
        s.volume = 0.8f;
        s.wakeUp(); // set after its wake-up: play as the scene file would have it
        return s;
    }
    void frame() { world.frame(1.0f / 60.0f); }
};

} // namespace

TEST_F(Street, ACarIsLouderNearThanFarAndPansToItsSide) {
    auto& nearRight = car("NearRight", {6, 0, 2});
    auto& farRight = car("FarRight", {40, 0, 2});
    auto& left = car("Left", {-10, 0, 0});
    auto& ahead = car("Ahead", {0, 0, 20});
    auto& beyond = car("Beyond", {0, 0, 500});
    frame();
    EXPECT_GT(nearRight.outputVolume(), farRight.outputVolume() * 2);
    EXPECT_GT(farRight.outputVolume(), 0.0f);
    EXPECT_LE(nearRight.outputVolume(), nearRight.volume);
    EXPECT_GT(nearRight.pan(), 0.9f);
    EXPECT_GT(farRight.pan(), 0.9f);
    EXPECT_LT(left.pan(), -0.99f);
    EXPECT_NEAR(ahead.pan(), 0.0f, 1e-4f);
    EXPECT_EQ(beyond.outputVolume(), 0.0f) << "out of reach";
    EXPECT_TRUE(beyond.isPlaying()) << "still playing, only not heard";

    // The listener turns round: what was on its right is now on its left.
    listener->transform().setEulerAngles({0, 180, 0});
    frame();
    EXPECT_LT(nearRight.pan(), -0.9f);
    EXPECT_GT(left.pan(), 0.99f);

    // A car comes closer: louder.
    const float before = farRight.outputVolume();
    farRight.transform().setPosition({12, 0, 2});
    frame();
    EXPECT_GT(farRight.outputVolume(), before * 2);
}

TEST_F(Street, OnlyTheNearestFewAreHeardAtOnce) {
    listener->maxVoices = 3;
    std::vector<engine::AudioSource*> cars;
    for (int i = 0; i < 8; ++i) cars.push_back(&car("Car" + std::to_string(i), {0, 0, 50.0f - 6.0f * i}));
    frame();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(cars[i]->audible(), i >= 5) << i; // 50, 44, ... 8 m: the last three
    // The nearest one stops: the next nearest takes its voice.
    cars[7]->stop();
    frame();
    EXPECT_FALSE(cars[7]->audible());
    EXPECT_TRUE(cars[4]->audible());
    EXPECT_EQ(cars[7]->outputVolume(), 0.0f);
    // A source that is not in the world is not the listener's business.
    auto& music = world.createObject("Music").addComponent<engine::AudioSource>();
    music.volume = 0.7f;
    frame();
    EXPECT_FLOAT_EQ(music.outputVolume(), 0.7f);
    EXPECT_EQ(music.pan(), 0.0f);
}

TEST(SpatialAudio, DistanceGainFallsSmoothlyToSilence) {
    EXPECT_EQ(engine::AudioListener::distanceGain(0, 5, 80), 1.0f);
    EXPECT_EQ(engine::AudioListener::distanceGain(5, 5, 80), 1.0f);
    EXPECT_NEAR(engine::AudioListener::distanceGain(10, 5, 80), 0.5f, 1e-5f);
    EXPECT_EQ(engine::AudioListener::distanceGain(80, 5, 80), 0.0f);
    float last = 1.0f;
    for (float d = 5; d <= 90; d += 0.5f) {
        const float g = engine::AudioListener::distanceGain(d, 5, 80);
        EXPECT_LE(g, last) << d;
        last = g;
    }
}

TEST_F(Street, TheDeviceHoldsNoMoreVoicesThanTheListenerHears) {
    CountingOutput device;
    world.provide<engine::AudioOutput>(device);
    listener->maxVoices = 3;
    std::vector<engine::AudioSource*> cars;
    for (int i = 0; i < 10; ++i) cars.push_back(&car("Car" + std::to_string(i), {0, 0, 60.0f - 5.0f * i}));
    EXPECT_EQ(device.live.size(), 0u) << "nothing reaches the device before the listener places it";
    for (int frames = 0; frames < 5; ++frames) {
        frame();
        EXPECT_EQ(device.live.size(), 3u);
    }
    EXPECT_EQ(device.started, 3) << "a heard voice is kept from frame to frame, not restarted";
    // The nearest drives off: the fourth nearest takes its channel, the count stays at the cap.
    cars[9]->transform().setPosition({0, 0, 900});
    frame();
    EXPECT_EQ(device.live.size(), 3u);
    EXPECT_EQ(device.started, 4);
    EXPECT_TRUE(cars[9]->isPlaying()) << "it plays on, unheard";
    for (auto* c : cars) c->setEnabled(false);
    EXPECT_EQ(device.live.size(), 0u);
}
