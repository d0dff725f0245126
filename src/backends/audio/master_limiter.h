// The last stage of the mix, on the mixer's thread. The voices and the music are mixed 6 dB under
// their volumes (so the sum of a crash, the engine and the music does not saturate); this stage
// gives the 6 dB back and holds every sample under the ceiling: it looks a little ahead, lowers
// the gain smoothly before a peak arrives and lets it back over a tenth of a second. Samples under
// the ceiling pass unchanged but for the delay of the look-ahead (1.5 ms).
#pragma once
#include <cstdint>
#include <vector>

namespace platform {

class MasterLimiter {
public:
    static constexpr float kHeadroom = 0.5f;  // what the voices are mixed at (-6 dB)
    static constexpr float kCeiling = 0.794f; // -2 dBFS, which keeps the true peak under -1 dBTP
    static constexpr float kLookaheadSeconds = 0.0015f;
    static constexpr float kReleaseSeconds = 0.1f;

    explicit MasterLimiter(int rate);

    // Interleaved 16-bit stereo, in place.
    void process(std::int16_t* samples, int frames);
    float gain() const { return gain_; } // below 1 while it holds a peak down

private:
    std::vector<float> delay_; // the look-ahead's frames, stereo, after the make-up gain
    std::vector<float> need_;  // the gain each frame in the delay needs to stay under the ceiling
    std::size_t at_ = 0;
    float gain_ = 1.0f, release_;
};

} // namespace platform
