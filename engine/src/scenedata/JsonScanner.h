#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace rl::scenedata {

// The bytes passed over in one look each: JSON's white space, and what a string holds as it is
// (not a quote, a backslash, a control character or a byte of a UTF-8 sequence).
struct JsonByteKinds {
    std::array<bool, 256> space{};
    std::array<bool, 256> plain{};
    constexpr JsonByteKinds() {
        for (const char c : {' ', '\n', '\r', '\t'}) {
            space[static_cast<unsigned char>(c)] = true;
        }
        for (int c = 0x20; c < 0x80; ++c) {
            plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
        }
    }
};
inline constexpr JsonByteKinds kJsonBytes{};

// What both quick readers of JSON text share: where they stand, white space, literals, UTF-8, the
// simple escapes and the shape of a number. Each reader makes its own values from them; anything
// refused here goes to the library, which tells the error.
class JsonScanner {
protected:
    JsonScanner() = default;
    JsonScanner(const char* begin, const char* end) : p_(begin), end_(end) {}

    void space() {
        while (p_ != end_ && kJsonBytes.space[static_cast<unsigned char>(*p_)]) {
            ++p_;
        }
    }

    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) {
            return false;
        }
        p_ += word.size();
        return true;
    }

    // Passes over one well-formed UTF-8 sequence that starts with lead (at p_).
    bool utf8(unsigned char lead) {
        auto in = [this](std::ptrdiff_t at, unsigned char lo, unsigned char hi) {
            if (end_ - p_ <= at) {
                return false;
            }
            const auto c = static_cast<unsigned char>(p_[at]);
            return c >= lo && c <= hi;
        };
        int length = 0;
        bool ok = false;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            ok = in(1, 0x80, 0xBF);
        } else if (lead == 0xE0) {
            length = 3;
            ok = in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF);
        } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
            length = 3;
            ok = in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF);
        } else if (lead == 0xED) {
            length = 3;
            ok = in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF);
        } else if (lead == 0xF0) {
            length = 4;
            ok = in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF);
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            length = 4;
            ok = in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF);
        } else if (lead == 0xF4) {
            length = 4;
            ok = in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF);
        }
        if (ok) {
            p_ += length;
        }
        return ok;
    }

    // The character a simple escape (the letter after the backslash) stands for, or 0 for any other
    // (\u among them, which the library reads).
    static char simpleEscape(char letter) {
        switch (letter) {
        case '"':
            return '"';
        case '\\':
            return '\\';
        case '/':
            return '/';
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        default:
            return 0;
        }
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // Passes over JSON's number: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?. whole tells
    // whether it has neither a fraction nor an exponent.
    bool numberText(bool& whole) {
        if (p_ != end_ && *p_ == '-') {
            ++p_;
        }
        if (p_ == end_ || !digit(*p_)) {
            return false;
        }
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ != end_ && digit(*p_)) {
                ++p_;
            }
        }
        whole = true;
        if (p_ != end_ && *p_ == '.') {
            whole = false;
            ++p_;
            if (p_ == end_ || !digit(*p_)) {
                return false;
            }
            while (p_ != end_ && digit(*p_)) {
                ++p_;
            }
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            whole = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) {
                ++p_;
            }
            if (p_ == end_ || !digit(*p_)) {
                return false;
            }
            while (p_ != end_ && digit(*p_)) {
                ++p_;
            }
        }
        return true;
    }

    const char* p_ = nullptr;
    const char* end_ = nullptr;
};

} // namespace rl::scenedata
