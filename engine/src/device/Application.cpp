/*
 * Checks an address, records it if it passes and hands it to the opener if one is set. Refused
 * addresses are logged and neither recorded nor opened.
 */
#include "rl/device/Application.h"

#include "../Printable.h"
#include "rl/Log.h"

#include <cctype>

namespace rl {

// Returns the first reason found, or nothing if the address may be opened. Bytes from 0x80 up pass
// the character checks.
std::optional<std::string> Application::refusalReason(std::string_view url) {
    if (url.empty()) {
        return "the address is empty";
    }
    for (const char ch : url) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte == 0x7f) {
            return "the address holds a control character";
        }
        if (ch == ' ') {
            return "the address holds a space";
        }
        // Not allowed unescaped in an address, and dangerous in the hands of some openers.
        if (ch == '"' || ch == '<' || ch == '>' || ch == '\\' || ch == '`' || ch == '{' || ch == '}' ||
            ch == '|' || ch == '^') {
            return std::string("the address holds a '") + ch + "'";
        }
    }
    // Without "://" the scheme stays empty and is refused below, so colon + 3 is never computed
    // from npos.
    const std::size_t colon = url.find("://");
    std::string scheme(url.substr(0, colon == std::string_view::npos ? 0 : colon));
    for (char& ch : scheme) {
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    if (scheme != "http" && scheme != "https") {
        return "only http and https addresses are opened";
    }
    const std::string_view rest = url.substr(colon + 3);
    // The host part ends at the first slash, question mark or hash; a port or user name with
    // nothing before it doesn't count as a host.
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    if (host.empty() || host.front() == '@' || host.front() == ':') {
        return "the address names no host";
    }
    return std::nullopt;
}

bool Application::OpenURL(std::string_view url) {
    if (const auto why = refusalReason(url)) {
        logWarning("OpenURL refused " + detail::printable(url) + ": " + *why);
        return false;
    }
    opened_.emplace_back(url);
    if (opener_) {
        opener_(opened_.back());
    }
    // True means accepted, even with no opener set.
    return true;
}

} // namespace rl
