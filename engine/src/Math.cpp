/*
 * Builds, applies, blends and takes apart rotations held as quaternions, with angles in degrees at
 * the interface and radians inside. euler() and eulerAngles() are inverses and depend on the same
 * order of axes, so neither can change alone. Results are normalized where rounding or blending
 * could spoil their length, since rotating a vector relies on unit length.
 */
#include "rl/Math.h"

namespace rl {

// A quaternion holds half the angle: 90 degrees about (0, 1, 0) gives about (0, 0.707, 0, 0.707).
Quat Quat::angleAxis(float degrees, const Vec3& axis) {
    const Vec3 n = axis.normalized();
    const float half = degrees * kDeg2Rad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::euler(const Vec3& d) {
    // Z first, then X, then Y: q = qy * qx * qz.
    return angleAxis(d.y, Vec3::up()) * angleAxis(d.x, Vec3::right()) * angleAxis(d.z, Vec3::forward());
}

// Rotates without building a matrix; right only for a unit quaternion. With (0, 0.707, 0, 0.707)
// and v = (0, 0, 1), t is (1.414, 0, 0), and the sum (0, 0, 1) + (1, 0, 0) + (0, 0, -1) gives (1,
// 0, 0).
Vec3 Quat::operator*(const Vec3& v) const {
    const Vec3 u{x, y, z};
    const Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
}

Quat Quat::normalized() const {
    const float len = std::sqrt(dot(*this, *this));
    // Too short to divide by without blowing up, so it counts as no rotation.
    if (len < 1e-12f) {
        return identity();
    }
    return {x / len, y / len, z / len, w / len};
}

namespace {
// Brings an angle into [0, 360): -90 becomes 270.
float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) {
        r += 360.0f;
    }
    // A tiny negative such as -0.000001 rounds to exactly 360 when 360 is added, and must become
    // 0.
    if (r >= 360.0f) {
        r -= 360.0f;
    }
    return r;
}
} // namespace

Vec3 Quat::eulerAngles() const {
    // Inverse of euler(): rotation matrix R = Ry * Rx * Rz.
    const Quat q = normalized();
    // Matrix entries are named row then column, counted from 0.
    const float m12 = 2.0f * (q.y * q.z - q.w * q.x);
    // Rounding can push the sine just past 1, where asin gives NaN.
    const float sx = std::clamp(-m12, -1.0f, 1.0f);
    float ex = std::asin(sx);
    float ey = 0;
    float ez = 0;
    // Beyond about 89.2 degrees of pitch both arguments of each atan2 below come close to zero,
    // and yaw and roll can't be told apart.
    if (std::fabs(sx) < 0.9999f) {
        const float m02 = 2.0f * (q.x * q.z + q.w * q.y);
        const float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
        const float m10 = 2.0f * (q.x * q.y + q.w * q.z);
        const float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: fold the roll into the yaw.
        const float m20 = 2.0f * (q.x * q.z - q.w * q.y);
        const float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
        // euler(90, 30, 10), for instance, comes back as about (90, 20, 0), which is the same
        // rotation.
        ey = std::atan2(-m20, m00);
        ez = 0;
    }
    return {wrap360(ex * kRad2Deg), wrap360(ey * kRad2Deg), wrap360(ez * kRad2Deg)};
}

// Must give the same yaw as eulerAngles(), so a change to the threshold or the fold belongs in
// both.
float Quat::eulerYaw() const {
    // eulerAngles()'s own steps for the yaw.
    const Quat q = normalized();
    const float m12 = 2.0f * (q.y * q.z - q.w * q.x);
    const float sx = std::clamp(-m12, -1.0f, 1.0f);
    float ey = 0;
    if (std::fabs(sx) < 0.9999f) {
        const float m02 = 2.0f * (q.x * q.z + q.w * q.y);
        const float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
        ey = std::atan2(m02, m22);
    } else {
        const float m20 = 2.0f * (q.x * q.z - q.w * q.y);
        const float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
        ey = std::atan2(-m20, m00);
    }
    return wrap360(ey * kRad2Deg);
}

Quat Quat::lookRotation(const Vec3& forward, const Vec3& up) {
    const Vec3 f = forward.normalized();
    if (f.sqrLength() < 1e-12f) {
        return identity();
    }
    Vec3 r = cross(up, f);
    // With up along the view direction the cross product vanishes, so another axis stands in; if
    // that is parallel too, the plain right axis is used.
    if (r.sqrLength() < 1e-12f) {
        r = cross(Vec3::forward(), f);
        if (r.sqrLength() < 1e-12f) {
            r = Vec3::right();
        }
    }
    r = r.normalized();
    const Vec3 u = cross(f, r);
    // Columns r, u, f form the rotation matrix.
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quat q;
    // Each branch divides by four times a component that is well away from zero. With a positive
    // trace, s is above 2; for no rotation the trace is 3, s is 4 and w is 1.
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quat nlerp(const Quat& a, const Quat& b, float t) {
    t = clamp01(t);
    Quat bb = b;
    // A quaternion and its negative are the same rotation; flipping one makes the blend take the
    // shorter way round.
    if (dot(a, b) < 0) {
        bb = {-b.x, -b.y, -b.z, -b.w};
    }
    return Quat{a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t,
                a.w + (bb.w - a.w) * t}
        .normalized();
}

float angle(const Quat& a, const Quat& b) {
    // The absolute value treats a quaternion and its negative as equal, and the cap keeps rounding
    // from giving acos more than 1.
    const float d = std::min(std::fabs(dot(a.normalized(), b.normalized())), 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}

} // namespace rl
