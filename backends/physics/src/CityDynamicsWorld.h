#pragma once

#include <btBulletDynamicsCommon.h>

namespace backends {

// Bullet's dynamics world, less one piece of work whose result nothing uses.
//
// Before each step Bullet looks for contacts a fast body would tunnel past (its predictive contacts):
// for every moving body it works out where the body will be at the end of the step, and only when the
// body asks for continuous collision (a swept-sphere radius and a motion threshold, which no body of
// ours sets) does it use that place, to sweep the body along its path. Here the place is worked out,
// by Bullet's own function, only for a body that asks; any other body is left as Bullet leaves it (its
// hit fraction reset to 1). Working out the place changes nothing, so the step is the same to the bit.
class CityDynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // On: every step is Bullet's own, for comparing.
    bool bulletsOwn = false;

protected:
    void createPredictiveContacts(btScalar timeStep) override;
};

} // namespace backends
