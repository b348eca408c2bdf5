#pragma once

#include "BusRaycastVehicle.h"
#include "PhysicsImpl.h"

namespace backends {

class BusVehicle;

// A BusVehicle's Bullet side: the raycast vehicle on the chassis body, its wheels and their rays.
class BusRig final : public VehicleBody {
public:
    explicit BusRig(BusVehicle& bus) : bus_(bus) {}
    ~BusRig() override;
    BusRig(const BusRig&) = delete;
    BusRig& operator=(const BusRig&) = delete;

    // The physics the rig is registered with, or null.
    BulletPhysics::Impl* physics = nullptr;

    void chassisReady(btDiscreteDynamicsWorld& world, btRigidBody& chassis,
                      const rl::Vec3& frameOffset) override;
    void chassisGone(btDiscreteDynamicsWorld& world) override;
    void beforeStep(float dt) override;
    void afterStep() override;
    void physicsGone() override { physics = nullptr; }

    bool attached() const { return vehicle_ != nullptr; }

private:
    BusVehicle& bus_;
    std::unique_ptr<GripRaycaster> raycaster_;
    std::unique_ptr<BusRaycastVehicle> vehicle_;
    btRigidBody* chassis_ = nullptr;
};

} // namespace backends
