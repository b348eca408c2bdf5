/*
 * Maps key codes to names and back through one table. A name's position in the table is the
 * numeric value of its KeyCode, so the two must stay in the same order.
 */
#include "rl/input/KeyCode.h"

#include <array>

namespace rl {

namespace {

// Indexed by KeyCode value: "Space" is 0, "A" is 15 and "Alpha0" is 41. Inserting a name shifts
// every later one.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "Space",      "Return",      "Escape",
    "Backspace",  "Tab",         "LeftShift",
    "RightShift", "LeftControl", "RightControl",
    "LeftAlt",    "RightAlt",    "UpArrow",
    "DownArrow",  "LeftArrow",   "RightArrow",
    "A",          "B",           "C",
    "D",          "E",           "F",
    "G",          "H",           "I",
    "J",          "K",           "L",
    "M",          "N",           "O",
    "P",          "Q",           "R",
    "S",          "T",           "U",
    "V",          "W",           "X",
    "Y",          "Z",           "Alpha0",
    "Alpha1",     "Alpha2",      "Alpha3",
    "Alpha4",     "Alpha5",      "Alpha6",
    "Alpha7",     "Alpha8",      "Alpha9",
};

} // namespace

// Values past the table give "None", which keyCodeFromName does not accept back.
std::string_view toString(KeyCode key) {
    const auto i = static_cast<std::size_t>(key);
    return i < kNames.size() ? kNames[i] : std::string_view("None");
}

// Exact, case-sensitive linear search; an unknown name gives nullopt.
std::optional<KeyCode> keyCodeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) {
            return static_cast<KeyCode>(i);
        }
    }
    return std::nullopt;
}

} // namespace rl
