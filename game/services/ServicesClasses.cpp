#include "services/ServicesClasses.h"

#include "rl/Reflection.h"
#include "services/AnalyticsInit.h"
#include "services/PreemptANRs.h"
#include "services/ServicesInitialize.h"
#include "services/Tester.h"

namespace game {

void registerServicesClasses() {
    rl::registerClass<ServicesInitialize>("ServicesInitialize");
    rl::registerClass<AnalyticsInit>("AnalyticsInit");
    rl::registerClass<PreemptANRs>("PreemptANRs");
    rl::registerClass<Tester>("Tester");
}

} // namespace game
