/*
 * Builds the matrices that take a point from a mesh's own space to the world, then to the eye,
 * then to OpenGL's clip space. They act on column vectors, so a chain is multiplied as projection
 * * view * model and the rightmost factor applies first. The view matrix leaves what is ahead of
 * the eye at negative z, which is what both projections expect.
 */
#pragma once

#include "rl/Math.h"

#include <array>
#include <cmath>

namespace backends::gfx {

// A 4x4 matrix in OpenGL's column-major order: m[column * 4 + row].
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
    float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }
    const float* data() const { return m.data(); }

    static Mat4 identity() { return {}; }

    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c) {
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) {
                    s += at(row, k) * o.at(k, c);
                }
                r.at(row, c) = s;
            }
        }
        return r;
    }

    rl::Vec3 transformPoint(const rl::Vec3& p) const {
        const float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
        const float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
        const float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
        const float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
        // Dividing by w completes a perspective projection; for matrices made by compose() or
        // viewMatrix() w is 1. A point with w of 0 has no finite image and comes back undivided.
        return w != 0 ? rl::Vec3{x / w, y / w, z / w} : rl::Vec3{x, y, z};
    }
};

// Position, rotation and per-axis scale as one matrix (scale first, then rotation, then position).
inline Mat4 compose(const rl::Vec3& pos, const rl::Quat& q, const rl::Vec3& s) {
    // The turned unit axes, each times its own scale, become the matrix's columns.
    const rl::Vec3 ax = q * rl::Vec3{1, 0, 0};
    const rl::Vec3 ay = q * rl::Vec3{0, 1, 0};
    const rl::Vec3 az = q * rl::Vec3{0, 0, 1};
    Mat4 r;
    r.at(0, 0) = ax.x * s.x;
    r.at(1, 0) = ax.y * s.x;
    r.at(2, 0) = ax.z * s.x;
    r.at(0, 1) = ay.x * s.y;
    r.at(1, 1) = ay.y * s.y;
    r.at(2, 1) = ay.z * s.y;
    r.at(0, 2) = az.x * s.z;
    r.at(1, 2) = az.y * s.z;
    r.at(2, 2) = az.z * s.z;
    r.at(0, 3) = pos.x;
    r.at(1, 3) = pos.y;
    r.at(2, 3) = pos.z;
    return r;
}

// The world as seen from an eye at `pos` turned by `q`. The game's world is left-handed (Z forward);
// the view flips Z so that OpenGL's right-handed clip space sees the same picture, right stays right.
inline Mat4 viewMatrix(const rl::Vec3& pos, const rl::Quat& q) {
    const rl::Quat inv = q.inverse();
    const rl::Vec3 ax = inv * rl::Vec3{1, 0, 0};
    const rl::Vec3 ay = inv * rl::Vec3{0, 1, 0};
    const rl::Vec3 az = inv * rl::Vec3{0, 0, 1};
    Mat4 r;
    r.at(0, 0) = ax.x;
    r.at(1, 0) = ax.y;
    r.at(2, 0) = -ax.z;
    r.at(0, 1) = ay.x;
    r.at(1, 1) = ay.y;
    r.at(2, 1) = -ay.z;
    r.at(0, 2) = az.x;
    r.at(1, 2) = az.y;
    r.at(2, 2) = -az.z;
    // The eye's position is turned as well as negated, because the rotation applies before this
    // translation. The z parts here and above change sign together; flipping only some would break
    // the view.
    const rl::Vec3 t = inv * (rl::Vec3{} - pos);
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = -t.z;
    return r;
}

inline Mat4 perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
    const float f = 1.0f / std::tan(fovYDegrees * rl::kDeg2Rad * 0.5f);
    Mat4 r;
    // A new Mat4 is the identity, and its 1 in the last corner has to go so that w becomes -z, the
    // distance ahead.
    r.m.fill(0);
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    // Depth maps to -1 at the near plane and 1 at the far one. With near 1 and far 3 these terms
    // are -2 and -3: z = -1 gives -1 / 1, and z = -3 gives 3 / 3.
    r.at(2, 2) = (farZ + nearZ) / (nearZ - farZ);
    r.at(2, 3) = 2 * farZ * nearZ / (nearZ - farZ);
    r.at(3, 2) = -1;
    return r;
}

inline Mat4 orthographic(float left, float right, float bottom, float top, float nearZ, float farZ) {
    Mat4 r;
    // Each pair of bounds maps to -1 and 1 and must differ, or this divides by zero. For 0 to 800,
    // x = 800 gives 2 - 1 = 1.
    r.at(0, 0) = 2 / (right - left);
    r.at(1, 1) = 2 / (top - bottom);
    r.at(2, 2) = -2 / (farZ - nearZ);
    r.at(0, 3) = -(right + left) / (right - left);
    r.at(1, 3) = -(top + bottom) / (top - bottom);
    r.at(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
    return r;
}

} // namespace backends::gfx
