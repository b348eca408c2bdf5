#pragma once

#include "rl/Math.h"

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

// The engine and Bullet share their axes (Y up, Z forward, X right) and the same quaternion
// convention, so values convert component by component.
namespace backends {

inline btVector3 toBt(const rl::Vec3& v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion toBt(const rl::Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline rl::Vec3 toRl(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline rl::Quat toRl(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
inline btTransform toBt(const rl::Vec3& p, const rl::Quat& q) {
    return btTransform(toBt(q), toBt(p));
}

inline bool finite(const rl::Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool finite(const rl::Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

} // namespace backends
