/*
 * Registers the navigation components with the reflection system under the names by which they can
 * be looked up.
 */
#include "rl/nav/NavigationClasses.h"

#include "rl/Reflection.h"
#include "rl/nav/NavMeshAgent.h"
#include "rl/nav/NavMeshObstacle.h"
#include "rl/nav/NavMeshSource.h"

namespace rl {

void registerNavigationClasses() {
    registerClass<NavMeshAgent>("NavMeshAgent");
    registerClass<NavMeshSource>("NavMeshSource");
    registerClass<NavMeshObstacle>("NavMeshObstacle");
}

} // namespace rl
