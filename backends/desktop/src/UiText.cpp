/*
 * Turns a string with simple markup into an RGBA bitmap. parseMarkup splits the string into runs
 * of one colour and size; layoutText cuts the runs into words, wraps them into lines, shrinks the
 * text when it doesn't fit, and blends each rendered word into the bitmap. The runs keep the order
 * of the text, and spaces and line breaks become flags on the word that follows. Bitmap rows start
 * at the top, and its colours are not premultiplied by alpha.
 */
#include "UiText.h"

#include "backends/desktop/Font.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace backends::ui {

namespace {

// Takes a lower-case name from the table, or # with six or eight hex digits: "#ff8000" gives 1,
// 0.502, 0 and an alpha of 1. Short forms such as "#f00" are refused. out is written only on
// success.
bool namedColor(std::string_view v, rl::Color& out) {
    static const std::map<std::string, rl::Color, std::less<>> names = {
        {"black", {0, 0, 0, 1}},           {"white", {1, 1, 1, 1}},         {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},        {"lime", {0, 1, 0, 1}},          {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 0.92f, 0.016f, 1}}, {"orange", {1, 0.65f, 0, 1}},    {"cyan", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},         {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
    };
    if (const auto it = names.find(v); it != names.end()) {
        out = it->second;
        return true;
    }
    if (!v.empty() && v[0] == '#' && (v.size() == 7 || v.size() == 9)) {
        auto hex = [&](std::size_t i) {
            return static_cast<float>(std::stoi(std::string(v.substr(i, 2)), nullptr, 16)) / 255.0f;
        };
        // Has to come before the calls to hex(), because std::stoi throws when it finds no digits
        // to convert.
        for (std::size_t i = 1; i < v.size(); ++i) {
            if (!std::isxdigit(static_cast<unsigned char>(v[i]))) {
                return false;
            }
        }
        out = {hex(1), hex(3), hex(5), v.size() == 9 ? hex(7) : 1.0f};
        return true;
    }
    return false;
}

} // namespace

// Keeps one stack for colours and one for sizes, each with the caller's value at the bottom. "Win
// <color=red>5</color>!" becomes three runs: "Win ", a red "5" and "!". A tag it doesn't recognise
// stays in the text as written.
std::vector<TextRun> parseMarkup(std::string_view text, rl::Color color, float size) {
    std::vector<TextRun> runs;
    std::vector<rl::Color> colors{color};
    std::vector<float> sizes{size};
    std::string current;
    // Must run before either stack changes, so the text gathered so far keeps the style it was
    // read under. Empty runs are not stored.
    auto flush = [&] {
        if (!current.empty()) {
            runs.push_back({current, colors.back(), sizes.back()});
            current.clear();
        }
    };
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            const std::size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                const std::string_view tag = text.substr(i + 1, close - i - 1);
                rl::Color c;
                if (tag.rfind("color=", 0) == 0 && namedColor(tag.substr(6), c)) {
                    flush();
                    colors.push_back(c);
                    i = close + 1;
                    continue;
                }
                // A closing tag with nothing open is swallowed; the size checks keep the base
                // entry, which flush() reads through back(). The separate stacks let colour and
                // size tags overlap in any order.
                if (tag == "/color" || tag == "/size") {
                    flush();
                    if (tag == "/color" && colors.size() > 1) {
                        colors.pop_back();
                    }
                    if (tag == "/size" && sizes.size() > 1) {
                        sizes.pop_back();
                    }
                    i = close + 1;
                    continue;
                }
                if (tag.rfind("size=", 0) == 0) {
                    // strtof gives 0 when there is no number, so "size=big" fails the range check
                    // and the tag shows as plain text.
                    const float s = std::strtof(std::string(tag.substr(5)).c_str(), nullptr);
                    if (s > 0 && s < 500) {
                        flush();
                        sizes.push_back(s * size / std::max(1.0f, size));
                        i = close + 1;
                        continue;
                    }
                }
                // These tags are dropped without effect. There is no flush, so "a<b>b</b>c" stays
                // a single run, "abc".
                if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i" || tag.rfind("material", 0) == 0 ||
                    tag.rfind("/material", 0) == 0 || tag.rfind("quad", 0) == 0) {
                    i = close + 1;
                    continue;
                }
            }
        }
        current += text[i++];
    }
    flush();
    return runs;
}

namespace {

struct Word {
    std::string text;
    rl::Color color;
    float size;
    bool newline = false; // a line break before this word
    bool space = false;   // a space before this word
};

struct Line {
    std::vector<Word> words;
    float width = 0, height = 0, ascent = 0;
};

// The space and newline flags live outside the loop over runs, so a gap at the end of one run
// reaches the first word of the next. A run's end also ends a word: a red "5" followed by "!"
// gives two words with no space between, and wrap() may break the line there. Several line breaks
// in a row count as one.
std::vector<Word> wordsOf(const std::vector<TextRun>& runs, float scale) {
    std::vector<Word> out;
    bool space = false, newline = false;
    for (const TextRun& r : runs) {
        std::string w;
        auto push = [&] {
            if (!w.empty()) {
                out.push_back({w, r.color, r.size * scale, newline, space});
                w.clear();
                space = newline = false;
            }
        };
        for (char c : r.text) {
            if (c == ' ' || c == '\t') {
                push();
                space = true;
            } else if (c == '\n') {
                push();
                newline = true;
                space = false;
            } else {
                w += c;
            }
        }
        push();
    }
    return out;
}

// Greedy wrapping: a word starts a new line when it would pass the width. With 60 used, a space of
// 5 and a word of 40, a width of 100 is exceeded. A word wider than the box is not split; it gets
// a line to itself. There is at least one line, of zero height if there are no words.
std::vector<Line> wrap(const Font& font, const std::vector<Word>& words, float width) {
    std::vector<Line> lines(1);
    for (const Word& w : words) {
        const float ww = font.measure(w.text, w.size);
        const float sp = w.space ? font.measure(" ", w.size) : 0.0f;
        Line* line = &lines.back();
        if (w.newline || (!line->words.empty() && line->width + sp + ww > width)) {
            lines.emplace_back();
            line = &lines.back();
        }
        Word placed = w;
        // A space that falls at the start of a line is dropped, so wrapped lines begin flush and
        // width counts only the gaps that are drawn.
        placed.space = !line->words.empty() && w.space;
        line->width += (placed.space ? sp : 0.0f) + ww;
        line->height = std::max(line->height, w.size * 1.18f);
        line->ascent = std::max(line->ascent, font.ascent(w.size));
        line->words.push_back(placed);
    }
    return lines;
}

} // namespace

