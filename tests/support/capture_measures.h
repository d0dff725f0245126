// Measures of what the sound device played, as SDL's disk driver writes it (16-bit stereo frames at
// 44.1 kHz, no header): clicks, true peak, level and balance over a stretch of time, and its silences.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct Capture {
    static constexpr int kRate = 44100;
    std::vector<float> left, right; // -1..1

    static Capture read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        Capture c;
        std::int16_t frame[2];
        while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) c.add(frame);
        return c;
    }
    // Interleaved 16-bit stereo frames at the capture's rate, as a decoder gives them.
    static Capture of(const std::int16_t* frames, std::size_t count) {
        Capture c;
        for (std::size_t i = 0; i < count; ++i) c.add(frames + 2 * i);
        return c;
    }
    void add(const std::int16_t* frame) {
        left.push_back(float(frame[0]) / 32768.0f);
        right.push_back(float(frame[1]) / 32768.0f);
    }
    double seconds() const { return double(left.size()) / kRate; }
    std::size_t at(double s) const { return std::min(left.size(), std::size_t(std::max(0.0, s) * kRate)); }
};

// Sample steps over `floor` of full scale that stand `ratio` times above the mean step of the 5 ms
// around them, on either side: the times (s) of each, steps within 10 ms of another counted once.
inline std::vector<double> clickTimes(const Capture& c, float ratio = 30.0f, float floor = 0.1f) {
    std::vector<std::size_t> hits;
    constexpr int kHalf = 110;
    for (const std::vector<float>* side : {&c.left, &c.right}) {
        const std::vector<float>& x = *side;
        if (x.size() < 2) continue;
        std::vector<float> step(x.size() - 1);
        for (std::size_t i = 0; i + 1 < x.size(); ++i) step[i] = std::abs(x[i + 1] - x[i]);
        double sum = 0.0; // of the steps in the window round i, i itself left out below
        std::size_t lo = 0, hi = 0;
        for (std::size_t i = 0; i < step.size(); ++i) {
            while (hi < step.size() && hi <= i + kHalf) sum += step[hi++];
            while (lo + kHalf < i) sum -= step[lo++];
            const double around = (sum - step[i]) / double(std::max<std::size_t>(1, hi - lo - 1));
            if (step[i] > floor && step[i] > ratio * std::max(around, 1e-9)) hits.push_back(i);
        }
    }
    std::sort(hits.begin(), hits.end());
    std::vector<double> out;
    std::size_t last = 0;
    for (std::size_t n : hits) {
        if (out.empty() || n - last > Capture::kRate / 100) out.push_back(double(n) / Capture::kRate);
        last = n;
    }
    return out;
}

// Where the capture sounds: from its first to its last sample over `floor` of full scale on either
// side, and the stretches of digital silence between them at least `minSeconds` long.
struct Sounding {
    double from = 0.0, to = 0.0;
    std::vector<std::pair<double, double>> silences;
};
inline Sounding sounding(const Capture& c, double minSeconds = 0.01, float floor = 1e-4f) {
    Sounding out;
    auto loud = [&](std::size_t i) { return std::abs(c.left[i]) > floor || std::abs(c.right[i]) > floor; };
    std::size_t first = 0, last = c.left.size();
    while (first < c.left.size() && !loud(first)) ++first;
    while (last > first && !loud(last - 1)) --last;
    out.from = double(first) / Capture::kRate, out.to = double(last) / Capture::kRate;
    for (std::size_t i = first, quietFrom = first; i < last; ++i) {
        if (!loud(i)) continue;
        if (double(i - quietFrom) / Capture::kRate >= minSeconds)
            out.silences.push_back({double(quietFrom) / Capture::kRate, double(i) / Capture::kRate});
        quietFrom = i + 1;
    }
    return out;
}

// The highest peak between the samples too (four times oversampled through a windowed sinc), dBTP.
inline double truePeakDb(const Capture& c) {
    constexpr int kTaps = 24;
    double top = 0.0;
    auto kaiserSinc = [](double x, int i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * (i + 0.5) / (2 * kTaps)); // Hann over the taps
        return (x == 0.0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x)) * w;
    };
    std::vector<double> h[3];
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 2 * kTaps; ++i) h[p].push_back(kaiserSinc(double(i - kTaps) + 0.25 * (p + 1), i));
    for (const std::vector<float>* side : {&c.left, &c.right}) {
        const std::vector<float>& x = *side;
        for (std::size_t n = 0; n < x.size(); ++n) {
            top = std::max(top, double(std::abs(x[n])));
            // Between samples n-1 and n; where both are quiet no peak near full scale lies between them.
            if (n < kTaps || n + kTaps >= x.size() || std::max(std::abs(x[n - 1]), std::abs(x[n])) < 0.5f) continue;
            for (const auto& taps : h) {
                double v = 0.0;
                for (int i = 0; i < 2 * kTaps; ++i) v += taps[i] * x[n + kTaps - 1 - i];
                top = std::max(top, std::abs(v));
            }
        }
    }
    return 20.0 * std::log10(std::max(top, 1e-12));
}

