// The exact heights of the walkable tops: a point is looked for only among the tops over its square
// of the heights' grid (and the few tops over many squares), and must get what looking at every top
// in turn gives.
#include "SurfaceHeights.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <vector>

namespace {

// The eight corners of a box (corner i: x sign in bit 0, y in bit 1, z in bit 2), centred on `c`,
// turned by `yaw` degrees about y and tilted by `tilt` degrees about x.
std::array<rl::Vec3, 8> box(const rl::Vec3& c, const rl::Vec3& size, float yaw = 0, float tilt = 0) {
    const rl::Quat turn = rl::Quat::euler(tilt, yaw, 0);
    std::array<rl::Vec3, 8> corners;
    for (std::size_t i = 0; i < 8; ++i) {
        const rl::Vec3 half{(i & 1 ? 0.5f : -0.5f) * size.x, (i & 2 ? 0.5f : -0.5f) * size.y,
                            (i & 4 ? 0.5f : -0.5f) * size.z};
        corners[i] = c + turn * half;
    }
    return corners;
}

std::uint64_t bitsOf(const std::optional<float>& h) {
    return h ? std::bit_cast<std::uint32_t>(*h) : std::uint64_t{1} << 40;
}

TEST(SurfaceHeights, EveryPointGetsWhatLookingAtEveryTopGives) {
    std::vector<std::array<rl::Vec3, 8>> boxes = {
        box({0, -0.1f, 0}, {400, 0.2f, 400}),         // a ground over every square
        box({0, 0.05f, 0}, {3, 0.2f, 180}),           // a long pavement
        box({40, 0.05f, -20}, {180, 0.2f, 3}),        // and one across it
        box({10, -0.1f, 10}, {8, 0.2f, 8}),           // on a square's corner, level with the ground
        box({16, -0.1f, 10}, {4, 0.2f, 8}),           // sharing an edge with it
        box({-30, 0.5f, 25}, {6, 1, 6}, 30),          // turned
        box({-60, 0.2f, -40}, {10, 0.4f, 20}, 0, 12), // a ramp
        box({120, 3, 120}, {2, 0.5f, 2}),             // a small roof, far from the rest
        box({0, -0.1f, 0}, {0.5f, 0.2f, 0.5f}, 45),   // tiny, under the pavement's top
        box({9.75f, 0.3f, -50}, {4, 0.2f, 4}),        // its edge a quarter metre short of a square's
    };
    std::mt19937 random(7);
    for (int i = 0; i < 60; ++i) {
        std::uniform_real_distribution<float> along(-190, 190);
        std::uniform_real_distribution<float> side(0.5f, 30);
        boxes.push_back(
            box({along(random), 0.05f, along(random)}, {side(random), 0.2f, side(random)}, along(random)));
    }
    backends::SurfaceHeights heights;
    for (const auto& b : boxes) {
        heights.addBox(b, 45.0f);
    }
    std::uniform_real_distribution<float> anywhere(-260, 260);
    std::uniform_real_distribution<float> height(-1, 4);
    std::vector<rl::Vec3> points = {{10, 0, 10},    {14, 0, 10},  {6, 0, 6},      {200, 0, 200},
                                    {-200, 0, 200}, {1000, 0, 0}, {0, 0, -1e30f}, {120, 3.2f, 120}};
    for (int i = 0; i < 20000; ++i) {
        points.push_back({anywhere(random), height(random), anywhere(random)});
    }
    // Just inside and just outside every top's corners and edges, where a top is over one square or
    // the next.
    for (const auto& b : boxes) {
        const rl::Vec3 centre = (b[0] + b[7]) * 0.5f;
        for (const std::size_t k : {2u, 3u, 6u, 7u}) {
            for (const float t : {-0.01f, -1e-4f, 0.0f, 1e-5f, 1e-3f, 0.02f, 0.1f}) {
                const rl::Vec3 corner = b[k] + (centre - b[k]) * t;
                const rl::Vec3 along = b[k] + (b[k ^ 1] - b[k]) * 0.37f + (centre - b[k]) * t;
                points.push_back({corner.x, corner.y, corner.z});
                points.push_back({along.x, along.y, along.z});
            }
        }
    }
    for (const rl::Vec3& p : points) {
        for (const float reach : {0.44f, 5.0f}) {
            ASSERT_EQ(bitsOf(heights.heightAt(p, reach)), bitsOf(heights.heightAtEveryTop(p, reach)))
                << p.x << ", " << p.y << ", " << p.z << " within " << reach;
        }
    }
}

} // namespace
