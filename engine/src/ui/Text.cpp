#include "rl/ui/Text.h"

#include "rl/Reflection.h"

#include <array>

namespace rl::ui {

void Text::describe(ClassBuilder<Text>& c) {
    c.field("text", &Text::text)
        .field("color", &Text::color)
        .field("fontSize", &Text::fontSize)
        .enumField("alignment", &Text::alignment,
                   {{"UpperLeft", 0},
                    {"UpperCenter", 1},
                    {"UpperRight", 2},
                    {"MiddleLeft", 3},
                    {"MiddleCenter", 4},
                    {"MiddleRight", 5},
                    {"LowerLeft", 6},
                    {"LowerCenter", 7},
                    {"LowerRight", 8}})
        .field("raycastTarget", &Text::raycastTarget);
}

std::string Text::displayText() const {
    return stripMarkup(text);
}

namespace {

// The length of the rich-text tag that starts at `at` (which holds '<'), or 0 when it is plain text.
std::size_t tagLength(std::string_view text, std::size_t at) {
    static constexpr std::array<std::string_view, 6> kTags = {"b", "i", "color", "size", "material", "quad"};
    const std::size_t close = text.find('>', at);
    if (close == std::string_view::npos) {
        return 0;
    }
    std::string_view inner = text.substr(at + 1, close - at - 1);
    const bool closing = !inner.empty() && inner.front() == '/';
    if (closing) {
        inner.remove_prefix(1);
    }
    const std::size_t nameEnd = inner.find_first_of("= ");
    const std::string_view name = inner.substr(0, nameEnd);
    for (const std::string_view tag : kTags) {
        if (name != tag) {
            continue;
        }
        // A closing tag is the bare name; an opening one may carry a value ("=yellow") or, for
        // quad, attributes; b and i take none.
        const bool hasValue = nameEnd != std::string_view::npos;
        if ((closing && hasValue) || (hasValue && (tag == "b" || tag == "i"))) {
            return 0;
        }
        return close - at + 1;
    }
    return 0;
}

} // namespace

std::string stripMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            if (const std::size_t n = tagLength(text, i)) {
                i += n;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

} // namespace rl::ui
