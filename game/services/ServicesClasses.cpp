/*
 * Makes the service components known to the reflection registry by name, and RManager's current
 * instance reachable by name as well.
 */
#include "services/ServicesClasses.h"

#include "rl/Reflection.h"
#include "rl/StaticFields.h"
#include "services/AnalyticsInit.h"
#include "services/Notify.h"
#include "services/PreemptANRs.h"
#include "services/RManager.h"
#include "services/ServicesInitialize.h"
#include "services/ShareIT.h"
#include "services/Tester.h"

namespace game {

void registerServicesClasses() {
    rl::registerClass<ServicesInitialize>("ServicesInitialize");
    rl::registerClass<AnalyticsInit>("AnalyticsInit");
    rl::registerClass<PreemptANRs>("PreemptANRs");
    rl::registerClass<Tester>("Tester");
    rl::registerClass<RManager>("RManager");
    rl::registerClass<ShareIT>("ShareIT");
    rl::registerClass<Notify>("Notify");
    // Registers the address of the static reference, not its present value, so the entry stays
    // valid when a later RManager takes over.
    rl::InstanceRegistry::instance().add("RManager", &RManager::instance);
}

} // namespace game
