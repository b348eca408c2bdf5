// The vehicle's update below follows Bullet's btRaycastVehicle (Bullet 3.24: updateVehicle,
// updateWheelTransform, rayCast and updateFriction), altered to keep the wheels' places from the step
// before and to compile inline. Bullet's notice for that file:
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

#include <BulletDynamics/ConstraintSolver/btContactConstraint.h>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <xmmintrin.h>

// Bullet's tyres scale every side impulse by this (1), a setting of its library.
extern btScalar sideFrictionStiffness2;

namespace backends {

namespace {
// Floats compared by their bits: -0 is not 0, and a NaN is itself.
[[maybe_unused]] std::uint32_t bitsOf(float f) {
    return std::bit_cast<std::uint32_t>(f);
}
[[maybe_unused]] bool same(const btVector3& a, const btVector3& b) {
    return bitsOf(a.x()) == bitsOf(b.x()) && bitsOf(a.y()) == bitsOf(b.y()) && bitsOf(a.z()) == bitsOf(b.z());
}
[[maybe_unused]] bool same(const btTransform& a, const btTransform& b) {
    return same(a.getOrigin(), b.getOrigin()) && same(a.getBasis()[0], b.getBasis()[0]) &&
           same(a.getBasis()[1], b.getBasis()[1]) && same(a.getBasis()[2], b.getBasis()[2]);
}
// Whether Bullet's steering turn of a wheel, steeringMat (from btQuaternion(up, steering)), leaves
// rotatingMat as it is to the bit when it multiplies it. With a steering of 0 (or -0), the quaternion
// is (up * (sin(0) / |up|), cos(0)): three zeros and a 1, as long as |up| is neither 0 nor a
// product of something not finite; its matrix is then 1 on the diagonal (1 - (0 + 0)) and zeros
// elsewhere. Each element of the product is then rotatingMat's element times 1 plus two zeros, which is
// that element exactly, unless it is a zero itself (a sum of zeros may take another sign) or not
// finite (a zero times it is no zero): those are worked out Bullet's way.
bool unsteered(btScalar steering, const btVector3& up, const btMatrix3x3& rotatingMat) {
    if ((std::bit_cast<std::uint32_t>(steering) & 0x7fffffffu) != 0) {
        return false;
    }
    const btScalar upLength2 = up.length2();
    if (!(upLength2 > btScalar(0) && upLength2 <= BT_LARGE_FLOAT)) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const btScalar size = btFabs(rotatingMat[i][j]);
            if (!(size > btScalar(0) && size <= BT_LARGE_FLOAT)) {
                return false;
            }
        }
    }
    return true;
}
bool plusZero(btScalar x) {
    return std::bit_cast<std::uint32_t>(x) == 0;
}
bool plusZeros(const btVector3& v) {
    return plusZero(v.x()) && plusZero(v.y()) && plusZero(v.z());
}
// Finite, and small enough that products of two such numbers, summed by threes, stay finite.
bool modest(const btVector3& v) {
    return btFabs(v.x()) <= BT_LARGE_FLOAT && btFabs(v.y()) <= BT_LARGE_FLOAT &&
           btFabs(v.z()) <= BT_LARGE_FLOAT;
}

