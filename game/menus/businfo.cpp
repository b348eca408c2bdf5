/*
 * Exposes a bus record's name and stats to scene data.
 */
#include "menus/businfo.h"

namespace game {

void businfo::describe(rl::ClassBuilder<businfo>& c) {
    c.field("bus_names", &businfo::bus_names).field("values", &businfo::values);
}

} // namespace game
