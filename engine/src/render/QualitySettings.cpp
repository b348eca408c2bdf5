/*
 * Holds the named quality levels and the current one, keeping the current index within the list.
 */
#include "rl/render/QualitySettings.h"

#include "rl/Log.h"

namespace rl {

// Starts at the highest level: seven names give 6. This relies on names_ being declared before
// level_.
QualitySettings::QualitySettings()
    : names_{"Very Low", "Low", "Medium", "High", "Very High", "Ultra", "Max"},
      level_(static_cast<int>(names_.size()) - 1) {}

void QualitySettings::SetQualityLevel(int level, bool /*applyExpensiveChanges*/) {
    if (level < 0 || level >= levelCount()) {
        logWarning("there is no quality level " + std::to_string(level) + " (levels 0 to " +
                   std::to_string(levelCount() - 1) + "); kept at " + std::to_string(level_));
        return;
    }
    level_ = level;
}

void QualitySettings::setNames(std::vector<std::string> names) {
    if (names.empty()) {
        logWarning("a quality settings list needs at least one level; kept as it was");
        return;
    }
    names_ = std::move(names);
    // A shorter list pulls the level down to its last entry: level 6 with three new names becomes
    // 2.
    if (level_ >= levelCount()) {
        level_ = levelCount() - 1;
    }
}

} // namespace rl
