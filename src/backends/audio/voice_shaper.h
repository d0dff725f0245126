// One voice's sound on its way to the mix, run on the mixer's thread: a looping clip read at its
// own position whatever its pitch (so a pitch crossing 1 never jumps), a clip played once passed
// through as the mixer reads it, and both sides' gains moved in short ramps (a start fades in, a
// release fades out, every change of volume or pan glides), so nothing a voice does clicks.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace platform {

class VoiceShaper {
public:
    // A gain goes from 0 to 1 (or back) in this long; smaller changes take a share of it.
    static constexpr float kRampSeconds = 0.005f;

    // `frames`: the clip as 16-bit stereo frames, interleaved; it must outlive the shaper.
    VoiceShaper(const std::int16_t* frames, std::size_t frameCount, bool loop, int rate);

    // From the game's thread.
    void setPitch(float pitch) { pitch_.store(pitch); }
    float pitch() const { return pitch_.load(); }
    void setGains(float left, float right) {
        leftTarget_.store(left);
        rightTarget_.store(right);
    }
    float leftTarget() const { return leftTarget_.load(); }
    float rightTarget() const { return rightTarget_.load(); }
    // Fades out; silent() says when the fade is done and the voice may be cut.
    void release() { released_.store(true); }
    bool silent() const { return quiet_.load(); }

    // On the mixer's thread: `out` holds `frames` stereo frames of the clip as the mixer read it;
    // a loop replaces them with its own reading, then the gains are applied.
    void fill(std::int16_t* out, int frames);

private:
    void readLoop(std::int16_t* out, int frames, double pitch);
    const std::int16_t* clip_;
    std::size_t frames_;
    bool loop_;
    float step_; // the most a gain moves in one frame
    std::atomic<float> pitch_{1.0f}, leftTarget_{0.0f}, rightTarget_{0.0f};
    std::atomic<bool> released_{false}, quiet_{false};
    double position_ = 0.0;            // frames into the clip, the mixer thread's own
    float left_ = 0.0f, right_ = 0.0f; // the gains now: a voice starts silent and fades in
};

} // namespace platform
