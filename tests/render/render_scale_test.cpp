// The render scale against a model of a frame: a fixed cost plus one in pixels (the square of the
// scale), with or without vsync rounding each frame up to whole refreshes, steady or varying from
// frame to frame as a software rasteriser's do.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "render/render_scale.h"

namespace {

constexpr double kBudget = 1000.0 / 60.0;

struct FrameModel {
    double fixedMs;
    double pixelsMs; // at scale 1
    bool vsync = false;
    double jitter = 0;      // each frame's work varies by up to this share, either way
    double clockJitterMs = 0; // and its measured time by up to this, either way (a refresh that comes late)
    double at(float scale, int frame = 0) const {
        // A fixed sequence standing in for the scheduler's noise, evenly spread over [-1, 1].
        const double spread = std::fmod(double(frame) * 0.618034, 1.0) * 2.0 - 1.0;
        const double work = (fixedMs + pixelsMs * scale * scale) * (1.0 + jitter * spread);
        return (vsync ? std::ceil(work / kBudget - 1e-9) * kBudget : work) + clockJitterMs * spread;
    }
};

struct Played {
    int changes = 0;
    int framesOver = 0; // over the budget (beyond the clock's jitter) after the first second
};

// Plays `frames` frames of the model through the controller; the model may change with the frame.
Played play(render::RenderScale& rs, int frames, const std::function<FrameModel(int)>& model) {
    Played run;
    for (int i = 0; i < frames; ++i) {
        const float before = rs.scale();
        const FrameModel m = model(i);
        const double ms = m.at(before, i);
        rs.addFrame(ms);
        if (i > 60 && ms > kBudget * 1.01 + m.clockJitterMs) ++run.framesOver;
        if (rs.scale() != before) ++run.changes;
    }
    return run;
}

Played play(render::RenderScale& rs, int frames, FrameModel model) {
    return play(rs, frames, [model](int) { return model; });
}

} // namespace

TEST(RenderScale, HoldsTheBudgetWhereFewerPixelsCan) {
    struct Case {
        const char* what;
        FrameModel model;
        float lowest, highest; // where the scale settles
    };
    const Case cases[] = {
        {"cheap: full resolution", {3, 8}, 1.0f, 1.0f},
        {"twice the budget in pixels", {3.5, 30}, 0.6f, 0.72f},
        {"hopeless: never below half", {10, 200}, 0.5f, 0.5f},
        {"behind vsync", {4, 25, true}, 0.6f, 0.8f},
        // Each refresh a millisecond early or late is no frame over the budget.
        {"cheap behind a vsync that jitters", {3, 8, true, 0, 1.0}, 1.0f, 1.0f},
        // Judged by the mean, half these frames would run over the budget.
        {"frames that vary by a quarter", {4, 20, false, 0.25}, 0.55f, 0.7f},
    };
    for (const Case& c : cases) {
        render::RenderScale rs;
        rs.setBehindVsync(c.model.vsync);
        play(rs, 600, c.model);
        const float settled = rs.scale();
        EXPECT_GE(settled, c.lowest) << c.what;
        EXPECT_LE(settled, c.highest) << c.what;
        const Played steady = play(rs, 3600, c.model);
        EXPECT_GE(rs.scale(), c.lowest) << c.what << ": drifted";
        if (c.lowest > 0.5f) {
            EXPECT_LE(steady.framesOver, 3600 / 20) << c.what << ": frames over the budget once settled";
        }
        EXPECT_LE(steady.changes, 12) << c.what << ": a settled scale should rarely move";
    }
}

TEST(RenderScale, ALoneHitchOrAStallDoesNotLowerIt) {
    render::RenderScale rs;
    play(rs, 1200, [](int i) { return FrameModel{i % 100 == 50 ? 80.0 : 3.0, i % 300 == 0 ? 900.0 : 8.0}; });
    EXPECT_EQ(rs.scale(), 1.0f);
}

TEST(RenderScale, ComesBackUpWhenTheSceneGetsCheaper) {
    for (bool vsync : {false, true}) {
        render::RenderScale rs;
        rs.setBehindVsync(vsync);
        play(rs, 600, FrameModel{4, 40, vsync});
        EXPECT_LT(rs.scale(), 0.75f) << "vsync " << vsync;
        play(rs, 60 * 60, FrameModel{2, 8, vsync}); // a minute in a cheap menu
        EXPECT_EQ(rs.scale(), 1.0f) << "vsync " << vsync;
    }
}

TEST(RenderScale, AFailedStepUpWaitsLongerBeforeTheNext) {
    // Behind vsync the 3D view at 0.75 just fits; 0.8 misses a refresh.
    const FrameModel model{4, 20.5, true};
    render::RenderScale rs;
    rs.setBehindVsync(true);
    play(rs, 600, model);
    const Played early = play(rs, 60 * 30, model);
    const Played later = play(rs, 60 * 30, model);
    EXPECT_GT(early.changes, 0);
    EXPECT_LT(later.changes, early.changes) << "tries up should grow rarer";
}

TEST(RenderScale, PinnedAndHighestBound) {
    render::RenderScale rs;
    rs.pin(1.0f);
    play(rs, 600, FrameModel{10, 200});
    EXPECT_EQ(rs.scale(), 1.0f) << "a pinned scale does not adapt";
    rs.pin(0.2f);
    EXPECT_EQ(rs.scale(), render::RenderScale::kLowest);
    rs.pin(std::nullopt);
    rs.setHighest(0.77f);
    play(rs, 600, FrameModel{1, 2});
    EXPECT_FLOAT_EQ(rs.scale(), 0.77f) << "never finer than the highest";
    rs.setHighest(0.1f);
    EXPECT_EQ(rs.highest(), render::RenderScale::kLowest);
}
