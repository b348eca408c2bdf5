/*
 * Formats a float with std::to_chars, whose output does not depend on the locale.
 */
#include "state/FloatText.h"

#include <array>
#include <charconv>

namespace game {

std::string floatText(float value) {
    std::array<char, 64> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (ec != std::errc()) {
        return "NaN";
    }
    // to_chars writes no terminating null, so the end pointer sets the length.
    return std::string(buffer.data(), end);
}

} // namespace game