// Whether a body is ground that nothing moves: no inverse mass, no inverse inertia, no velocity (all
// +0 by their bits), and a place of modest numbers. Bullet's fixed body, which the wheels stand on, is
// one. With such ground and a contact point of modest numbers, each of Bullet's terms for the ground
// in the tyres' arithmetic is a zero: its velocity at the point is +0 (+0 plus a cross product of
// zeros), so the chassis's velocity less it is the chassis's own; its share of an impulse's
// denominator is +0 (+0 plus a dot product of zeros), so adding it is adding +0; and its share of the
// side friction's (a dot product of zeros) adds to the chassis's share, which is neither 0 nor
// infinite where it is left out, nothing. An impulse applied to it does nothing.
bool stillGround(const btRigidBody& ground) {
    const btMatrix3x3& inertia = ground.getInvInertiaTensorWorld();
    const btMatrix3x3& basis = ground.getCenterOfMassTransform().getBasis();
    return plusZero(ground.getInvMass()) && plusZeros(ground.getInvInertiaDiagLocal()) &&
           plusZeros(inertia[0]) && plusZeros(inertia[1]) && plusZeros(inertia[2]) &&
           plusZeros(ground.getLinearVelocity()) && plusZeros(ground.getAngularVelocity()) &&
           modest(ground.getCenterOfMassPosition()) && modest(basis[0]) && modest(basis[1]) &&
           modest(basis[2]);
}

// Bullet's resolveSingleBilateral (btContactConstraint.cpp) for a chassis on still ground (above), its
// ground terms left out: the side impulse along `normal` that stops the chassis's point `pos` sliding
// that way. False, having changed nothing, where the chassis's share of the denominator is 0 or not
// finite (Bullet's own then).
bool sideImpulseOnStillGround(const btRigidBody& body1, const btVector3& pos1, const btVector3& normal,
                              btScalar& impulse) {
    const btScalar normalLenSqr = normal.length2();
    if (normalLenSqr > btScalar(1.1)) {
        impulse = btScalar(0.);
        return true;
    }
    const btVector3 rel_pos1 = pos1 - body1.getCenterOfMassPosition();
    const btVector3 vel = body1.getVelocityInLocalPoint(rel_pos1);
    // btJacobianEntry's m_Adiag, the chassis's part of it: massInvA + m_0MinvJt.dot(m_aJ).
    const btMatrix3x3 world2A = body1.getCenterOfMassTransform().getBasis().transpose();
    const btVector3 aJ = world2A * (rel_pos1.cross(normal));
    const btVector3 minvJtA = body1.getInvInertiaDiagLocal() * aJ;
    const btScalar jacDiagAB = body1.getInvMass() + minvJtA.dot(aJ);
    if (!(btFabs(jacDiagAB) > btScalar(0) && btFabs(jacDiagAB) <= BT_LARGE_FLOAT)) {
        return false;
    }
    const btScalar jacDiagABInv = btScalar(1.) / jacDiagAB;
    const btScalar rel_vel = normal.dot(vel);
    const btScalar contactDamping = btScalar(0.2);
    impulse = -contactDamping * rel_vel * jacDiagABInv;
    return true;
}

