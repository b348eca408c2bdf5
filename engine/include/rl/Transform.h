#pragma once

#include "rl/Math.h"

namespace rl {

class GameObject;

// Where an object stands: a position, rotation and scale relative to its parent, and the same in the
// world, worked out through the parent chain.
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

    // From now on, a change of this object's place, parents or layer is noted (see above). Asking is
    // no change of the object, so a system may ask of what it only reads.
    void watch() const { watched_ = true; }
    bool watched() const { return watched_; }

private:
    friend class GameObject;
    friend class World;
    void changed() {
        if (watched_) {
            noteChanged();
        }
    }
    void noteChanged();
    GameObject* owner_;
    mutable bool watched_ = false;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
};

} // namespace rl
