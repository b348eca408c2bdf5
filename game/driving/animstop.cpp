/*
 * Passes the endAnimation event on to the live level's skipAnimation; with no live level nothing
 * happens.
 */
#include "driving/animstop.h"

#include "driving/Gameplay.h"

namespace game {

void animstop::describe(rl::ClassBuilder<animstop>& c) {
    c.op("endAnimation", &animstop::endAnimation);
}

void animstop::endAnimation() {
    if (Gameplay* level = Gameplay::instance.get()) {
        level->skipAnimation();
    }
}

} // namespace game
