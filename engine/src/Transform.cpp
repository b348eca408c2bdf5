/*
 * Works out where objects are in the world from places stored relative to their parents. place()
 * keeps its result until it is forgotten, and fills in the ancestors on the way. Setters turn a
 * world value into the parent's terms, store it as the local one and then call changed(). For an
 * object without a parent, local and world values are the same.
 */
#include "rl/Transform.h"

#include "rl/GameObject.h"
#include "rl/World.h"

#include <cassert>

namespace rl {

namespace {

using Place = Transform::Place;

// Scale applies first, then rotation, then position: under an unrotated parent at (10, 0, 0) with
// scale 2, a child at local (1, 0, 0) lands at (12, 0, 0). Normalizing keeps rounding errors from
// growing down a long chain.
Place below(const Place& above, const Transform& t) {
    return {above.position + above.rotation * scale(above.scale, t.localPosition()),
            (above.rotation * t.localRotation()).normalized(), scale(above.scale, t.localScale())};
}

#ifndef NDEBUG
// The place worked out afresh from the root down, to check a kept one against.
Place freshPlace(const GameObject& object) {
    const Transform& t = object.transform();
    if (!object.parent()) {
        return {t.localPosition(), t.localRotation(), t.localScale()};
    }
    return below(freshPlace(*object.parent()), t);
}

// Exact comparison works only because place() and freshPlace() both go through below() in the same
// order; a shortcut in either could trip the assert.
bool samePlace(const Place& a, const Place& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && a.position.z == b.position.z &&
           a.rotation.x == b.rotation.x && a.rotation.y == b.rotation.y && a.rotation.z == b.rotation.z &&
           a.rotation.w == b.rotation.w && a.scale.x == b.scale.x && a.scale.y == b.scale.y &&
           a.scale.z == b.scale.z;
}
#endif

} // namespace

// The chain up to the nearest object whose place is kept (or the root), then down from there: each
// place is its parent's applied to its own, the same sums in the same order all the way down.
const Transform::Place& Transform::place() const {
    if (placeKnown_) {
        assert(samePlace(place_, freshPlace(*owner_)) && "a place changed without forgetting the kept one");
        return place_;
    }
    constexpr int kDeep = 64;
    const Transform* chain[kDeep];
    int n = 0;
    for (const Transform* t = this; t && !t->placeKnown_;) {
        // The chain sits in a fixed array to avoid an allocation. When it is full, the recursive
        // call fills in the ancestor above it, so the loop below still starts from a known parent.
        if (n == kDeep) {
            t->place(); // deeper than any scene goes: the rest of the chain first
            break;
        }
        chain[n++] = t;
        const GameObject* parent = t->owner_->parent();
        t = parent ? &parent->transform() : nullptr;
    }
    // From the topmost down, since below() reads the parent's place_ directly and it must be
    // filled in by then.
    for (int i = n - 1; i >= 0; --i) {
        const Transform& t = *chain[i];
        const GameObject* parent = t.owner_->parent();
        t.place_ = parent ? below(parent->transform().place_, t)
                          : Place{t.localPosition_, t.localRotation_, t.localScale_};
        t.placeKnown_ = true;
    }
    return place_;
}

void Transform::forgetKnownPlace() {
    placeKnown_ = false;
    // The children's places were built on this one, so they go stale with it.
    for (GameObject* child : owner_->children()) {
        child->transform().forgetPlace();
    }
}

Vec3 Transform::position() const {
    if (!owner_->parent()) {
        return localPosition_;
    }
    return place().position;
}

void Transform::setPosition(const Vec3& world) {
    const GameObject* parent = owner_->parent();
    localPosition_ = parent ? parent->transform().inverseTransformPoint(world) : world;
    changed();
}

Quat Transform::rotation() const {
    return owner_->parent() ? place().rotation : localRotation_;
}

void Transform::setRotation(const Quat& world) {
    const GameObject* parent = owner_->parent();
    // below() multiplies parent by local, so the parent's inverse goes on the left to undo it.
    localRotation_ =
        parent ? (parent->transform().place().rotation.inverse() * world).normalized() : world.normalized();
    changed();
}

Vec3 Transform::lossyScale() const {
    return owner_->parent() ? place().scale : localScale_;
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    const Place& p = place();
    return p.position + p.rotation * scale(p.scale, local);
}

// Undoes transformPoint() in reverse order. With the parent at (10, 0, 0) and scale 2, world (12,
// 0, 0) becomes (2, 0, 0) after the move and (1, 0, 0) after the scale.
Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    const Place& p = place();
    const Vec3 s = p.scale;
    const Vec3 r = p.rotation.inverse() * (world - p.position);
    // An axis scaled to zero has lost its coordinate, so 0 is given instead of infinity or NaN.
    // setPosition() under such a parent stores 0 there too.
    auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {safeDiv(r.x, s.x), safeDiv(r.y, s.y), safeDiv(r.z, s.z)};
}

void Transform::noteChanged() {
    owner_->world().noteChanged(*owner_);
}

void Transform::lookAt(const Vec3& worldTarget, const Vec3& up) {
    const Vec3 dir = worldTarget - position();
    // A target within about 0.000001 of the object gives no usable direction, so the rotation
    // stays as it is.
    if (dir.sqrLength() > 1e-12f) {
        setRotation(Quat::lookRotation(dir, up));
    }
}

} // namespace rl