// Needs runs from parseMarkup or the like, and alignments of 0, 1 or 2 for start, middle and end.
// The result has the size asked for, at least 1 by 1, and is clear wherever no ink falls.
TextBlock layoutText(const Font& font, const std::vector<TextRun>& runs, int width, int height, int alignX,
                     int alignY) {
    TextBlock out;
    out.width = std::max(1, width);
    out.height = std::max(1, height);
    out.rgba.assign(static_cast<std::size_t>(out.width * out.height * 4), 0);
    std::vector<Line> lines;
    float total = 0;
    // Tries full size first, then steps down by a tenth, wrapping afresh each time because smaller
    // words may need fewer lines. Three lines of size 20 take 70.8 pixels; in a box 60 high they
    // fit at 0.8, with 56.64. If no step fits, the last attempt is kept and its overflow is cut
    // off below.
    for (float scale = 1.0f; scale >= 0.6f; scale -= 0.1f) {
        lines = wrap(font, wordsOf(runs, scale), static_cast<float>(out.width));
        total = 0;
        float widest = 0;
        for (const Line& l : lines) {
            total += l.height;
            widest = std::max(widest, l.width);
        }
        if (total <= static_cast<float>(out.height) && widest <= static_cast<float>(out.width)) {
            break;
        }
    }
    float y = alignY == 0   ? 0.0f
              : alignY == 1 ? (static_cast<float>(out.height) - total) * 0.5f
                            : static_cast<float>(out.height) - total;
    for (const Line& l : lines) {
        float x = alignX == 0   ? 0.0f
                  : alignX == 1 ? (static_cast<float>(out.width) - l.width) * 0.5f
                                : static_cast<float>(out.width) - l.width;
        // y grows downwards here. One baseline serves the whole line, so words of different sizes
        // stand on the same level. With a height of 23.6 and an ascent of 18 it lies 2.8 + 16.2 =
        // 19 below the line's top.
        const float baseline = y + (l.height - l.ascent * 1.0f) * 0.5f + l.ascent * 0.9f;
        for (const Word& w : l.words) {
            if (w.space) {
                x += font.measure(" ", w.size);
            }
            const int pad = 2;
            const Font::Bitmap bm = font.render(w.text, w.size, pad);
            // The bitmap's top sits at ascent above the baseline, less its margin.
            const int ox = static_cast<int>(std::lround(x)) - pad;
            const int oy = static_cast<int>(std::lround(baseline - font.ascent(w.size))) - pad;
            for (int by = 0; by < bm.height; ++by) {
                const int ty = oy + by;
                // Clipping is needed even for text that fits, since the first word's margin can
                // start at -2; without it the index would leave the bitmap.
                if (ty < 0 || ty >= out.height) {
                    continue;
                }
                for (int bx = 0; bx < bm.width; ++bx) {
                    const int tx = ox + bx;
                    if (tx < 0 || tx >= out.width) {
                        continue;
                    }
                    const float a =
                        static_cast<float>(bm.alpha[static_cast<std::size_t>(by * bm.width + bx)]) / 255.0f *
                        w.color.a;
                    if (a <= 0) {
                        continue;
                    }
                    std::uint8_t* px = &out.rgba[static_cast<std::size_t>((ty * out.width + tx) * 4)];
                    const float old = static_cast<float>(px[3]) / 255.0f;
                    // Lays the new ink over what is there and divides by the combined alpha,
                    // because the painter's blending multiplies by alpha again. White at 0.5 over
                    // opaque black gives na = 1 and a channel of 0.5, stored as 128. This matters
                    // where the margins of neighbouring words overlap.
                    const float na = a + old * (1 - a);
                    auto mix = [&](int ch, float v) {
                        const float o = static_cast<float>(px[ch]) / 255.0f;
                        const float r = na > 0 ? (v * a + o * old * (1 - a)) / na : 0.0f;
                        px[ch] = static_cast<std::uint8_t>(std::clamp(r, 0.0f, 1.0f) * 255.0f + 0.5f);
                    };
                    mix(0, w.color.r);
                    mix(1, w.color.g);
                    mix(2, w.color.b);
                    px[3] = static_cast<std::uint8_t>(std::clamp(na, 0.0f, 1.0f) * 255.0f + 0.5f);
                }
            }
            // Advances by the measured width, as wrap() did, not by the bitmap's width, which
            // includes the margins.
            x += font.measure(w.text, w.size);
        }
        y += l.height;
    }
    return out;
}

} // namespace backends::ui
