#pragma once

#include <string>

namespace game {

// A float as the game writes it into its log lines: the shortest text that reads back as the same
// float, with no trailing zeros ("3", "0.4", "2.5").
std::string floatText(float value);

} // namespace game
