#pragma once

#include <cstdint>

namespace rl {

// The one source of randomness of a run. The generator (xoshiro256**) and the ways numbers are drawn
// from it are our own, so the same seed gives the same numbers on every compiler and library.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }

    void reseed(std::uint64_t seed);
    std::uint64_t seed() const { return seed_; }

    std::uint64_t nextU64();
    // Uniform integer in the closed range [lo, hi]; lo > hi swaps them.
    std::int32_t rangeInclusive(std::int32_t lo, std::int32_t hi);
    // Uniform integer in [lo, hi) (hi itself excluded); returns lo when the range is empty.
    std::int32_t rangeExclusive(std::int32_t lo, std::int32_t hi);
    // Uniform float in [0, 1).
    float value();
    // Uniform float in [lo, hi].
    float range(float lo, float hi);

private:
    std::uint64_t below(std::uint64_t bound); // uniform in [0, bound), bound > 0
    std::uint64_t s_[4]{};
    std::uint64_t seed_ = 1;
};

} // namespace rl
