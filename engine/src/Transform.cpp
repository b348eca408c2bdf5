#include "rl/Transform.h"

#include "rl/GameObject.h"
#include "rl/World.h"

namespace rl {

namespace {

struct WorldPlace {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

// An object's place in the world, folded down from its root in one walk: each level's place is its
// parent's place applied to its own, the same sums in the same order as working each parent's out in
// turn, which asked for every parent's position, rotation and scale again at each level.
WorldPlace placeOf(const GameObject& object) {
    constexpr int kDeep = 64;
    const GameObject* chain[kDeep];
    int n = 0;
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (n == kDeep) {
            // Deeper than any scene goes: the parent's place, then this one's.
            const WorldPlace above = placeOf(*object.parent());
            const Transform& t = object.transform();
            return {above.position + above.rotation * scale(above.scale, t.localPosition()),
                    (above.rotation * t.localRotation()).normalized(), scale(above.scale, t.localScale())};
        }
        chain[n++] = o;
    }
    const Transform& root = chain[n - 1]->transform();
    WorldPlace place{root.localPosition(), root.localRotation(), root.localScale()};
    for (int i = n - 2; i >= 0; --i) {
        const Transform& t = chain[i]->transform();
        place.position = place.position + place.rotation * scale(place.scale, t.localPosition());
        place.rotation = (place.rotation * t.localRotation()).normalized();
        place.scale = scale(place.scale, t.localScale());
    }
    return place;
}

} // namespace

Vec3 Transform::position() const {
    if (!owner_->parent()) {
        return localPosition_;
    }
    return placeOf(*owner_).position;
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
    const WorldPlace place = placeOf(*owner_);
    return place.position + place.rotation * scale(place.scale, local);
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    const WorldPlace place = placeOf(*owner_);
    const Vec3 s = place.scale;
    const Vec3 r = place.rotation.inverse() * (world - place.position);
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
