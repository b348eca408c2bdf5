#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace backends {

// A TrueType font read from a file, that lays out and rasterises lines of UTF-8 text. The renderer
// prints labels with it; a UI pass can use it for menus and the HUD.
class Font {
public:
    // A grey-level picture of some text, rows from the top (0 transparent, 255 full ink).
    struct Bitmap {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> alpha;
    };
    struct Glyph {
        int codepoint = 0;
        float advance = 0;                  // pixels to the next glyph's origin
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // the ink's box from the origin on the baseline, y down
    };

    // Null (with `error`) when the file can't be read or is not a font.
    static std::unique_ptr<Font> load(const std::filesystem::path& file, std::string& error);
    // The game's font: DejaVu Sans (bold or regular) from the system's font folder.
    static std::filesystem::path defaultFile(bool bold = true);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Distance from the baseline up to the tallest glyph and down to the lowest, at a pixel height.
    float ascent(float pixelHeight) const;
    float descent(float pixelHeight) const;
    float measure(std::string_view text, float pixelHeight) const;
    Glyph glyph(int codepoint, float pixelHeight) const;
    float kerning(int a, int b, float pixelHeight) const;
    // One line of text, with a margin of `pad` pixels all round.
    Bitmap render(std::string_view text, float pixelHeight, int pad = 2) const;

    // The code points of UTF-8 text (bad bytes read as '?').
    static std::vector<int> codepoints(std::string_view text);

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace backends
