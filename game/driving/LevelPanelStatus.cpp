#include "driving/LevelPanelStatus.h"

namespace game {

bool careerLevelIsTrial() {
    return false;
}

bool freeLevelIsTrial() {
    return false;
}

} // namespace game
