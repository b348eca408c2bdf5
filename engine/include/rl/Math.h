/*
 * Small value types for vectors, rotations and colours, with the arithmetic that combines them.
 * Operators return new values and the compound forms are built on them, so there is no shared
 * state and no required call order. Much of it is constexpr; what needs a square root, such as
 * length() and distance(), is evaluated as ordinary inline code. Angles cross the interface in
 * degrees, and a Quat is expected to have unit length, which its constructor does not enforce.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace rl {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
    constexpr Vec3& operator-=(const Vec3& o) { return *this = *this - o; }
    constexpr Vec3& operator*=(float s) { return *this = *this * s; }
    // Exact comparison per component, with no tolerance: results that differ only by rounding are
    // unequal, and a NaN component makes a vector unequal to itself.
    constexpr bool operator==(const Vec3&) const = default;

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    // Skips the square root, so compare it with a squared limit: (3, 4, 0) gives 25, to be tested
    // against radius * radius.
    constexpr float sqrLength() const { return x * x + y * y + z * z; }
    // A vector too short to have a usable direction gives zero instead of a division by almost
    // nothing, so the result is not guaranteed to have length 1.
    Vec3 normalized() const {
        const float len = length();
        return len > 1e-12f ? *this / len : Vec3{};
    }

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
};

constexpr Vec3 operator*(float s, const Vec3& v) {
    return v * s;
}
constexpr float dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Order matters, as swapping the arguments negates the result: cross(right(), up()) is (0, 0, 1),
// which is forward().
constexpr Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float distance(const Vec3& a, const Vec3& b) {
    return (a - b).length();
}
// t is not clamped, so values outside [0, 1] extrapolate: from x = 0 to x = 10, t = 1.5 gives 15.
constexpr Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * t;
}
constexpr Vec3 scale(const Vec3& a, const Vec3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

// Rotations as unit quaternions. Euler angles are in degrees and apply about Z, then X, then Y (the
// order level designers know from the editor), left-handed with Y up and Z forward.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat identity() { return {}; }
    static Quat angleAxis(float degrees, const Vec3& axis);
    static Quat euler(const Vec3& degrees);
    static Quat euler(float xDeg, float yDeg, float zDeg) { return euler(Vec3{xDeg, yDeg, zDeg}); }
    static Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3::up());

    // Not commutative: swapping the operands flips the sign of the cross-product terms. Rounding
    // lets long chains drift from unit length, which normalized() is there to restore.
    constexpr Quat operator*(const Quat& o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
                w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vec3 operator*(const Vec3& v) const;
    // This is the conjugate, which equals the inverse only at unit length.
    constexpr Quat inverse() const { return {-x, -y, -z, w}; }
    Quat normalized() const;
    // Euler angles in degrees, each in [0, 360).
    Vec3 eulerAngles() const;
    // eulerAngles().y, to the bit, without the other two.
    float eulerYaw() const;
    // Compares components, not rotations: q and its negation turn things identically yet are
    // unequal here.
    constexpr bool operator==(const Quat&) const = default;
};

constexpr float dot(const Quat& a, const Quat& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
// Normalised linear interpolation along the shorter arc; t is clamped to [0, 1].
Quat nlerp(const Quat& a, const Quat& b, float t);
// Angle in degrees between two rotations.
float angle(const Quat& a, const Quat& b);

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    // A colour written as 0xRRGGBB, as the drawn screens' palettes are.
    static constexpr Color rgb(int hex, float alpha = 1.0f) {
        return {static_cast<float>((hex >> 16) & 255) / 255.0f, static_cast<float>((hex >> 8) & 255) / 255.0f,
                static_cast<float>(hex & 255) / 255.0f, alpha};
    }
};

// NaN fails both comparisons and is returned unchanged.
constexpr float clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

} // namespace rl