// Bullet's matrix and vector products, four lanes at a time. Each lane does the float operations the
// scalar code does for its element, in the same order (a product is the same whichever factor comes
// first), so the results are the same to the bit; the fourth lane is left out of the results.
__m128 lanes(const btVector3& v) {
    return _mm_loadu_ps(&v[0]);
}
btVector3 vectorOf(__m128 v) {
    alignas(16) float out[4];
    _mm_store_ps(out, v);
    return {out[0], out[1], out[2]};
}
// The columns of a basis, as lanes: column j's lane i is row i's element j.
struct Columns {
    __m128 c0, c1, c2;
};
Columns columnsOf(const btMatrix3x3& m) {
    const __m128 r0 = lanes(m[0]);
    const __m128 r1 = lanes(m[1]);
    const __m128 r2 = lanes(m[2]);
    const __m128 r3 = _mm_setzero_ps();
    const __m128 t0 = _mm_unpacklo_ps(r0, r1); // r0x r1x r0y r1y
    const __m128 t1 = _mm_unpacklo_ps(r2, r3); // r2x 0 r2y 0
    const __m128 t2 = _mm_unpackhi_ps(r0, r1); // r0z r1z . .
    const __m128 t3 = _mm_unpackhi_ps(r2, r3); // r2z 0 . .
    return {_mm_movelh_ps(t0, t1), _mm_movehl_ps(t1, t0), _mm_movelh_ps(t2, t3)};
}
// m * v (btMatrix3x3's operator*): element i is (m[i].x * v.x + m[i].y * v.y) + m[i].z * v.z.
__m128 times(const Columns& m, const btVector3& v) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(m.c0, _mm_set1_ps(v.x())), _mm_mul_ps(m.c1, _mm_set1_ps(v.y()))),
                      _mm_mul_ps(m.c2, _mm_set1_ps(v.z())));
}
// m1 * m2 (btMatrix3x3's operator*): element (i, j) is m2.tdot j (m1[i]),
// (m2[0][j] * m1[i][0] + m2[1][j] * m1[i][1]) + m2[2][j] * m1[i][2].
btMatrix3x3 times(const btMatrix3x3& m1, const btMatrix3x3& m2) {
    const __m128 r0 = lanes(m2[0]);
    const __m128 r1 = lanes(m2[1]);
    const __m128 r2 = lanes(m2[2]);
    btVector3 rows[3];
    for (int i = 0; i < 3; ++i) {
        rows[i] = vectorOf(_mm_add_ps(
            _mm_add_ps(_mm_mul_ps(r0, _mm_set1_ps(m1[i][0])), _mm_mul_ps(r1, _mm_set1_ps(m1[i][1]))),
            _mm_mul_ps(r2, _mm_set1_ps(m1[i][2]))));
    }
    return btMatrix3x3(rows[0].x(), rows[0].y(), rows[0].z(), rows[1].x(), rows[1].y(), rows[1].z(),
                       rows[2].x(), rows[2].y(), rows[2].z());
}

void put(float* out, const btVector3& v) {
    out[0] = v.x();
    out[1] = v.y();
    out[2] = v.z();
}
} // namespace

