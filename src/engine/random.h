// Random numbers for the game, seeded per world so runs repeat.
#pragma once
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(std::uint32_t seed = 20261223u) : gen_(seed) {}
    void seed(std::uint32_t s) { gen_.seed(s); }

    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(gen_);
    }
    // A float in [min, max].
    float range(float min, float max) { return std::uniform_real_distribution<float>(min, max)(gen_); }

private:
    std::mt19937 gen_;
};

} // namespace engine
