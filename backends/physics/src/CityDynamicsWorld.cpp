// CityDynamicsWorld::createPredictiveContacts below follows Bullet's
// btDiscreteDynamicsWorld::createPredictiveContacts and createPredictiveContactsInternal (Bullet 3.24),
// altered to leave out the work for bodies without continuous collision. Bullet's notice:
//
// Bullet Continuous Collision Detection and Physics Library
// Copyright (c) 2003-2009 Erwin Coumans  http://bulletphysics.org
//
// This software is provided 'as-is', without any express or implied warranty.
// In no event will the authors be held liable for any damages arising from the use of this software.
// Permission is granted to anyone to use this software for any purpose,
// including commercial applications, and to alter it and redistribute it freely,
// subject to the following restrictions:
//
// 1. The origin of this software must not be misrepresented; you must not claim that you wrote the
//    original software. If you use this software in a product, an acknowledgment in the product
//    documentation would be appreciated but is not required.
// 2. Altered source versions must be plainly marked as such, and must not be misrepresented as being
//    the original software.
// 3. This notice may not be removed or altered from any source distribution.
//
#include "CityDynamicsWorld.h"

namespace backends {

void CityDynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    if (bulletsOwn) {
        btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
        return;
    }
    releasePredictiveContacts();
    // Bullet's loop, body by body in its order: a body with continuous collision goes through
    // Bullet's own; for any other, all Bullet does that lasts is to reset its hit fraction (it works
    // out the body's place at the end of the step, and its motion, only to test them against the
    // body's threshold of 0).
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (getDispatchInfo().m_useContinuous && body->getCcdSquareMotionThreshold() != btScalar(0)) {
            createPredictiveContactsInternal(&m_nonStaticRigidBodies[i], 1, timeStep);
        } else {
            body->setHitFraction(1.f);
        }
    }
}

} // namespace backends
