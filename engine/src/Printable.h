#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace rl::detail {

// Outside text quoted for a log line: control bytes are shown as \xNN so that a line stays one line
// and a NUL can't cut it short.
inline std::string printable(std::string_view text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(byte));
            out += buf;
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

} // namespace rl::detail
