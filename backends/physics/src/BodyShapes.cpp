/*
 * Works out where objects stand in the world from their parents' local transforms, and turns
 * collider fields into Bullet shapes. The pose functions walk from an object up to its root and
 * compose the local poses back down. worldPose can hand out the chain it walked; recordLocals
 * stores that chain's local poses, and checkChain later compares both with the live objects. For
 * shapes, shapeKeyOf reduces a collider and a scale to plain comparable values, from which alone
 * makeShape builds.
 */
#include "PhysicsImpl.h"
#include "rl/GameObject.h"
#include "rl/physics/BoxCollider.h"
#include "rl/physics/CapsuleCollider.h"
#include "rl/physics/SphereCollider.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>

namespace backends {

namespace {
// Bullet keeps a margin around convex shapes; small shapes get a smaller one so that the margin
// never eats the shape.
constexpr float kMargin = 0.04f;
constexpr float kMinExtent = 0.001f;

rl::Vec3 absScale(const rl::Vec3& s) {
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// Drops the sign and turns zero, tiny, infinite or NaN scales into 1e-6, so -2 gives 2 and 0 gives
// 0.000001; makeShape then lifts radii and half extents that end up below kMinExtent.
float sanitizeScale(float s) {
    return std::isfinite(s) && std::fabs(s) > 1e-6f ? std::fabs(s) : 1e-6f;
}

// Steps the pose from a parent to its child. The position has to come first, because it needs the
// parent's rotation and scale before they are replaced: under an unrotated parent at x = 10 with
// scale 2, a child at local x = 3 lands at 16.
void compose(WorldPose& pose, const rl::GameObject& child) {
    const rl::Transform& t = child.transform();
    pose.position = pose.position + pose.rotation * rl::scale(pose.scale, t.localPosition());
    pose.rotation = (pose.rotation * t.localRotation()).normalized();
    pose.scale = rl::scale(pose.scale, t.localScale());
}

// An object and its parents, nearest first: up to 32 in place, any beyond on the heap. Poses are
// composed from the root down, so the walk up is made once and read back the other way.
struct Ancestors {
    const rl::GameObject* path[32];
    std::size_t depth = 0;
    std::vector<const rl::GameObject*> deep;

    explicit Ancestors(const rl::GameObject& object) {
        for (const rl::GameObject* o = &object; o; o = o->parent()) {
            if (depth < 32) {
                path[depth++] = o;
            } else {
                deep.push_back(o);
            }
        }
    }

    // The heap part holds the farthest ancestors, so it is read first, backwards; path[0], the
    // object itself, comes last.
    template <class F> void fromRoot(F&& f) const {
        for (auto it = deep.rbegin(); it != deep.rend(); ++it) {
            f(**it);
        }
        for (std::size_t i = depth; i-- > 0;) {
            f(*path[i]);
        }
    }
};

} // namespace

// Zero counts as unset and gives the fallback, as NaN and infinity do; a negative value loses its
// sign.
float positiveOr(float value, float fallback) {
    if (!std::isfinite(value) || value == 0.0f) {
        return fallback;
    }
    return std::fabs(value);
}

// The chain, if asked for, lists the object first and the root last, the order sameChain and
// checkChain rely on.
WorldPose worldPose(const rl::GameObject& object, std::vector<const rl::GameObject*>* chain) {
    const Ancestors line(object);
    if (chain) {
        chain->assign(line.path, line.path + line.depth);
        chain->insert(chain->end(), line.deep.begin(), line.deep.end());
    }
    WorldPose pose;
    line.fromRoot([&](const rl::GameObject& o) { compose(pose, o); });
    return pose;
}

namespace {
// worldPose(object).scale alone: the same products of the local scales from the root down (a pose's
// scale takes nothing from its position or turn), without working out the place and turn.
rl::Vec3 worldScale(const rl::GameObject& object) {
    rl::Vec3 scale = WorldPose{}.scale;
    Ancestors(object).fromRoot(
        [&](const rl::GameObject& o) { scale = rl::scale(scale, o.transform().localScale()); });
    return scale;
}
} // namespace

// Gives the object's pose in a frame with the ancestor's place and turn but in world units:
// position and rotation start from identity, the scale from the ancestor's world scale. With an
// ancestor scaled by 2, a direct child at local x = 1 comes out at x = 2.
WorldPose poseUnder(const rl::GameObject& object, const rl::GameObject& ancestor) {
    const rl::GameObject* path[32];
    std::size_t depth = 0;
    for (const rl::GameObject* o = &object; o && o != &ancestor && depth < 32; o = o->parent()) {
        path[depth++] = o;
    }
    WorldPose pose;
    pose.scale = worldScale(ancestor);
#ifndef NDEBUG
    // Bits are compared rather than floats, so identical NaNs pass and even a last-digit
    // difference shows.
    const rl::Vec3 full = worldPose(ancestor).scale;
    assert(std::bit_cast<std::uint32_t>(full.x) == std::bit_cast<std::uint32_t>(pose.scale.x) &&
           std::bit_cast<std::uint32_t>(full.y) == std::bit_cast<std::uint32_t>(pose.scale.y) &&
           std::bit_cast<std::uint32_t>(full.z) == std::bit_cast<std::uint32_t>(pose.scale.z) &&
           "a world scale differs from the world pose's");
#endif
    for (std::size_t i = depth; i-- > 0;) {
        compose(pose, *path[i]);
    }
    return pose;
}

// Compares addresses only and never follows a stored pointer; the final size test catches a stored
// chain that goes on past the present root.
bool sameChain(const rl::GameObject& object, const std::vector<const rl::GameObject*>& chain) {
    std::size_t i = 0;
    for (const rl::GameObject* o = &object; o; o = o->parent(), ++i) {
        if (i >= chain.size() || chain[i] != o) {
            return false;
        }
    }
    return i == chain.size();
}

namespace {
LocalPose localOf(const rl::GameObject& o) {
    const rl::Transform& t = o.transform();
    return {t.localPosition(), t.localRotation(), t.localScale()};
}
} // namespace

ChainCheck checkChain(const rl::GameObject& object, const std::vector<const rl::GameObject*>& chain,
                      const std::vector<LocalPose>& locals) {
    const bool compare = locals.size() == chain.size();
    // Without one recorded pose per link there is nothing to compare, so the answer is at least
    // Moved. The walk goes on after a move is found, since a changed link further up outranks it.
    bool moved = !compare;
    std::size_t i = 0;
    for (const rl::GameObject* o = &object; o; o = o->parent(), ++i) {
        if (i >= chain.size() || chain[i] != o) {
            return ChainCheck::Changed;
        }
        if (compare && !moved && !(localOf(*o) == locals[i])) {
            moved = true;
        }
    }
    if (i != chain.size()) {
        return ChainCheck::Changed;
    }
    return moved ? ChainCheck::Moved : ChainCheck::Same;
}

// Follows every pointer in the chain, so its objects must still be alive.
void recordLocals(const std::vector<const rl::GameObject*>& chain, std::vector<LocalPose>& locals) {
    locals.resize(chain.size());
    for (std::size_t i = 0; i < chain.size(); ++i) {
        locals[i] = localOf(*chain[i]);
    }
}

ShapeKey shapeKeyOf(const rl::Collider& collider, const rl::Vec3& scale) {
    ShapeKey key;
    key.kind = collider.shape();
    key.scale = scale;
    switch (key.kind) {
    case rl::ColliderShape::Box: {
        const auto& box = static_cast<const rl::BoxCollider&>(collider);
        key.center = box.center;
        key.size = box.size;
        break;
    }
    case rl::ColliderShape::Sphere: {
        const auto& sphere = static_cast<const rl::SphereCollider&>(collider);
        key.center = sphere.center;
        key.radius = sphere.radius;
        break;
    }
    case rl::ColliderShape::Capsule: {
        const auto& capsule = static_cast<const rl::CapsuleCollider&>(collider);
        key.center = capsule.center;
        key.radius = capsule.radius;
        key.height = capsule.height;
        key.direction = capsule.direction;
        break;
    }
    }
    // Numbers that are not numbers become the defaults here, so that the key compares equal to itself
    // and a bad field is not rebuilt every step.
    auto number = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
    key.center = {number(key.center.x, 0), number(key.center.y, 0), number(key.center.z, 0)};
    key.size = {number(key.size.x, 1), number(key.size.y, 1), number(key.size.z, 1)};
    key.radius = number(key.radius, 0.5f);
    key.height = number(key.height, 2.0f);
    key.scale = {number(key.scale.x, 1), number(key.scale.y, 1), number(key.scale.z, 1)};
    return key;
}

std::unique_ptr<btCollisionShape> makeShape(const ShapeKey& key) {
    const rl::Vec3 s{sanitizeScale(key.scale.x), sanitizeScale(key.scale.y), sanitizeScale(key.scale.z)};
    switch (key.kind) {
    case rl::ColliderShape::Box: {
        const rl::Vec3 size = absScale(key.size);
        const btVector3 half(std::max(positiveOr(size.x, 1.0f) * s.x * 0.5f, kMinExtent),
                             std::max(positiveOr(size.y, 1.0f) * s.y * 0.5f, kMinExtent),
                             std::max(positiveOr(size.z, 1.0f) * s.z * 0.5f, kMinExtent));
        auto box = std::make_unique<btBoxShape>(half);
        box->setMargin(std::min(kMargin, 0.2f * half[half.minAxis()]));
        return box;
    }
    case rl::ColliderShape::Sphere: {
        // A sphere can't stretch, so the largest axis scale wins: radius 0.5 under scale (1, 3, 2)
        // becomes 1.5.
        const float r = std::max(positiveOr(key.radius, 0.5f) * std::max({s.x, s.y, s.z}), kMinExtent);
        return std::make_unique<btSphereShape>(r);
    }
    case rl::ColliderShape::Capsule: {
        // Axes are 0 for X, 1 for Y and 2 for Z; any other value falls back to Y.
        const int axis = key.direction >= 0 && key.direction <= 2 ? key.direction : 1;
        const float along = axis == 0 ? s.x : (axis == 1 ? s.y : s.z);
        const float across =
            axis == 0 ? std::max(s.y, s.z) : (axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
        const float r = std::max(positiveOr(key.radius, 0.5f) * across, kMinExtent);
        const float total = positiveOr(key.height, 2.0f) * along;
        // The collider's height runs tip to tip, while Bullet wants the distance between the cap
        // centres: height 2 with radius 0.5 leaves 1. A height below the diameter gives 0, which
        // is a sphere.
        const float cylinder = std::max(total - 2.0f * r, 0.0f);
        if (axis == 0) {
            return std::make_unique<btCapsuleShapeX>(r, cylinder);
        }
        if (axis == 2) {
            return std::make_unique<btCapsuleShapeZ>(r, cylinder);
        }
        return std::make_unique<btCapsuleShape>(r, cylinder);
    }
    }
    return std::make_unique<btSphereShape>(0.5f);
}

} // namespace backends
