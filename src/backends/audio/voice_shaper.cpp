/*
 * Shapes a voice's sound block by block: fill() has readLoop() resample a looping clip, then
 * scales the frames by gains that step toward targets held in atomics, and carries position and
 * gains over to the next call.
 */
#include "backends/audio/voice_shaper.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Stops exactly on the target, so the zero test that ends a release in fill() can hold.
float toward(float now, float target, float step) {
    return now < target ? std::min(target, now + step) : std::max(target, now - step);
}

std::int16_t clipped(float v) { return static_cast<std::int16_t>(std::clamp(v, -32768.0f, 32767.0f)); }

} // namespace

VoiceShaper::VoiceShaper(const std::int16_t* frames, std::size_t frameCount, bool loop, int rate)
    : clip_(frames), frames_(frameCount), loop_(loop), step_(1.0f / (kRampSeconds * float(rate))) {}

void VoiceShaper::readLoop(std::int16_t* out, int frames, double pitch) {
    const double length = double(frames_);
    for (int i = 0; i < frames; ++i) {
        const auto at = static_cast<std::size_t>(position_);
        const float frac = float(position_ - double(at));
        // The last frame blends into the first, which joins the loop's ends.
        const std::size_t next = at + 1 < frames_ ? at + 1 : 0;
        for (int side = 0; side < 2; ++side) {
            const float a = clip_[at * 2 + side], b = clip_[next * 2 + side];
            out[i * 2 + side] = clipped(a + (b - a) * frac);
        }
        position_ += pitch;
        // fmod keeps the overshoot: with 2 frames at pitch 4, position 1 goes to 5 and comes back
        // as 1.
        if (position_ >= length) position_ = std::fmod(position_, length);
    }
}

void VoiceShaper::fill(std::int16_t* out, int frames) {
    // A looping clip of under two frames is passed through as the mixer read it.
    if (loop_ && frames_ >= 2) readLoop(out, frames, std::clamp(double(pitch_.load()), 0.25, 4.0));
    const bool released = released_.load();
    const float leftTo = released ? 0.0f : leftTarget_.load(), rightTo = released ? 0.0f : rightTarget_.load();
    for (int i = 0; i < frames; ++i) {
        left_ = toward(left_, leftTo, step_);
        right_ = toward(right_, rightTo, step_);
        out[i * 2] = clipped(float(out[i * 2]) * left_);
        out[i * 2 + 1] = clipped(float(out[i * 2 + 1]) * right_);
    }
    if (released && left_ == 0.0f && right_ == 0.0f) quiet_.store(true);
}

} // namespace platform
