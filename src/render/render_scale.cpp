#include "render/render_scale.h"

#include <algorithm>
#include <cmath>

namespace render {
namespace {

constexpr double kOver = 1.03; // slow frames over the budget (by more than a clock's jitter) are too slow
// Behind vsync a frame takes one refresh, a millisecond early or late, or misses it and takes two:
// only a missed refresh is too slow.
constexpr double kMissedRefresh = 1.5;
constexpr double kRoom = 0.65; // this much under it has room to measure
constexpr double kAim = 0.85;  // a change aims this far under the budget
constexpr float kStep = 0.05f; // the least change, and a tentative step up
constexpr float kLargestRaise = 0.1f;
constexpr int kFirstProbe = 20; // calm windows (about 4 s at 60 Hz) before a tentative step up
constexpr int kLongestProbe = 8 * kFirstProbe;

// What the window says of the slow frames: its second slowest, about the ninetieth percentile. The
// budget is for every frame, not the average one (a frame of 10 ms does not make up for one of 25),
// while a lone hitch is not a trend.
double slowFrame(std::vector<double>& frames) {
    std::nth_element(frames.begin(), frames.end() - 2, frames.end());
    return frames[frames.size() - 2];
}

// The scale that would make a frame of `ms` take `aimMs`, were all its cost in pixels.
float scaleFor(float scale, double ms, double aimMs) { return scale * float(std::sqrt(aimMs / ms)); }

} // namespace

void RenderScale::setHighest(float highest) {
    highest_ = std::clamp(highest, kLowest, 1.0f);
    setScale(scale_);
}

void RenderScale::pin(std::optional<float> scale) {
    pinned_ = scale ? std::optional<float>(std::clamp(*scale, kLowest, 1.0f)) : std::nullopt;
}

void RenderScale::addFrame(double milliseconds) {
    if (pinned_ || !(milliseconds > 0.0) || milliseconds >= kStallMs) return;
    window_.push_back(milliseconds);
    if (window_.size() < std::size_t(kWindowFrames)) return;
    judge(slowFrame(window_));
    window_.clear();
}

void RenderScale::judge(double slowMs) {
    const bool wasProbing = probing_;
    probing_ = false;
    if (slowMs > budgetMs_ * (behindVsync_ ? kMissedRefresh : kOver)) {
        calmWindows_ = 0;
        if (wasProbing) {
            // The step up cost more than the budget had: back, and wait longer before the next try.
            probeAfter_ = std::min(std::max(probeAfter_, kFirstProbe) * 2, kLongestProbe);
            setScale(scale_ - kStep);
        } else {
            setScale(std::min(scaleFor(scale_, slowMs, budgetMs_ * kAim), scale_ - kStep));
        }
        return;
    }
    if (slowMs < budgetMs_ * kRoom) {
        calmWindows_ = 0;
        setScale(std::min(scaleFor(scale_, slowMs, budgetMs_ * kAim), scale_ + kLargestRaise));
        return;
    }
    if (wasProbing) probeAfter_ = kFirstProbe; // the step up held
    // Within the budget: behind vsync this says nothing about the room left, so try a step up now and then.
    if (++calmWindows_ < std::max(probeAfter_, kFirstProbe) || scale_ >= highest_) return;
    calmWindows_ = 0;
    probing_ = true;
    setScale(scale_ + kStep);
}

void RenderScale::setScale(float s) { scale_ = std::clamp(std::round(s * 100.0f) / 100.0f, kLowest, highest_); }

} // namespace render
