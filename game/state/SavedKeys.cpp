/*
 * Rules for saved progress, cash and bus ownership, kept as integers under the names in keys.
 * Nothing is cached: state lives in the store passed in and is read afresh on each call.
 */
#include "state/SavedKeys.h"

#include <algorithm>
#include <limits>

namespace game {

// Slot 0 only pads the table so that k indexes it directly; the range test keeps other numbers
// from reading outside it.
const char* keys::car(int k) {
    static const char* names[] = {"", "car1", "car2", "car3", "car4"};
    return k >= 1 && k <= 4 ? names[k] : "";
}

void noteFirstMenuLoad(SettingsStore& store) {
    if (!store.HasKey(keys::scend)) {
        store.SetInt(keys::scend, 1);
    }
}

bool clickSoundAllowed(SettingsStore& store) {
    return store.GetInt(keys::sound) == 0;
}

bool adFree(SettingsStore& store) {
    return store.GetInt(keys::removeads) != 0;
}

void addCash(SettingsStore& store, std::int64_t amount) {
    // The sum is made in 64 bits before the clamp: 2147483647 + 500 stays at 2147483647, and 300 -
    // 500 gives 0.
    const std::int64_t now = store.GetInt(keys::cash);
    const std::int64_t next =
        std::clamp<std::int64_t>(now + amount, 0, std::numeric_limits<std::int32_t>::max());
    store.SetInt(keys::cash, static_cast<std::int32_t>(next));
}

namespace {
// With the open level at 7, finishing 7 opens 8 and adds one played level, while replaying 3
// changes neither. At 20 the track stops.
void advance(SettingsStore& store, const char* open, const char* played, int level) {
    const int highest = store.GetInt(open);
    if (highest < kLevelsPerTrack && level == highest) {
        store.SetInt(open, highest + 1);
        store.SetInt(played, store.GetInt(played) + 1);
    }
}
} // namespace

void advanceCareerProgress(SettingsStore& store, int levelNum, bool trial) {
    if (!trial) {
        advance(store, keys::levels, keys::levels_career, levelNum);
    }
}

void advanceFreeProgress(SettingsStore& store, int levelNum2) {
    advance(store, keys::levels2, keys::levels_free, levelNum2);
}

void unlockNextCareerLevel(SettingsStore& store) {
    store.SetInt(keys::levels, store.GetInt(keys::levels) + 1);
    store.SetInt(keys::levels_career, store.GetInt(keys::levels_career) + 1);
}

void unlockNextFreeLevel(SettingsStore& store) {
    store.SetInt(keys::levels2, store.GetInt(keys::levels2) + 1);
    store.SetInt(keys::levels_free, store.GetInt(keys::levels_free) + 1);
}

bool buyBus(SettingsStore& store, int k) {
    if (k < 1 || k > 4) {
        return false;
    }
    const int price = kBusPrices[k];
    const int cash = store.GetInt(keys::cash);
    if (cash < price) {
        return false;
    }
    store.SetInt(keys::car(k), 1);
    // Never negative, because of the price test above.
    store.SetInt(keys::cash, cash - price);
    store.SetInt(keys::currentPlayer, k);
    return true;
}

bool ownsBus(SettingsStore& store, int k) {
    return k == 0 || (k >= 1 && k <= 4 && store.GetInt(keys::car(k)) == 1);
}

} // namespace game
