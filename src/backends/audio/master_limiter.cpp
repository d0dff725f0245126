/*
 * Delays the mix through a ring of frames while one gain follows the lowest need in it. The
 * constructor sizes both buffers, so process() allocates nothing.
 */
#include "backends/audio/master_limiter.h"

#include <algorithm>
#include <cmath>

namespace platform {

MasterLimiter::MasterLimiter(int rate)
    : delay_(std::size_t(std::max(1, int(kLookaheadSeconds * float(rate)))) * 2, 0.0f), need_(delay_.size() / 2, 1.0f),
      release_(1.0f - std::exp(-1.0f / (kReleaseSeconds * float(rate)))) {}

void MasterLimiter::process(std::int16_t* samples, int frames) {
    const std::size_t length = need_.size();
    const float attack = 1.0f / float(length);
    for (int i = 0; i < frames; ++i) {
        const float l = float(samples[i * 2]) / kHeadroom, r = float(samples[i * 2 + 1]) / kHeadroom;
        const float peak = std::max(std::abs(l), std::abs(r)) / 32768.0f;
        // A sample of 30000 doubles to 60000, a peak of 1.83, and so needs a gain of about 0.43.
        need_[at_] = peak > kCeiling ? kCeiling / peak : 1.0f;
        // The lowest gain any frame in the look-ahead needs: reached, in steps, by the time it leaves.
        const float lowest = *std::min_element(need_.begin(), need_.end());
        if (lowest < gain_) gain_ = std::max(lowest, gain_ - std::max(attack, (gain_ - lowest) * attack * 4.0f));
        else gain_ += (lowest - gain_) * release_;
        const std::size_t out = (at_ + 1) % length; // the oldest frame
        // The frame's own need caps the gain, so the ceiling holds even where the smoothed gain is
        // still on its way down.
        const float g = std::min(gain_, need_[out]);
        samples[i * 2] = std::int16_t(std::clamp(delay_[out * 2] * g, -32768.0f, 32767.0f));
        samples[i * 2 + 1] = std::int16_t(std::clamp(delay_[out * 2 + 1] * g, -32768.0f, 32767.0f));
        delay_[at_ * 2] = l;
        delay_[at_ * 2 + 1] = r;
        at_ = out;
    }
}

} // namespace platform
