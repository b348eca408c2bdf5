#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace backends::ui {

// A square grey-level picture of one of the game's icons (play, pause, lock, coin, star, ...), drawn
// from shapes at the size asked, so it is sharp at every window size. Rows from the top; 0 is clear,
// 255 full ink. An unknown name draws a dot.
struct IconBitmap {
    int size = 0;
    std::vector<std::uint8_t> alpha;
};
IconBitmap drawIcon(std::string_view name, int size);

// Whether the game has a drawing for that icon name.
bool knownIcon(std::string_view name);

} // namespace backends::ui
