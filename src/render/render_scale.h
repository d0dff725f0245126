// How finely the 3D view is drawn, so a frame fits its budget: the screen's cameras draw at a
// fraction of the window's pixels per side, and the picture is stretched over the window under the
// UI, which stays at full resolution. Fed each frame's wall time, the scale goes down as soon as
// the slow frames run over the budget (by the cost of pixels: the square of the scale) and back up
// when they have room. Behind vsync a frame that keeps up takes the whole budget whatever the scale, so
// there the scale is raised by a tentative step after a calm spell; a step that brought the frames
// over is taken back and the next try waits twice as long.
#pragma once
#include <optional>
#include <vector>

namespace render {

class RenderScale {
public:
    static constexpr float kLowest = 0.5f;   // never coarser than half the window's pixels a side
    static constexpr int kWindowFrames = 12; // frames judged together
    // A frame this long is a stall (a scene loading, the tab in the background), not a cost of pixels.
    static constexpr double kStallMs = 250.0;

    explicit RenderScale(double budgetMs = 1000.0 / 60.0) : budgetMs_(budgetMs) {}

    // Whether each frame waits for the display's refresh (vsync, a browser's animation frames).
    void setBehindVsync(bool behind) { behindVsync_ = behind; }

    // The finest scale worth drawing (below 1 on a screen with more pixels than an eye can tell).
    void setHighest(float highest);
    // A fixed scale (pictures that must repeat, a measurement at full resolution); nullopt adapts.
    void pin(std::optional<float> scale);
    bool pinned() const { return pinned_.has_value(); }

    void addFrame(double milliseconds);
    float scale() const { return pinned_ ? *pinned_ : scale_; }
    float highest() const { return highest_; }

private:
    void judge(double slowMs);
    void setScale(float s);

    double budgetMs_;
    bool behindVsync_ = false;
    float highest_ = 1.0f;
    float scale_ = 1.0f;
    std::optional<float> pinned_;
    std::vector<double> window_;
    int calmWindows_ = 0;  // in a row within the budget
    int probeAfter_ = 0;   // calm windows before the next tentative step up
    bool probing_ = false; // the last change was a tentative step up
};

} // namespace render
