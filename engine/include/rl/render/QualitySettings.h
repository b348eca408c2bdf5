#pragma once

#include <string>
#include <vector>

namespace rl {

// The graphics quality levels, lowest first, and the one in use. The game picks a level from the
// device's memory; the renderer reads it.
class QualitySettings {
public:
    QualitySettings();

    int GetQualityLevel() const { return level_; }
    // A level outside 0..count-1 is refused with a warning and the level stays.
    void SetQualityLevel(int level, bool applyExpensiveChanges = true);
    const std::vector<std::string>& names() const { return names_; }
    // Replaces the levels (an empty list is refused); the level in use is kept within them.
    void setNames(std::vector<std::string> names);
    int levelCount() const { return static_cast<int>(names_.size()); }
    const std::string& levelName() const { return names_[static_cast<std::size_t>(level_)]; }

private:
    std::vector<std::string> names_;
    int level_;
};

} // namespace rl
