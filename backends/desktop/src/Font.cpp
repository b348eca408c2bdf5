/*
 * Loads a TrueType file through stb_truetype, measures text and draws it into a bitmap of 8-bit
 * coverage. load() fills an Impl and hands it to the new Font; the measuring and drawing methods
 * then only read it, scaling from font units to the requested pixel height on each call. measure()
 * and render() split text with the same codepoints() and add up the same advances and kerning, so
 * the width set aside matches the path of the pen.
 */
#include "backends/desktop/Font.h"

#include <cmath>
#include <fstream>
#include <stb_truetype.h>

namespace backends {

struct Font::Impl {
    // `info` points into these bytes instead of copying them, so they must stay in place and
    // unchanged while the font is in use. Moving the unique_ptr that owns the Impl doesn't disturb
    // them.
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
};

std::unique_ptr<Font> Font::load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "can't read the font " + file.string();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0 && size < (64 << 20)) {
        impl->bytes.resize(static_cast<std::size_t>(size));
        in.read(reinterpret_cast<char*>(impl->bytes.data()), size);
        if (!in) {
            impl->bytes.clear();
        }
    }
    const int offset = stbtt_GetFontOffsetForIndex(impl->bytes.data(), 0);
    if (impl->bytes.empty() || offset < 0 || !stbtt_InitFont(&impl->info, impl->bytes.data(), offset)) {
        error = file.string() + " is not a TrueType font";
        return nullptr;
    }
    stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
    std::unique_ptr<Font> font(new Font());
    font->impl_ = std::move(impl);
    return font;
}

std::filesystem::path Font::defaultFile(bool bold) {
#ifdef ROUTELINE_FONT_DIR
    const std::filesystem::path dir = ROUTELINE_FONT_DIR;
#else
    const std::filesystem::path dir = "/usr/share/fonts/truetype/dejavu";
#endif
    return dir / (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
}

Font::~Font() = default;

float Font::ascent(float pixelHeight) const {
    return static_cast<float>(impl_->ascent) * stbtt_ScaleForPixelHeight(&impl_->info, pixelHeight);
}

float Font::descent(float pixelHeight) const {
    // Fonts normally store the descent as a negative number; the sign is turned to give a depth
    // that render() can add.
    return -static_cast<float>(impl_->descent) * stbtt_ScaleForPixelHeight(&impl_->info, pixelHeight);
}

Font::Glyph Font::glyph(int codepoint, float pixelHeight) const {
    const float s = stbtt_ScaleForPixelHeight(&impl_->info, pixelHeight);
    Glyph g;
    g.codepoint = codepoint;
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&impl_->info, codepoint, &advance, &lsb);
    g.advance = static_cast<float>(advance) * s;
    // The box is in whole pixels from the pen on the baseline, y pointing down, so parts above the
    // baseline have negative y. A space has an empty box but still an advance.
    stbtt_GetCodepointBitmapBox(&impl_->info, codepoint, s, s, &g.x0, &g.y0, &g.x1, &g.y1);
    return g;
}

float Font::kerning(int a, int b, float pixelHeight) const {
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&impl_->info, a, b)) *
           stbtt_ScaleForPixelHeight(&impl_->info, pixelHeight);
}

float Font::measure(std::string_view text, float pixelHeight) const {
    const auto cps = codepoints(text);
    float w = 0;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        w += glyph(cps[i], pixelHeight).advance;
        if (i + 1 < cps.size()) {
            w += kerning(cps[i], cps[i + 1], pixelHeight);
        }
    }
    return w;
}

Font::Bitmap Font::render(std::string_view text, float pixelHeight, int pad) const {
    const float s = stbtt_ScaleForPixelHeight(&impl_->info, pixelHeight);
    const auto cps = codepoints(text);
    Bitmap bm;
    // Rounded up so that the tallest letters fit: with a pad of 2, an ascent of 14.3 and a descent
    // of 3.2, the baseline is 17 and the height 17 + 4 + 2 = 23.
    const int baseline = pad + static_cast<int>(std::ceil(ascent(pixelHeight)));
    bm.width = std::max(1, static_cast<int>(std::ceil(measure(text, pixelHeight))) + 2 * pad);
    bm.height = baseline + static_cast<int>(std::ceil(descent(pixelHeight))) + pad;
    bm.alpha.assign(static_cast<std::size_t>(bm.width) * static_cast<std::size_t>(bm.height), 0);
    float x = static_cast<float>(pad);
    for (std::size_t i = 0; i < cps.size(); ++i) {
        const Glyph g = glyph(cps[i], pixelHeight);
        const int gw = g.x1 - g.x0;
        const int gh = g.y1 - g.y0;
        // The pen stays fractional and is rounded only to place a glyph, so rounding errors don't
        // add up along the text.
        const int ox = static_cast<int>(std::lround(x)) + g.x0;
        const int oy = baseline + g.y0;
        // A glyph whose box would stick out of the bitmap is left out whole, since stb_truetype
        // isn't told the bitmap's height and would write past it. The pen still moves on, so later
        // letters keep their places.
        if (gw > 0 && gh > 0 && ox >= 0 && oy >= 0 && ox + gw <= bm.width && oy + gh <= bm.height) {
            unsigned char* out = bm.alpha.data() +
                                 static_cast<std::size_t>(oy) * static_cast<std::size_t>(bm.width) +
                                 static_cast<std::size_t>(ox);
            stbtt_MakeCodepointBitmap(&impl_->info, out, gw, gh, bm.width, s, s, cps[i]);
        }
        x += g.advance;
        if (i + 1 < cps.size()) {
            x += kerning(cps[i], cps[i + 1], pixelHeight);
        }
    }
    return bm;
}

// Decodes UTF-8 and doesn't fail on bad input: a wrong lead byte, a sequence cut off by the end or
// a missing continuation byte gives '?', and decoding resumes one byte further on, so valid text
// after the damage survives.
std::vector<int> Font::codepoints(std::string_view text) {
    std::vector<int> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        int n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + static_cast<std::size_t>(n) > text.size()) {
            out.push_back('?');
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits and each continuation byte adds six more: C3
        // A9 gives 3, then 3 * 64 + 41 = 233, which is é.
        int cp = n == 1 ? c : (c & (0x7F >> n));
        bool bad = false;
        for (int k = 1; k < n; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(bad ? '?' : cp);
        i += bad ? 1 : static_cast<std::size_t>(n);
    }
    return out;
}

} // namespace backends
