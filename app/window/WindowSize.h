#pragma once

#include <string>

namespace app {

// "WxH" as a window size (each side from 64 to 16384); false when the text isn't one.
bool parseWindowSize(const std::string& text, int& width, int& height);

} // namespace app
