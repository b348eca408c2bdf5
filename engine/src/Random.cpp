/*
 * Generates repeatable random numbers: reseed() spreads one seed over the four state words, and
 * every draw comes from nextU64(). The same seed gives the same results only if the calls come in
 * the same order, so an added draw shifts all later ones.
 */
#include "rl/Random.h"

namespace rl {

namespace {
// Advances x itself, so successive calls give different words.
std::uint64_t splitmix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
} // namespace

void Random::reseed(std::uint64_t seed) {
    seed_ = seed;
    std::uint64_t x = seed;
    for (auto& s : s_) {
        s = splitmix64(x);
    }
}

std::uint64_t Random::nextU64() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

// The bound must not be zero. For 10, limit is the largest 64-bit value less 5, a multiple of 10,
// and the six values from there up are drawn again.
std::uint64_t Random::below(std::uint64_t bound) {
    // Rejection sampling keeps every value equally likely.
    const std::uint64_t limit = ~std::uint64_t{0} - (~std::uint64_t{0} % bound);
    std::uint64_t r = nextU64();
    while (r >= limit) {
        r = nextU64();
    }
    return r % bound;
}

std::int32_t Random::rangeInclusive(std::int32_t lo, std::int32_t hi) {
    if (lo > hi) {
        const std::int32_t t = lo;
        lo = hi;
        hi = t;
    }
    // Worked out in 64 bits: the full int32 range has 2^32 values, which 32 bits can't hold.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    return static_cast<std::int32_t>(lo + static_cast<std::int64_t>(below(span)));
}

std::int32_t Random::rangeExclusive(std::int32_t lo, std::int32_t hi) {
    // An empty range gives lo and uses up no draw.
    if (hi <= lo) {
        return lo;
    }
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
    return static_cast<std::int32_t>(lo + static_cast<std::int64_t>(below(span)));
}

float Random::value() {
    // 24 random bits give every float step of [0, 1) the same chance.
    return static_cast<float>(nextU64() >> 40) * (1.0f / 16777216.0f);
}

float Random::range(float lo, float hi) {
    // Dividing by 2^24 - 1 lets t reach 1, where value() stops short of it.
    const float t = static_cast<float>(nextU64() >> 40) * (1.0f / 16777215.0f);
    return lo + (hi - lo) * t;
}

} // namespace rl