BusRaycastVehicle::Inputs BusRaycastVehicle::inputsOf(int index) const {
    const btWheelInfo& wheel = m_wheelInfo[index];
    const btTransform& chassis = getRigidBody()->getCenterOfMassTransform();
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

void BusRaycastVehicle::workOutPlace(int index) {
    btWheelInfo& wheel = m_wheelInfo[index];
    // updateWheelTransformsWS(wheel, false): the hard point, direction and axle in the world.
    wheel.m_raycastInfo.m_isInContact = false;
    // (The transform's point is its basis times the point, plus its origin, as btTransform's operator().)
    const btTransform& chassisTrans = getRigidBody()->getCenterOfMassTransform();
    const Columns basis = columnsOf(chassisTrans.getBasis());
    wheel.m_raycastInfo.m_hardPointWS =
        vectorOf(_mm_add_ps(times(basis, wheel.m_chassisConnectionPointCS), lanes(chassisTrans.getOrigin())));
    wheel.m_raycastInfo.m_wheelDirectionWS = vectorOf(times(basis, wheel.m_wheelDirectionCS));
    wheel.m_raycastInfo.m_wheelAxleWS = vectorOf(times(basis, wheel.m_wheelAxleCS));

    // The rest of updateWheelTransform: the steering and rolling turns about the wheel's up and axle.
    const btVector3 up = -wheel.m_raycastInfo.m_wheelDirectionWS;
    const btVector3& right = wheel.m_raycastInfo.m_wheelAxleWS;
    btVector3 fwd = up.cross(right);
    fwd = fwd.normalize();

    const btQuaternion rotatingOrn(right, -wheel.m_rotation);
    const btMatrix3x3 rotatingMat(rotatingOrn);

    btMatrix3x3 basis2;
    basis2[0][getRightAxis()] = -right[0];
    basis2[1][getRightAxis()] = -right[1];
    basis2[2][getRightAxis()] = -right[2];
    basis2[0][getUpAxis()] = up[0];
    basis2[1][getUpAxis()] = up[1];
    basis2[2][getUpAxis()] = up[2];
    basis2[0][getForwardAxis()] = fwd[0];
    basis2[1][getForwardAxis()] = fwd[1];
    basis2[2][getForwardAxis()] = fwd[2];

    steer(wheel, rotatingMat, basis2);
    wheel.m_worldTransform.setOrigin(wheel.m_raycastInfo.m_hardPointWS +
                                     wheel.m_raycastInfo.m_wheelDirectionWS *
                                         wheel.m_raycastInfo.m_suspensionLength);
    if (index < kMostWheels) {
        turns_[static_cast<std::size_t>(index)] = {rotatingMat, basis2, true};
    }
}

void BusRaycastVehicle::steer(btWheelInfo& wheel, const btMatrix3x3& rotatingMat, const btMatrix3x3& basis2) {
    // steeringMat * rotatingMat, which for a wheel that doesn't steer is rotatingMat itself (above).
    const btVector3 up = -wheel.m_raycastInfo.m_wheelDirectionWS;
    btMatrix3x3 turned;
    if (unsteered(wheel.m_steering, up, rotatingMat)) {
        turned = rotatingMat;
    } else {
        const btQuaternion steeringOrn(up, wheel.m_steering);
        const btMatrix3x3 steeringMat(steeringOrn);
        turned = times(steeringMat, rotatingMat);
    }
    wheel.m_worldTransform.setBasis(times(turned, basis2));
}

void BusRaycastVehicle::checkAgainstBullet([[maybe_unused]] int wheel) {
#ifndef NDEBUG
    // Bullet's own place, worked out on the side, compared with ours by the bits.
    const btWheelInfo ours = m_wheelInfo[wheel];
    updateWheelTransform(wheel, false);
    const btWheelInfo bullet = m_wheelInfo[wheel];
    m_wheelInfo[wheel] = ours;
    assert(same(ours.m_worldTransform, bullet.m_worldTransform) &&
           same(ours.m_raycastInfo.m_hardPointWS, bullet.m_raycastInfo.m_hardPointWS) &&
           same(ours.m_raycastInfo.m_wheelDirectionWS, bullet.m_raycastInfo.m_wheelDirectionWS) &&
           same(ours.m_raycastInfo.m_wheelAxleWS, bullet.m_raycastInfo.m_wheelAxleWS) &&
           ours.m_raycastInfo.m_isInContact == bullet.m_raycastInfo.m_isInContact &&
           "a wheel's place differs from Bullet's");
#endif
}

void BusRaycastVehicle::placeWheel(int wheel) {
    if (!keepPlaces || getRightAxis() == getUpAxis() || getUpAxis() == getForwardAxis() ||
        getRightAxis() == getForwardAxis()) {
        updateWheelTransform(wheel, false);
        if (wheel >= 0 && wheel < kMostWheels) {
            turns_[static_cast<std::size_t>(wheel)].valid = false;
        }
    } else {
        workOutPlace(wheel);
        checkAgainstBullet(wheel);
    }
    if (wheel >= 0 && wheel < kMostWheels) {
        kept_[static_cast<std::size_t>(wheel)] = inputsOf(wheel);
        keptValid_[static_cast<std::size_t>(wheel)] = true;
    }
}

void BusRaycastVehicle::castWheelRay(btWheelInfo& wheel, btRigidBody& ground) {
    // Bullet's rayCast begins with updateWheelTransformsWS(wheel, false), which here would write the
    // values the wheel's place was just worked out with, from the same chassis transform and mounting:
    // only its clearing of the contact flag is left.
    wheel.m_raycastInfo.m_isInContact = false;

    const btScalar raylen = wheel.getSuspensionRestLength() + wheel.m_wheelsRadius;
    const btVector3 rayvector = wheel.m_raycastInfo.m_wheelDirectionWS * (raylen);
    const btVector3& source = wheel.m_raycastInfo.m_hardPointWS;
    wheel.m_raycastInfo.m_contactPointWS = source + rayvector;
    const btVector3& target = wheel.m_raycastInfo.m_contactPointWS;

    btVehicleRaycaster::btVehicleRaycasterResult rayResults;
    void* object = raycaster_->castRay(source, target, rayResults);
    wheel.m_raycastInfo.m_groundObject = nullptr;
    if (!object) {
        // The wheel hangs at its rest length.
        wheel.m_raycastInfo.m_suspensionLength = wheel.getSuspensionRestLength();
        wheel.m_suspensionRelativeVelocity = btScalar(0.0);
        wheel.m_raycastInfo.m_contactNormalWS = -wheel.m_raycastInfo.m_wheelDirectionWS;
        wheel.m_clippedInvContactDotSuspension = btScalar(1.0);
        return;
    }
    const btScalar param = rayResults.m_distFraction;
    wheel.m_raycastInfo.m_contactNormalWS = rayResults.m_hitNormalInWorld;
    wheel.m_raycastInfo.m_isInContact = true;
    wheel.m_raycastInfo.m_groundObject = &ground;

    const btScalar hitDistance = param * raylen;
    wheel.m_raycastInfo.m_suspensionLength = hitDistance - wheel.m_wheelsRadius;
    // Within the suspension's travel.
    const btScalar minSuspensionLength =
        wheel.getSuspensionRestLength() - wheel.m_maxSuspensionTravelCm * btScalar(0.01);
    const btScalar maxSuspensionLength =
        wheel.getSuspensionRestLength() + wheel.m_maxSuspensionTravelCm * btScalar(0.01);
    if (wheel.m_raycastInfo.m_suspensionLength < minSuspensionLength) {
        wheel.m_raycastInfo.m_suspensionLength = minSuspensionLength;
    }
    if (wheel.m_raycastInfo.m_suspensionLength > maxSuspensionLength) {
        wheel.m_raycastInfo.m_suspensionLength = maxSuspensionLength;
    }
    wheel.m_raycastInfo.m_contactPointWS = rayResults.m_hitPointInWorld;

    const btScalar denominator =
        wheel.m_raycastInfo.m_contactNormalWS.dot(wheel.m_raycastInfo.m_wheelDirectionWS);
    const btRigidBody* chassis = getRigidBody();
    const btVector3 relpos = wheel.m_raycastInfo.m_contactPointWS - chassis->getCenterOfMassPosition();
    const btVector3 chassisVelocityAtContactPoint = chassis->getVelocityInLocalPoint(relpos);
    const btScalar projVel = wheel.m_raycastInfo.m_contactNormalWS.dot(chassisVelocityAtContactPoint);
    if (denominator >= btScalar(-0.1)) {
        wheel.m_suspensionRelativeVelocity = btScalar(0.0);
        wheel.m_clippedInvContactDotSuspension = btScalar(1.0) / btScalar(0.1);
    } else {
        const btScalar inv = btScalar(-1.) / denominator;
        wheel.m_suspensionRelativeVelocity = projVel * inv;
        wheel.m_clippedInvContactDotSuspension = inv;
    }
}

void BusRaycastVehicle::tyres(btScalar timeStep) {
    // Bullet's updateFriction: the side impulse that keeps each wheel from sliding sideways, the
    // rolling, driving or braking impulse along it, both cut back together where they ask more than
    // the tyre's grip gives, then applied to the chassis (and the ground, which doesn't move).
    const int numWheel = getNumWheels();
    btRigidBody& chassis = *getRigidBody();
    // The ground the wheels stand on (Bullet's fixed body), when it is still ground (see stillGround).
    const btRigidBody* still = nullptr;
    for (int i = 0; i < numWheel && !still; i++) {
        if (const auto* ground = static_cast<const btRigidBody*>(m_wheelInfo[i].m_raycastInfo.m_groundObject);
            ground && stillGround(*ground)) {
            still = ground;
        }
    }
    int numWheelsOnGround = 0;
    for (int i = 0; i < numWheel; i++) {
        if (m_wheelInfo[i].m_raycastInfo.m_groundObject) {
            numWheelsOnGround++;
        }
        sideImpulse_[static_cast<std::size_t>(i)] = btScalar(0.);
        forwardImpulse_[static_cast<std::size_t>(i)] = btScalar(0.);
    }

    for (int i = 0; i < numWheel; i++) {
        const auto k = static_cast<std::size_t>(i);
        btWheelInfo& wheelInfo = m_wheelInfo[i];
        auto* groundObject = static_cast<btRigidBody*>(wheelInfo.m_raycastInfo.m_groundObject);
        if (groundObject) {
            const btMatrix3x3& wheelBasis0 = wheelInfo.m_worldTransform.getBasis();
            axle_[k] = -btVector3(wheelBasis0[0][getRightAxis()], wheelBasis0[1][getRightAxis()],
                                  wheelBasis0[2][getRightAxis()]);
            const btVector3& surfNormalWS = wheelInfo.m_raycastInfo.m_contactNormalWS;
            const btScalar proj = axle_[k].dot(surfNormalWS);
            axle_[k] -= surfNormalWS * proj;
            axle_[k] = axle_[k].normalize();

            forward_[k] = surfNormalWS.cross(axle_[k]);
            forward_[k].normalize();

            const btVector3& pos = wheelInfo.m_raycastInfo.m_contactPointWS;
            if (groundObject != still || !modest(pos) ||
                !sideImpulseOnStillGround(chassis, pos, axle_[k], sideImpulse_[k])) {
                resolveSingleBilateral(chassis, pos, *groundObject, pos, btScalar(0.), axle_[k],
                                       sideImpulse_[k], timeStep);
            }
            sideImpulse_[k] *= sideFrictionStiffness2;
        }
    }

    const btScalar sideFactor = btScalar(1.);
    const btScalar fwdFactor = 0.5;
    bool sliding = false;
    for (int wheel = 0; wheel < numWheel; wheel++) {
        const auto k = static_cast<std::size_t>(wheel);
        btWheelInfo& wheelInfo = m_wheelInfo[wheel];
        auto* groundObject = static_cast<btRigidBody*>(wheelInfo.m_raycastInfo.m_groundObject);
        btScalar rollingFriction = 0.f;
        if (groundObject) {
            if (wheelInfo.m_engineForce != 0.f) {
                rollingFriction = wheelInfo.m_engineForce * timeStep;
            } else {
                // Bullet's btWheelContactPoint and calcRollingFriction: the impulse that stops the
                // wheel's rolling relative to the ground, within the brake's.
                const btScalar defaultRollingFrictionImpulse = 0.f;
                const btScalar maxImpulse =
                    wheelInfo.m_brake ? wheelInfo.m_brake : defaultRollingFrictionImpulse;
                const btVector3& frictionPosWorld = wheelInfo.m_raycastInfo.m_contactPointWS;
                const btVector3& frictionDirectionWorld = forward_[k];
                // On still ground (and a contact point of modest numbers) the ground's share of the
                // denominator is +0 and its velocity at the point +0 (see stillGround).
                const bool onStill =
                    groundObject == still && modest(frictionPosWorld) && modest(frictionDirectionWorld);
                const btScalar denom0 =
                    chassis.computeImpulseDenominator(frictionPosWorld, frictionDirectionWorld);
                const btScalar denom1 =
                    onStill
                        ? btScalar(0)
                        : groundObject->computeImpulseDenominator(frictionPosWorld, frictionDirectionWorld);
                const btScalar relaxation = 1.f;
                const btScalar jacDiagABInv = relaxation / (denom0 + denom1);

                const btVector3 relPos1 = frictionPosWorld - chassis.getCenterOfMassPosition();
                const btVector3 vel1 = chassis.getVelocityInLocalPoint(relPos1);
                btVector3 vel = vel1;
                if (!onStill) {
                    const btVector3 relPos2 = frictionPosWorld - groundObject->getCenterOfMassPosition();
                    const btVector3 vel2 = groundObject->getVelocityInLocalPoint(relPos2);
                    vel = vel1 - vel2;
                }
                const btScalar vrel = frictionDirectionWorld.dot(vel);
                btScalar j1 = -vrel * jacDiagABInv / btScalar(numWheelsOnGround);
                btSetMin(j1, maxImpulse);
                btSetMax(j1, -maxImpulse);
                rollingFriction = j1;
            }
        }

        forwardImpulse_[k] = btScalar(0.);
        m_wheelInfo[wheel].m_skidInfo = btScalar(1.);
        if (groundObject) {
            m_wheelInfo[wheel].m_skidInfo = btScalar(1.);
            const btScalar maximp = wheelInfo.m_wheelsSuspensionForce * timeStep * wheelInfo.m_frictionSlip;
            const btScalar maximpSide = maximp;
            const btScalar maximpSquared = maximp * maximpSide;
            forwardImpulse_[k] = rollingFriction;
            const btScalar x = (forwardImpulse_[k]) * fwdFactor;
            const btScalar y = (sideImpulse_[k]) * sideFactor;
            const btScalar impulseSquared = (x * x + y * y);
            if (impulseSquared > maximpSquared) {
                sliding = true;
                const btScalar factor = maximp / btSqrt(impulseSquared);
                m_wheelInfo[wheel].m_skidInfo *= factor;
            }
        }
    }

    if (sliding) {
        for (int wheel = 0; wheel < numWheel; wheel++) {
            const auto k = static_cast<std::size_t>(wheel);
            if (sideImpulse_[k] != btScalar(0.)) {
                if (m_wheelInfo[wheel].m_skidInfo < btScalar(1.)) {
                    forwardImpulse_[k] *= m_wheelInfo[wheel].m_skidInfo;
                    sideImpulse_[k] *= m_wheelInfo[wheel].m_skidInfo;
                }
            }
        }
    }

    for (int wheel = 0; wheel < numWheel; wheel++) {
        const auto k = static_cast<std::size_t>(wheel);
        btWheelInfo& wheelInfo = m_wheelInfo[wheel];
        btVector3 rel_pos = wheelInfo.m_raycastInfo.m_contactPointWS - chassis.getCenterOfMassPosition();
        if (forwardImpulse_[k] != btScalar(0.)) {
            chassis.applyImpulse(forward_[k] * (forwardImpulse_[k]), rel_pos);
        }
        if (sideImpulse_[k] != btScalar(0.)) {
            auto* groundObject = static_cast<btRigidBody*>(m_wheelInfo[wheel].m_raycastInfo.m_groundObject);
            const btVector3 sideImp = axle_[k] * sideImpulse_[k];
            // Bullet's roll influence, about the chassis's own up (its ROLLING_INFLUENCE_FIX).
            const btVector3 vChassisWorldUp =
                chassis.getCenterOfMassTransform().getBasis().getColumn(getUpAxis());
            rel_pos -= vChassisWorldUp * (vChassisWorldUp.dot(rel_pos) * (1.f - wheelInfo.m_rollInfluence));
            chassis.applyImpulse(sideImp, rel_pos);
            // The friction's push back on the ground, which still ground doesn't feel.
            if (groundObject != still) {
                const btVector3 rel_pos2 =
                    wheelInfo.m_raycastInfo.m_contactPointWS - groundObject->getCenterOfMassPosition();
                groundObject->applyImpulse(-sideImp, rel_pos2);
            }
        }
    }
}

void BusRaycastVehicle::updateVehicle(btScalar step) {
    if (!keepPlaces || getNumWheels() > kMostWheels) {
        keptValid_.fill(false);
        btRaycastVehicle::updateVehicle(step);
        return;
    }
    // The wheels' places, as Bullet's updateVehicle begins.
    for (int i = 0; i < getNumWheels(); ++i) {
        if (keptValid_[static_cast<std::size_t>(i)]) {
            // Compared as bits (a struct's == on floats would take -0 for 0 and never match a NaN).
            const Inputs now = inputsOf(i);
            const Inputs& was = kept_[static_cast<std::size_t>(i)];
            Inputs withOldSteering = now;
            withOldSteering.steering = was.steering;
            const bool steered = std::memcmp(&now, &was, sizeof(Inputs)) != 0;
            if (steered && turns_[static_cast<std::size_t>(i)].valid &&
                std::memcmp(&withOldSteering, &was, sizeof(Inputs)) == 0) {
                // Only the steering moved: the wheel's hard point, direction and axle, its rolling turn
                // and its frame are what they were worked out as, from the same inputs; only the
                // steering turn and the products after it are worked out again.
                btWheelInfo& wheel = m_wheelInfo[i];
                wheel.m_raycastInfo.m_isInContact = false;
                const KeptTurns& turns = turns_[static_cast<std::size_t>(i)];
                steer(wheel, turns.rolling, turns.frame);
                kept_[static_cast<std::size_t>(i)] = now;
                checkAgainstBullet(i);
                continue;
            }
            if (!steered) {
                btWheelInfo& wheel = m_wheelInfo[i];
#ifndef NDEBUG
                // Debug builds check the kept place against a fresh one.
                const btTransform keptPlace = wheel.m_worldTransform;
                const btWheelInfo::RaycastInfo keptRay = wheel.m_raycastInfo;
                updateWheelTransform(i, false);
                assert(same(keptPlace, wheel.m_worldTransform) &&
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
    btRigidBody& ground = getFixedBody();
    for (int i = 0; i < getNumWheels(); ++i) {
        castWheelRay(m_wheelInfo[i], ground);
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
#ifndef NDEBUG
    // Debug builds check the tyres against Bullet's own: its impulses, from the same start.
    const btVector3 linearBefore = chassis->getLinearVelocity();
    const btVector3 angularBefore = chassis->getAngularVelocity();
    btRaycastVehicle::updateFriction(step);
    const btVector3 linearBullet = chassis->getLinearVelocity();
    const btVector3 angularBullet = chassis->getAngularVelocity();
    std::array<btScalar, kMostWheels> skidBullet{};
    for (int i = 0; i < getNumWheels(); ++i) {
        skidBullet[static_cast<std::size_t>(i)] = m_wheelInfo[i].m_skidInfo;
        m_wheelInfo[i].m_skidInfo = btScalar(1.);
    }
    chassis->setLinearVelocity(linearBefore);
    chassis->setAngularVelocity(angularBefore);
#endif
    tyres(step);
#ifndef NDEBUG
    bool skidsSame = true;
    for (int i = 0; i < getNumWheels(); ++i) {
        skidsSame =
            skidsSame && bitsOf(skidBullet[static_cast<std::size_t>(i)]) == bitsOf(m_wheelInfo[i].m_skidInfo);
    }
    assert(skidsSame && same(linearBullet, chassis->getLinearVelocity()) &&
           same(angularBullet, chassis->getAngularVelocity()) && "the tyres' impulses differ from Bullet's");
#endif
    for (int i = 0; i < getNumWheels(); ++i) {
        // The wheel rolls with the ground under it, or keeps turning, slowing, in the air.
        btWheelInfo& wheel = m_wheelInfo[i];
        const btVector3 relpos = wheel.m_raycastInfo.m_hardPointWS - chassis->getCenterOfMassPosition();
        const btVector3 vel = chassis->getVelocityInLocalPoint(relpos);
        if (wheel.m_raycastInfo.m_isInContact) {
            const btTransform& chassisTrans = chassis->getCenterOfMassTransform();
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
