#pragma once

#include "rl/Math.h"

namespace rl {

class GameObject;

// Where an object stands: a position, rotation and scale relative to its parent, and the same in the
// world, worked out through the parent chain.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    const Vec3& localPosition() const { return localPosition_; }
    void setLocalPosition(const Vec3& p) { localPosition_ = p; }
    const Quat& localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& q) { localRotation_ = q.normalized(); }
    const Vec3& localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s) { localScale_ = s; }
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(const Vec3& degrees) { localRotation_ = Quat::euler(degrees); }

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

private:
    friend class GameObject;
    friend class World;
    GameObject* owner_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
};

} // namespace rl
