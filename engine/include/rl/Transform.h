#pragma once

#include "rl/Math.h"

namespace rl {

class GameObject;

// Where an object stands: a position, rotation and scale relative to its parent, and the same in the
// world, worked out through the parent chain.
//
// The world place is kept once worked out, until the object or one of its parents moves, turns,
// scales or changes parents: the passengers, the arrow and the autopilot ask where things stand many
// times a frame, and most of what they ask about stands still. A kept place is the same to the bit as
// one worked out afresh (the same sums in the same order, from the root down). Only the setters here
// and the world's own parenting change a place, so they are what forgets it.
//
// A system that keeps its own copy of where objects stand (the physics, for its static colliders)
// watches them: a watched object that moves, turns, scales, changes parents or layers goes on its
// world's list of changed objects (World::takeChangedObjects), so that the system looks only at those
// instead of at everything it knows, every step.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    const Vec3& localPosition() const { return localPosition_; }
    void setLocalPosition(const Vec3& p) {
        localPosition_ = p;
        changed();
    }
    const Quat& localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& q) {
        localRotation_ = q.normalized();
        changed();
    }
    const Vec3& localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s) {
        localScale_ = s;
        changed();
    }
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(const Vec3& degrees) {
        localRotation_ = Quat::euler(degrees);
        changed();
    }

    Vec3 position() const;
    void setPosition(const Vec3& world);
    Quat rotation() const;
    void setRotation(const Quat& world);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(const Vec3& degrees) { setRotation(Quat::euler(degrees)); }
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }

    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }

    void translate(const Vec3& worldDelta) { setPosition(position() + worldDelta); }
    void rotate(const Vec3& localEulerDegrees) {
        setLocalRotation(localRotation_ * Quat::euler(localEulerDegrees));
    }
    void lookAt(const Vec3& worldTarget, const Vec3& up = Vec3::up());

    GameObject& gameObject() const { return *owner_; }

    // A place in the world: what position(), rotation() and lossyScale() give.
    struct Place {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };

    // From now on, a change of this object's place, parents or layer is noted (see above). Asking is
    // no change of the object, so a system may ask of what it only reads.
    void watch() const { watched_ = true; }
    bool watched() const { return watched_; }

private:
    friend class GameObject;
    friend class World;
    void changed() {
        forgetPlace();
        if (watched_) {
            noteChanged();
        }
    }
    void noteChanged();
    const Place& place() const;
    // Drops the kept place of this object and of everything under it. An object whose place is not
    // kept has none kept under it either (a place is worked out from its parent's), so the walk stops
    // there.
    void forgetPlace() {
        if (placeKnown_) {
            forgetKnownPlace();
        }
    }
    void forgetKnownPlace();
    GameObject* owner_;
    mutable bool watched_ = false;
    mutable bool placeKnown_ = false;
    mutable Place place_{};
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
};

} // namespace rl
