#pragma once

#include "menus/MenuManager.h"

namespace game {

// The three ways to drive: the career track (level MenuManager::LevelNum), the free-mode track (level
// MenuManager::LevelNum2) and free drive, which has no level.
enum class DrivingMode { career, freeMode, freeDrive };

// The mode the play selection puts in force. The menu sets at most one track flag; should both be
// set, the career track wins.
inline DrivingMode drivingMode() {
    if (MenuManager::CareerMode) {
        return DrivingMode::career;
    }
    if (MenuManager::FreeMode) {
        return DrivingMode::freeMode;
    }
    return DrivingMode::freeDrive;
}

} // namespace game
