/*
 * Swaps the two objects' visibility: check_internet puts the loader in place of the buttons, and
 * OnDisable undoes it, so a reopened panel starts with its buttons.
 */
#include "ads/Connectivity.h"

#include "rl/GameObject.h"

namespace game {

void Connectivity::check_internet() {
    rl::setActive(loader, true);
    rl::setActive(buttons, false);
}

void Connectivity::OnDisable() {
    rl::setActive(loader, false);
    rl::setActive(buttons, true);
}

void Connectivity::describe(rl::ClassBuilder<Connectivity>& c) {
    c.field("buttons", &Connectivity::buttons)
        .field("loader", &Connectivity::loader)
        .op("check_internet", &Connectivity::check_internet);
}

} // namespace game
