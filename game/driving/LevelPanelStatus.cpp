#include "driving/LevelPanelStatus.h"

#include "menus/LevelsPanel.h"
#include "menus/LevelsPanel1.h"

namespace game {

// The panels are read through their last instance: the menu scene, and with it the live panels, is
// gone by the time a level ends.
bool careerLevelIsTrial() {
    const LevelsPanel* panel = LevelsPanel::instance.last();
    return panel && panel->_status == LevelsPanel::level_selector::ride;
}

bool freeLevelIsTrial() {
    const LevelsPanel1* panel = LevelsPanel1::instance.last();
    return panel && panel->_status == LevelsPanel1::level_selector::ride;
}

} // namespace game
