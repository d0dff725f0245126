// A voice's shaper and the master limiter on plain buffers, as the mixer's thread runs them: no
// step larger than the sound itself makes, whatever the pitch does, at a start, a stop or a change
// of gain; and a mix too loud for the ceiling held under it without touching what is under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "backends/audio/master_limiter.h"
#include "backends/audio/voice_shaper.h"

namespace {

constexpr int kRate = 44100;

// A loop of whole cycles of a sine, as the content's loops are made: stereo, 16-bit.
std::vector<std::int16_t> sineLoop(int frames, int cycles, float amplitude) {
    std::vector<std::int16_t> out(std::size_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
        out[i * 2] = out[i * 2 + 1] = std::int16_t(amplitude * 32767.0f * std::sin(2.0 * M_PI * cycles * i / frames));
    return out;
}

// The largest step between neighbouring samples of one side.
int largestStep(const std::vector<std::int16_t>& s) {
    int top = 0;
    for (std::size_t i = 2; i < s.size(); i += 2) top = std::max(top, std::abs(s[i] - s[i - 2]));
    return top;
}

// Runs the shaper over `buffers` buffers of 1024 frames, with `between` called before each.
template <class Between>
std::vector<std::int16_t> run(platform::VoiceShaper& shaper, const std::vector<std::int16_t>& clip, int buffers, Between between) {
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> buffer(2048);
    for (int b = 0; b < buffers; ++b) {
        between(b);
        std::copy(clip.begin(), clip.begin() + 2048, buffer.begin()); // what the mixer would hand over
        shaper.fill(buffer.data(), 1024);
        out.insert(out.end(), buffer.begin(), buffer.end());
    }
    return out;
}

} // namespace

TEST(VoiceShaper, ALoopKeepsOnePositionAsItsPitchCrossesOneAndFadesInAndOut) {
    // 100 Hz at a third of full scale: the largest step the sound itself makes is under 0.5 %.
    const auto clip = sineLoop(kRate / 10, 10, 0.33f);
    const int ownStep = largestStep(clip);
    platform::VoiceShaper shaper(clip.data(), clip.size() / 2, true, kRate);
    shaper.setGains(1.0f, 1.0f);
    const float pitches[] = {1.0f, 1.0f, 1.04f, 1.0f, 0.97f, 1.0f, 1.0f, 1.3f, 1.0f, 1.0f};
    const auto out = run(shaper, clip, 12, [&](int b) {
        if (b < 10) shaper.setPitch(pitches[b]);
        if (b == 10) shaper.release();
    });
    EXPECT_LE(largestStep(out), ownStep * 1.4) << "no jump where the pitch crosses 1, none at the start or the end";
    EXPECT_EQ(out[1], 0) << "it starts from silence";
    EXPECT_TRUE(shaper.silent());
    EXPECT_EQ(out.back(), 0) << "released, it is silent";
}

TEST(VoiceShaper, GainChangesGlideOverAFewMillisecondsAndPanSeparatesTheSides) {
    std::vector<std::int16_t> clip(4096, 20000); // a held level shows every step of the gain
    platform::VoiceShaper shaper(clip.data(), clip.size() / 2, false, kRate);
    shaper.setGains(1.0f, 0.0f);
    const auto out = run(shaper, clip, 2, [&](int b) {
        if (b == 1) shaper.setGains(0.0f, 1.0f);
    });
    const int ramp = int(platform::VoiceShaper::kRampSeconds * kRate);
    EXPECT_LE(largestStep(out), 20000 / ramp + 2) << "a full change spread over the ramp";
    EXPECT_EQ(out[(ramp + 10) * 2], 20000) << "left up by the end of the ramp";
    EXPECT_EQ(out[(ramp + 10) * 2 + 1], 0);
    EXPECT_EQ(out[(1024 + ramp + 10) * 2], 0) << "then across to the right";
    EXPECT_EQ(out[(1024 + ramp + 10) * 2 + 1], 20000);
}

TEST(MasterLimiter, GivesTheHeadroomBackAndHoldsPeaksUnderTheCeiling) {
    platform::MasterLimiter limiter(kRate);
    const std::size_t delay = std::size_t(platform::MasterLimiter::kLookaheadSeconds * kRate) - 1;
    struct Case {
        float amplitude; // of the mix before the headroom
        float expectedPeak;
    } cases[] = {{0.5f, 0.5f}, {0.79f, 0.79f}, {1.2f, platform::MasterLimiter::kCeiling}, {1.9f, platform::MasterLimiter::kCeiling}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amplitude);
        std::vector<std::int16_t> mix(std::size_t(kRate) * 2);
        for (std::size_t i = 0; i < mix.size() / 2; ++i) // a 200 Hz burst in the middle, silence around
            mix[i * 2] = mix[i * 2 + 1] = std::int16_t(i > 11025 && i < 33075 ? 32767.0 * c.amplitude * 0.5 * std::sin(2 * M_PI * 200 * i / kRate) : 0);
        const auto in = mix;
        limiter.process(mix.data(), int(mix.size() / 2));
        int peak = 0;
        for (std::int16_t v : mix) peak = std::max(peak, std::abs(int(v)));
        EXPECT_NEAR(peak / 32768.0, c.expectedPeak, 0.01);
        EXPECT_LE(largestStep(mix), 2 * largestStep(in) + 2) << "lowered smoothly, no step";
        if (c.amplitude < platform::MasterLimiter::kCeiling) {
            EXPECT_NEAR(mix[(11500 + delay) * 2], in[11500 * 2] * 2, 2) << "under the ceiling it passes, 6 dB up";
        }
    }
}
