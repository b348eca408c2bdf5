#pragma once

#include "rl/Math.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace backends {

// A picture of the window: 8-bit RGBA, rows from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
    // The colour of one pixel (0..1 per channel); black outside the picture.
    rl::Color pixel(int x, int y) const;
    // The mean colour of a rectangle, clipped to the picture; nullopt-like black with alpha 0 when
    // nothing of it is inside.
    rl::Color mean(int x, int y, int w, int h) const;
    // Writes a PNG; false with `error` when the file can't be written.
    bool savePng(const std::filesystem::path& file, std::string& error) const;
};

} // namespace backends
