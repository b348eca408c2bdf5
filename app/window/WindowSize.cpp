/*
 * Splits text such as 1280x720 at its first x or X and accepts only digits on both sides.
 */
#include "window/WindowSize.h"

#include <cstdlib>

namespace app {

bool parseWindowSize(const std::string& text, int& width, int& height) {
    const auto x = text.find_first_of("xX");
    // Eleven characters just fit 16384x16384 and keep both numbers far below what atoi can
    // overflow on.
    if (x == std::string::npos || x == 0 || x + 1 >= text.size() || text.size() > 11) {
        return false;
    }
    const std::string w = text.substr(0, x);
    const std::string h = text.substr(x + 1);
    if (w.find_first_not_of("0123456789") != std::string::npos ||
        h.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    width = std::atoi(w.c_str());
    height = std::atoi(h.c_str());
    // An out-of-range size has already overwritten both outputs when false comes back.
    return width >= 64 && height >= 64 && width <= 16384 && height <= 16384;
}

} // namespace app