// The RMS level (dBFS) of each side over [from, to) s.
struct SideLevels {
    double left, right;
    double both() const { return 10.0 * std::log10((std::pow(10.0, left / 10) + std::pow(10.0, right / 10)) / 2); }
    double balance() const { return right - left; }
};
inline SideLevels levelsDb(const Capture& c, double from, double to) {
    const std::size_t a = c.at(from), b = std::max(a + 1, c.at(to));
    double l = 0.0, r = 0.0;
    for (std::size_t i = a; i < b && i < c.left.size(); ++i) {
        l += double(c.left[i]) * c.left[i];
        r += double(c.right[i]) * c.right[i];
    }
    const double n = double(b - a);
    return {10.0 * std::log10(l / n + 1e-12), 10.0 * std::log10(r / n + 1e-12)};
}

// The capture through the K-weighting of loudness meters (ITU-R BS.1770's two stages at 44.1 kHz:
// a high shelf for the head, a high pass under the bass), so what a meter hears can be summed.
inline Capture kWeighted(const Capture& c) {
    struct Biquad {
        double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        double operator()(double x) {
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            return y;
        }
    };
    Capture out;
    for (int side = 0; side < 2; ++side) {
        Biquad shelf{1.53084123005, -2.65097999515, 1.16907907992, -1.66365511326, 0.712595428073};
        Biquad highPass{1.0, -2.0, 1.0, -1.98916967363, 0.989199035787};
        const std::vector<float>& in = side ? c.right : c.left;
        std::vector<float>& to = side ? out.right : out.left;
        to.reserve(in.size());
        for (float v : in) to.push_back(float(highPass(shelf(v))));
    }
    return out;
}

// Loudness (LUFS, both sides summed) of a K-weighted capture over [from, to) s.
inline double loudnessLufs(const Capture& weighted, double from, double to) {
    const SideLevels l = levelsDb(weighted, from, to);
    return -0.691 + 10.0 * std::log10(std::pow(10.0, l.left / 10) + std::pow(10.0, l.right / 10));
}

// Integrated loudness (LUFS) of a whole K-weighted capture, as a meter reads a programme: 400 ms
// blocks a quarter apart, the blocks under -70 LUFS left out, then those 10 LU under the mean.
inline double integratedLufs(const Capture& weighted) {
    std::vector<double> blocks;
    for (double t = 0.0; t + 0.4 <= weighted.seconds(); t += 0.1) blocks.push_back(loudnessLufs(weighted, t, t + 0.4));
    auto gatedMean = [&](double gate) {
        double sum = 0.0;
        int n = 0;
        for (double l : blocks)
            if (l > gate) sum += std::pow(10.0, (l + 0.691) / 10.0), ++n;
        return n ? -0.691 + 10.0 * std::log10(sum / n) : -100.0;
    };
    return gatedMean(gatedMean(-70.0) - 10.0);
}

// How far (s) `played` runs behind `source` over [from, to) of `played`, searched within `within`
// of `guess`: where their 5 ms envelopes agree best.
inline double lagOf(const Capture& played, const Capture& source, double from, double to, double guess, double within) {
    constexpr double kBlock = 0.005;
    auto envelope = [](const Capture& c, double a, double b) {
        std::vector<double> e;
        for (double t = a; t + kBlock <= b; t += kBlock)
            e.push_back(std::pow(10.0, levelsDb(c, t, t + kBlock).both() / 20));
        return e;
    };
    const std::vector<double> heard = envelope(played, from, to);
    double best = guess, bestScore = -1.0;
    for (double lag = guess - within; lag <= guess + within; lag += kBlock) {
        if (from - lag < 0.0) continue;
        const std::vector<double> said = envelope(source, from - lag, to - lag);
        const std::size_t n = std::min(heard.size(), said.size());
        double meanHeard = 0.0, meanSaid = 0.0;
        for (std::size_t i = 0; i < n; ++i) meanHeard += heard[i] / n, meanSaid += said[i] / n;
        double ab = 0.0, aa = 0.0, bb = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const double a = heard[i] - meanHeard, b = said[i] - meanSaid;
            ab += a * b, aa += a * a, bb += b * b;
        }
        if (const double score = ab / std::sqrt(aa * bb + 1e-30); score > bestScore) bestScore = score, best = lag;
    }
    return best;
}

} // namespace testing_support
