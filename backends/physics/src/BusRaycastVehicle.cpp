// The vehicle's update below follows Bullet's btRaycastVehicle::updateVehicle (Bullet 3.24), altered to
// keep the wheels' places from the step before. Bullet's notice for that file:
//
// Copyright (c) 2005 Erwin Coumans https://bulletphysics.org
//
// Permission to use, copy, modify, distribute and sell this software
// and its documentation for any purpose is hereby granted without fee,
// provided that the above copyright notice appear in all copies.
// Erwin Coumans makes no representations about the suitability
// of this software for any purpose.
// It is provided "as is" without express or implied warranty.
//
#include "BusRaycastVehicle.h"

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

namespace backends {

namespace {
// Floats compared by their bits: -0 is not 0, and a NaN is itself.
[[maybe_unused]] std::uint32_t bitsOf(float f) {
    return std::bit_cast<std::uint32_t>(f);
}
void put(float* out, const btVector3& v) {
    out[0] = v.x();
    out[1] = v.y();
    out[2] = v.z();
}
} // namespace

BusRaycastVehicle::Inputs BusRaycastVehicle::inputsOf(int index) const {
    const btWheelInfo& wheel = m_wheelInfo[index];
    const btTransform& chassis = getChassisWorldTransform();
    Inputs in;
    put(in.chassis + 0, chassis.getBasis()[0]);
    put(in.chassis + 3, chassis.getBasis()[1]);
    put(in.chassis + 6, chassis.getBasis()[2]);
    put(in.chassis + 9, chassis.getOrigin());
    put(in.mounting + 0, wheel.m_chassisConnectionPointCS);
    put(in.mounting + 3, wheel.m_wheelDirectionCS);
    put(in.mounting + 6, wheel.m_wheelAxleCS);
    in.steering = wheel.m_steering;
    in.rotation = wheel.m_rotation;
    in.suspension = wheel.m_raycastInfo.m_suspensionLength;
    return in;
}

void BusRaycastVehicle::placeWheel(int wheel) {
    updateWheelTransform(wheel, false);
    if (wheel >= 0 && wheel < kMostWheels) {
        kept_[static_cast<std::size_t>(wheel)] = inputsOf(wheel);
        keptValid_[static_cast<std::size_t>(wheel)] = true;
    }
}

void BusRaycastVehicle::updateVehicle(btScalar step) {
    if (!keepPlaces) {
        keptValid_.fill(false);
        btRaycastVehicle::updateVehicle(step);
        return;
    }
    // The wheels' places, as Bullet's updateVehicle begins.
    for (int i = 0; i < getNumWheels(); ++i) {
        if (i < kMostWheels && keptValid_[static_cast<std::size_t>(i)]) {
            // Compared as bits (a struct's == on floats would take -0 for 0 and never match a NaN).
            const Inputs now = inputsOf(i);
            const Inputs& was = kept_[static_cast<std::size_t>(i)];
            if (std::memcmp(&now, &was, sizeof(Inputs)) == 0) {
                btWheelInfo& wheel = m_wheelInfo[i];
#ifndef NDEBUG
                // Debug builds check the kept place against a fresh one.
                const btTransform keptPlace = wheel.m_worldTransform;
                const btWheelInfo::RaycastInfo keptRay = wheel.m_raycastInfo;
                updateWheelTransform(i, false);
                const auto same = [](const btVector3& a, const btVector3& b) {
                    return bitsOf(a.x()) == bitsOf(b.x()) && bitsOf(a.y()) == bitsOf(b.y()) &&
                           bitsOf(a.z()) == bitsOf(b.z());
                };
                assert(same(keptPlace.getOrigin(), wheel.m_worldTransform.getOrigin()) &&
                       same(keptPlace.getBasis()[0], wheel.m_worldTransform.getBasis()[0]) &&
                       same(keptPlace.getBasis()[1], wheel.m_worldTransform.getBasis()[1]) &&
                       same(keptPlace.getBasis()[2], wheel.m_worldTransform.getBasis()[2]) &&
                       same(keptRay.m_hardPointWS, wheel.m_raycastInfo.m_hardPointWS) &&
                       same(keptRay.m_wheelDirectionWS, wheel.m_raycastInfo.m_wheelDirectionWS) &&
                       same(keptRay.m_wheelAxleWS, wheel.m_raycastInfo.m_wheelAxleWS) &&
                       "a wheel's kept place differs from Bullet's");
#endif
                wheel.m_raycastInfo.m_isInContact = false;
                continue;
            }
        }
        placeWheel(i);
    }

    // The rest of Bullet's updateVehicle, in its order (less the speed figure, see the header).
    for (int i = 0; i < getNumWheels(); ++i) {
        rayCast(m_wheelInfo[i]);
    }
    updateSuspension(step);
    btRigidBody* chassis = getRigidBody();
    for (int i = 0; i < getNumWheels(); ++i) {
        // The springs' push, as an impulse at the contact point.
        btWheelInfo& wheel = m_wheelInfo[i];
        btScalar suspensionForce = wheel.m_wheelsSuspensionForce;
        if (suspensionForce > wheel.m_maxSuspensionForce) {
            suspensionForce = wheel.m_maxSuspensionForce;
        }
        const btVector3 impulse = wheel.m_raycastInfo.m_contactNormalWS * suspensionForce * step;
        const btVector3 relpos = wheel.m_raycastInfo.m_contactPointWS - chassis->getCenterOfMassPosition();
        chassis->applyImpulse(impulse, relpos);
    }
    updateFriction(step);
    for (int i = 0; i < getNumWheels(); ++i) {
        // The wheel rolls with the ground under it, or keeps turning, slowing, in the air.
        btWheelInfo& wheel = m_wheelInfo[i];
        const btVector3 relpos = wheel.m_raycastInfo.m_hardPointWS - chassis->getCenterOfMassPosition();
        const btVector3 vel = chassis->getVelocityInLocalPoint(relpos);
        if (wheel.m_raycastInfo.m_isInContact) {
            const btTransform& chassisTrans = getChassisWorldTransform();
            const int forward = getForwardAxis();
            btVector3 fwd(chassisTrans.getBasis()[0][forward], chassisTrans.getBasis()[1][forward],
                          chassisTrans.getBasis()[2][forward]);
            const btScalar proj = fwd.dot(wheel.m_raycastInfo.m_contactNormalWS);
            fwd -= wheel.m_raycastInfo.m_contactNormalWS * proj;
            const btScalar proj2 = fwd.dot(vel);
            wheel.m_deltaRotation = (proj2 * step) / (wheel.m_wheelsRadius);
            wheel.m_rotation += wheel.m_deltaRotation;
        } else {
            wheel.m_rotation += wheel.m_deltaRotation;
        }
        wheel.m_deltaRotation *= btScalar(0.99);
    }
}

} // namespace backends
