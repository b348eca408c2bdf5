/*
 * Gives components one way to reach a World's Navigation.
 */
#include "rl/nav/Navigation.h"

#include "rl/World.h"

namespace rl {

Navigation* Navigation::of(const World& world) {
    return world.navigation();
}

} // namespace rl
