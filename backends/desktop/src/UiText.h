#pragma once

#include "rl/Math.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace backends {
class Font;
}

namespace backends::ui {

// A run of text of one colour and size, from a label's rich-text markup: <color=name or #rrggbb>,
// <size=N>, <b> and <i> (drawn plain); other tags in angle brackets are text.
struct TextRun {
    std::string text;
    rl::Color color;
    float size = 0; // pixels
};
std::vector<TextRun> parseMarkup(std::string_view text, rl::Color color, float size);

// A block of text laid out in a box: words wrapped to the width, lines placed by the alignment
// (0 left/top, 1 centre/middle, 2 right/bottom), shrunk (down to 60 %) when it would not fit. RGBA,
// rows from the top, the size of the box.
struct TextBlock {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};
TextBlock layoutText(const Font& font, const std::vector<TextRun>& runs, int width, int height, int alignX,
                     int alignY);

} // namespace backends::ui
