// The capture measures on signals whose answers are known: a meter's integrated loudness of
// reference tones, where a delayed copy of a sound lines up with it, and the silences in a capture.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "support/capture_measures.h"

using testing_support::Capture;

namespace {

// `seconds` of a 1 kHz tone at this amplitude on both sides, or of silence (amplitude 0).
void append(Capture& c, double seconds, float amplitude) {
    const auto start = c.left.size();
    for (std::size_t i = 0; i < std::size_t(seconds * Capture::kRate); ++i) {
        const float v = amplitude * float(std::sin(2.0 * M_PI * 1000.0 * double(start + i) / Capture::kRate));
        c.left.push_back(v);
        c.right.push_back(v);
    }
}

} // namespace

TEST(CaptureMeasures, IntegratedLoudnessReadsTheReferenceToneAndLeavesSilenceOut) {
    struct Case {
        const char* what;
        float amplitude;
        double silenceAfter, lufs, within;
    };
    const Case cases[] = {
        {"a 1 kHz tone at -20 dBFS on both sides", 0.1f, 0.0, -20.0, 0.05},
        {"a tone 20 dB lower", 0.01f, 0.0, -40.0, 0.05},
        {"the tone with a long silent tail (ungated it would read 6 dB lower)", 0.1f, 6.0, -20.0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Capture capture;
        append(capture, 2.0, c.amplitude);
        append(capture, c.silenceAfter, 0.0f);
        EXPECT_NEAR(testing_support::integratedLufs(testing_support::kWeighted(capture)), c.lufs, c.within);
    }
}

TEST(CaptureMeasures, ADelayedCopyIsFoundWhereItsEnvelopeLinesUp) {
    Capture source; // a tone whose level jumps every 40 ms
    std::mt19937 draw(7);
    for (int i = 0; i < 100; ++i) append(source, 0.04, std::uniform_real_distribution<float>(0.05f, 0.5f)(draw));
    for (double delay : {0.0, 0.123, 0.27}) {
        SCOPED_TRACE(delay);
        Capture played;
        append(played, delay, 0.0f);
        played.left.insert(played.left.end(), source.left.begin(), source.left.end());
        played.right.insert(played.right.end(), source.right.begin(), source.right.end());
        EXPECT_NEAR(testing_support::lagOf(played, source, 1.0, 3.0, 0.15, 0.3), delay, 0.006);
    }
}

TEST(CaptureMeasures, SoundingSpansFirstToLastSoundWithTheSilencesBetween) {
    Capture c;
    append(c, 0.1, 0.0f);
    append(c, 0.5, 0.2f);
    append(c, 0.3, 0.0f);
    append(c, 0.5, 0.2f);
    append(c, 0.2, 0.0f);
    const testing_support::Sounding s = testing_support::sounding(c);
    EXPECT_NEAR(s.from, 0.1, 0.001);
    EXPECT_NEAR(s.to, 1.4, 0.001);
    ASSERT_EQ(s.silences.size(), 1u) << "a tone's own zero crossings are no silence";
    EXPECT_NEAR(s.silences[0].first, 0.6, 0.001);
    EXPECT_NEAR(s.silences[0].second, 0.9, 0.001);
}
