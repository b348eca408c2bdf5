// CityBroadphase::setAabb below follows Bullet's btDbvtBroadphase::setAabb (Bullet 3.24), altered to
// keep the bus's nearby statics in step. Bullet's notice:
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
#include "CityBroadphase.h"

#include "NearbyStatics.h"
#include "PhysicsImpl.h"

#include <algorithm>

namespace backends {

namespace {
// btDbvtBroadphase's own list helpers and pair maker, which its setAabb uses (they are not in its
// header): a proxy's place in its stage's list, and a pair for two leaves.
void listAppend(btDbvtProxy* item, btDbvtProxy*& list) {
    item->links[0] = nullptr;
    item->links[1] = list;
    if (list) {
        list->links[0] = item;
    }
    list = item;
}

void listRemove(btDbvtProxy* item, btDbvtProxy*& list) {
    if (item->links[0]) {
        item->links[0]->links[1] = item->links[1];
    } else {
        list = item->links[1];
    }
    if (item->links[1]) {
        item->links[1]->links[0] = item->links[0];
    }
}

struct PairMaker final : btDbvt::ICollide {
    explicit PairMaker(btDbvtBroadphase& b) : broadphase(b) {}
    void Process(const btDbvtNode* na, const btDbvtNode* nb) override {
        if (na != nb) {
            auto* pa = static_cast<btDbvtProxy*>(na->data);
            auto* pb = static_cast<btDbvtProxy*>(nb->data);
            broadphase.m_paircache->addOverlappingPair(pa, pb);
            ++broadphase.m_newpairs;
        }
    }
    btDbvtBroadphase& broadphase;
};
} // namespace

void CityBroadphase::watch(const btCollisionObject& object, NearbyStatics& nearby) {
    unwatch(object);
    watched_.push_back({&object, &nearby});
}

void CityBroadphase::unwatch(const btCollisionObject& object) {
    std::erase_if(watched_, [&](const Watch& w) { return w.object == &object; });
}

void CityBroadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin, const btVector3& aabbMax,
                             btDispatcher* dispatcher) {
    auto* proxy = static_cast<btDbvtProxy*>(absproxy);
    const auto found = std::find_if(watched_.begin(), watched_.end(), [&](const Watch& w) {
        return w.object == static_cast<const btCollisionObject*>(proxy->m_clientObject);
    });
    // Bullet's own way for all but a watched body among the moving ones, updated at once.
    if (!physics_ || physics_->throughWholeBroadphase || found == watched_.end() ||
        proxy->stage == STAGECOUNT || m_deferedcollide) {
        btDbvtBroadphase::setAabb(absproxy, aabbMin, aabbMax, dispatcher);
        return;
    }
    const btCollisionObject& object = *found->object;
    NearbyStatics& nearby = *found->nearby;

    // From here on, btDbvtBroadphase::setAabb for a proxy in the moving bodies' tree.
    ATTRIBUTE_ALIGNED16(btDbvtVolume) aabb = btDbvtVolume::FromMM(aabbMin, aabbMax);
    bool docollide = false;
    ++m_updates_call;
    if (Intersect(proxy->leaf->volume, aabb)) { // moving
        const btVector3 delta = aabbMin - proxy->m_aabbMin;
        btVector3 velocity(((proxy->m_aabbMax - proxy->m_aabbMin) / 2) * m_prediction);
        if (delta[0] < 0) {
            velocity[0] = -velocity[0];
        }
        if (delta[1] < 0) {
            velocity[1] = -velocity[1];
        }
        if (delta[2] < 0) {
            velocity[2] = -velocity[2];
        }
        if (m_sets[0].update(proxy->leaf, aabb, velocity, gDbvtMargin)) {
            ++m_updates_done;
            docollide = true;
        }
    } else { // teleported
        m_sets[0].update(proxy->leaf, aabb);
        ++m_updates_done;
        docollide = true;
    }
    listRemove(proxy, m_stageRoots[proxy->stage]);
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    proxy->stage = m_stageCurrent;
    listAppend(proxy, m_stageRoots[m_stageCurrent]);
    if (docollide) {
        m_needcleanup = true;
        PairMaker pairs(*this);
        // Bullet walks the resting tree against the leaf here; the nearby statics give the same
        // leaves in the same order.
        nearby.restingOverlaps(*physics_, object, proxy->leaf->volume, overlaps_);
        for (const btDbvtProxy* resting : overlaps_) {
            pairs.Process(resting->leaf, proxy->leaf);
        }
        m_sets[0].collideTTpersistentStack(m_sets[0].m_root, proxy->leaf, pairs);
    }
}

} // namespace backends
