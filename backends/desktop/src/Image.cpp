/*
 * Reads colours back from a picture of four bytes per pixel, stored row after row, and saves it as
 * a PNG. mean() goes through pixel(), and both answer with transparent black when nothing of the
 * picture is covered.
 */
#include "backends/desktop/Image.h"

#include <algorithm>
#include <stb_image_write.h>
#include <system_error>

namespace backends {

rl::Color Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return rl::Color{0, 0, 0, 0};
    }
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {static_cast<float>(rgba[i]) / 255.0f, static_cast<float>(rgba[i + 1]) / 255.0f,
            static_cast<float>(rgba[i + 2]) / 255.0f, static_cast<float>(rgba[i + 3]) / 255.0f};
}

rl::Color Image::mean(int x, int y, int w, int h) const {
    // The rectangle is cut to the picture, so only the pixels inside count: x = -2 with w = 5
    // averages columns 0 to 2.
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const int x1 = std::min(x + w, width);
    const int y1 = std::min(y + h, height);
    if (x0 >= x1 || y0 >= y1) {
        return rl::Color{0, 0, 0, 0};
    }
    double r = 0, g = 0, b = 0;
    for (int yy = y0; yy < y1; ++yy) {
        for (int xx = x0; xx < x1; ++xx) {
            const rl::Color c = pixel(xx, yy);
            r += static_cast<double>(c.r);
            g += static_cast<double>(c.g);
            b += static_cast<double>(c.b);
        }
    }
    const double n = static_cast<double>(x1 - x0) * static_cast<double>(y1 - y0);
    // Alpha is not averaged but set to 1, which tells a real result from the empty one above.
    return {static_cast<float>(r / n), static_cast<float>(g / n), static_cast<float>(b / n), 1};
}

bool Image::savePng(const std::filesystem::path& file, std::string& error) const {
    if (empty()) {
        error = "there is no picture to save";
        return false;
    }
    std::error_code ec;
    if (file.has_parent_path()) {
        // A failure here doesn't throw; it shows when the write below fails.
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    if (!stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "can't write " + file.string();
        return false;
    }
    return true;
}

} // namespace backends
