/*
 * Turns words of a scenario script into numbers, or refuses them with a reason that quotes the
 * word. The spelling is checked by hand first, so strtod and strtoll are given only plain decimal
 * text, and the range is checked on the result. The readers for floats, ints and counts are
 * readReal and readWhole with fixed limits, and a frame time is made of one or two readReal calls.
 * `why` is written only on a refusal, so a caller looks at the returned optional first.
 */
#include "scenario/Numbers.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace app {

namespace {

std::string quoted(std::string_view word) {
    return "'" + std::string(word) + "'";
}

// Writes a limit for a message with up to 10 significant digits: 600.0 comes out as 600.
std::string shown(double v) {
    std::ostringstream out;
    out.precision(10);
    out << v;
    return out.str();
}

// The part of a word strtod takes as a plain decimal number: digits, one point, an exponent. Words
// like "inf", "nan" and hexadecimal numbers are not numbers in a script.
bool looksDecimal(std::string_view w) {
    if (w.empty()) {
        return false;
    }
    std::size_t i = 0;
    if (w[i] == '+' || w[i] == '-') {
        ++i;
    }
    // Set by a digit on either side of the point, so "5." and ".5" pass while "." and "-" do not.
    bool digits = false;
    while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) {
        ++i;
        digits = true;
    }
    if (i < w.size() && w[i] == '.') {
        ++i;
        while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) {
            ++i;
            digits = true;
        }
    }
    if (!digits) {
        return false;
    }
    if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
        ++i;
        if (i < w.size() && (w[i] == '+' || w[i] == '-')) {
            ++i;
        }
        // An exponent mark needs a digit after it. strtod would read "1e" as 1 and leave the e
        // unread, so the word has to be refused here.
        bool exponent = false;
        while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) {
            ++i;
            exponent = true;
        }
        if (!exponent) {
            return false;
        }
    }
    // Anything left over, such as the x of "0x10", makes the word no number.
    return i == w.size();
}

bool isNonFinite(std::string_view w) {
    std::string lower;
    for (char c : w) {
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    if (!lower.empty() && (lower[0] == '+' || lower[0] == '-')) {
        lower.erase(0, 1);
    }
    return lower == "inf" || lower == "infinity" || lower.starts_with("nan");
}

} // namespace

std::optional<double> readReal(std::string_view word, double min, double max, std::string& why) {
    if (isNonFinite(word)) {
        why = quoted(word) + " is not a finite number";
        return std::nullopt;
    }
    if (!looksDecimal(word)) {
        why = quoted(word) + " is not a number";
        return std::nullopt;
    }
    const std::string text(word);
    errno = 0;
    const double v = std::strtod(text.c_str(), nullptr);
    // "1e400" has the right form, but strtod returns infinity for it, so it is caught only here.
    if (!std::isfinite(v)) {
        why = quoted(word) + " is too large for a number";
        return std::nullopt;
    }
    if (v < min || v > max) {
        why = quoted(word) + " is out of range (" + shown(min) + " to " + shown(max) + ")";
        return std::nullopt;
    }
    return v;
}

std::optional<long long> readWhole(std::string_view word, long long min, long long max, std::string& why) {
    std::string_view digits = word;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        // The word's form picks the message: "2.5" and "1e3" are not whole numbers, "inf" is not
        // finite, and "abc" is no number.
        why = looksDecimal(word)  ? quoted(word) + " is not a whole number"
              : isNonFinite(word) ? quoted(word) + " is not a finite number"
                                  : quoted(word) + " is not a number";
        return std::nullopt;
    }
    const std::string text(word);
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would otherwise refuse
    // a good word. The test is needed because an overflowing word comes back as the nearest long
    // long limit, which looks like an ordinary value.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || v < min || v > max) {
        why = quoted(word) + " is out of range (" + std::to_string(min) + " to " + std::to_string(max) + ")";
        return std::nullopt;
    }
    return v;
}

std::optional<double> readFloat(std::string_view word, std::string& why) {
    return readReal(word, -kFloatMax, kFloatMax, why);
}

std::optional<long long> readInt(std::string_view word, std::string& why) {
    return readWhole(word, kIntMin, kIntMax, why);
}

std::optional<long long> readCount(std::string_view word, std::string& why) {
    return readWhole(word, 0, kIntMax, why);
}

std::optional<double> readFrameTime(std::string_view word, std::string& why) {
    constexpr double kMin = 0.0001;
    constexpr double kMax = 1.0;
    const auto slash = word.find('/');
    std::optional<double> v;
    if (slash == std::string_view::npos) {
        v = readReal(word, 0, kFloatMax, why);
    } else {
        const auto top = readReal(word.substr(0, slash), 0, kFloatMax, why);
        // The bottom is read only when the top was good, so `why` keeps the first reason. A second
        // slash, as in "1/2/3", stays in the bottom word, and readReal refuses it.
        const auto bottom = top ? readReal(word.substr(slash + 1), 0, kFloatMax, why) : std::nullopt;
        if (bottom && *bottom > 0) {
            v = *top / *bottom;
        } else if (bottom) {
            why = quoted(word) + " divides by 0";
        }
    }
    // The limits apply to the quotient: 1/60 gives about 0.0167 and passes, 2/1 gives 2 and is
    // refused. A null `v` already has its reason.
    if (v && (*v < kMin || *v > kMax)) {
        why = quoted(word) + " is out of range (0.0001 to 1 second)";
        return std::nullopt;
    }
    return v;
}

} // namespace app
