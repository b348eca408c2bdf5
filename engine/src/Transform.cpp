#include "rl/Transform.h"

#include "rl/GameObject.h"
#include "rl/World.h"

namespace rl {

Vec3 Transform::position() const {
    const GameObject* parent = owner_->parent();
    if (!parent) {
        return localPosition_;
    }
    return parent->transform().transformPoint(localPosition_);
}

void Transform::setPosition(const Vec3& world) {
    const GameObject* parent = owner_->parent();
    localPosition_ = parent ? parent->transform().inverseTransformPoint(world) : world;
    changed();
}

Quat Transform::rotation() const {
    const GameObject* parent = owner_->parent();
    return parent ? (parent->transform().rotation() * localRotation_).normalized() : localRotation_;
}

void Transform::setRotation(const Quat& world) {
    const GameObject* parent = owner_->parent();
    localRotation_ =
        parent ? (parent->transform().rotation().inverse() * world).normalized() : world.normalized();
    changed();
}

Vec3 Transform::lossyScale() const {
    const GameObject* parent = owner_->parent();
    return parent ? scale(parent->transform().lossyScale(), localScale_) : localScale_;
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    return position() + rotation() * scale(lossyScale(), local);
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    const Vec3 s = lossyScale();
    const Vec3 r = rotation().inverse() * (world - position());
    auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {safeDiv(r.x, s.x), safeDiv(r.y, s.y), safeDiv(r.z, s.z)};
}

void Transform::noteChanged() {
    owner_->world().noteChanged(*owner_);
}

void Transform::lookAt(const Vec3& worldTarget, const Vec3& up) {
    const Vec3 dir = worldTarget - position();
    if (dir.sqrLength() > 1e-12f) {
        setRotation(Quat::lookRotation(dir, up));
    }
}

} // namespace rl
