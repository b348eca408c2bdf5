#pragma once

#include "game/platform/SettingsStore.h"

#include <cstdint>

namespace game {

// The keys of the player's saved progress and settings, by their stored names.
namespace keys {
inline constexpr const char* once = "once";   // main-menu first-run marker
inline constexpr const char* Once = "Once";   // splash first-start marker (a different key)
inline constexpr const char* scend = "scend"; // written before the first scene loads the menu
inline constexpr const char* quality = "quality";
inline constexpr const char* control = "control"; // 0 not chosen (wheel), 1 tilt, 2 wheel, 3 arrows
inline constexpr const char* sound = "sound";     // float: master volume
inline constexpr const char* cash = "cash";
inline constexpr const char* currentPlayer = "currentPlayer";
inline constexpr const char* levels = "levels";               // career: highest open level
inline constexpr const char* levels_career = "levels_career"; // career: levels shown as played
inline constexpr const char* levels2 = "levels2";             // free mode: highest open level
inline constexpr const char* levels_free = "levels_free";     // free mode: levels shown as played
inline constexpr const char* time = "time";
inline constexpr const char* review = "review";
inline constexpr const char* removeads = "removeads";
// "car1" to "car4": bus k is owned.
const char* car(int k);
} // namespace keys

inline constexpr int kLevelsPerTrack = 20;
inline constexpr int kCompletionCash = 2000;
inline constexpr int kBusPrices[5] = {0, 2000, 3000, 4000, 5000};

// Notes the first load of the menu from the first scene: "scend" is written as 1 when it is missing;
// a value of any kind already there stays.
void noteFirstMenuLoad(SettingsStore& store);

// Click sounds play only when "sound" read as an int is 0. "sound" is only ever written as a float, so
// in practice they always play, at the master volume.
bool clickSoundAllowed(SettingsStore& store);

// The ad-free flag: callers skip their banner calls when it is set.
bool adFree(SettingsStore& store);

// Adds to "cash" without ever wrapping past the largest 32-bit value (a wrap would turn a fortune
// into a debt); the result is never negative.
void addCash(SettingsStore& store, std::int64_t amount);

// A completed career level: the counters move on only when it was the highest open level, below 20,
// and not a trial. Cash is paid by the caller in every case.
void advanceCareerProgress(SettingsStore& store, int levelNum, bool trial);
// The same for the free-mode track, which has no trials.
void advanceFreeProgress(SettingsStore& store, int levelNum2);
// An unlock by rewarded video: both counters of the track move on, with no bound test.
void unlockNextCareerLevel(SettingsStore& store);
void unlockNextFreeLevel(SettingsStore& store);

// Buys bus k (1..4) when there is cash for it; false, with nothing written, when there isn't.
bool buyBus(SettingsStore& store, int k);
// Bus 0 is owned from the start.
bool ownsBus(SettingsStore& store, int k);

} // namespace game
