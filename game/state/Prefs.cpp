/*
 * Looks up the settings store a world provides as a service and otherwise hands out one in-memory
 * store, shared process-wide, with a single warning.
 */
#include "game/platform/Prefs.h"

#include "game/platform/MemorySettingsStore.h"
#include "rl/Log.h"

namespace game {

SettingsStore& prefs(const rl::World& world) {
    if (SettingsStore* store = world.service<SettingsStore>()) {
        return *store;
    }
    static MemorySettingsStore fallback;
    static bool told = false;
    if (!told) {
        told = true;
        rl::logWarning("no save store is set up: progress lives in memory for this session");
    }
    return fallback;
}

} // namespace game
