#include "ContentFolder.h"

#include "QuickJson.h"

#include <array>
#include <fstream>
#include <sstream>
#include <system_error>

namespace rl::scenedata {

bool ContentFolder::normalise(std::string_view written, std::string& out, std::string& error) {
    const std::string text(written);
    if (text.empty()) {
        error = "the path is empty";
        return false;
    }
    const std::filesystem::path p(text);
    if (text.front() == '/' || p.is_absolute() || p.has_root_name()) {
        error = "path '" + text + "' must be relative to the content folder";
        return false;
    }
    const std::filesystem::path n = p.lexically_normal();
    if (n.empty() || *n.begin() == ".." || n == ".") {
        error = "path '" + text + "' leaves the content folder";
        return false;
    }
    out = n.generic_string();
    return true;
}

ContentFolder::Read ContentFolder::read(const std::string& relative, std::string& text) const {
    std::error_code ec;
    const std::filesystem::path path = full(relative);
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        return Read::Missing;
    }
    if (!std::filesystem::is_regular_file(status)) {
        return Read::Unreadable;
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        return Read::Unreadable;
    }
    if (size > kMaxFileBytes) {
        return Read::TooLarge;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Read::Unreadable;
    }
    // Read at once into a text of the file's size, not grown and copied as it comes; a file that
    // changed size meanwhile is still read to its end.
    std::string contents(static_cast<std::size_t>(size), '\0');
    in.read(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (in.bad()) {
        return Read::Unreadable;
    }
    contents.resize(static_cast<std::size_t>(in.gcount()));
    if (in && in.peek() != std::char_traits<char>::eof()) {
        std::ostringstream rest;
        rest << in.rdbuf();
        if (in.bad()) {
            return Read::Unreadable;
        }
        contents += std::move(rest).str();
    }
    if (in.bad()) {
        return Read::Unreadable;
    }
    text = std::move(contents);
    return Read::Ok;
}

namespace {

// Line and column (both from 1) of a byte offset, as an editor shows them.
std::pair<std::size_t, std::size_t> lineAndColumn(std::string_view text, std::size_t offset) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

// The offset of the first bracket that opens more than `limit` nested lists and objects, or npos.
std::size_t tooDeep(std::string_view text, int limit) {
    // Most bytes of a scene (names, numbers, spaces) are none of the five that matter: one look each.
    static constexpr std::array<bool, 256> kMatters = [] {
        std::array<bool, 256> m{};
        for (const char c : {'"', '\\', '[', '{', ']', '}'}) {
            m[static_cast<unsigned char>(c)] = true;
        }
        return m;
    }();
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!kMatters[static_cast<unsigned char>(c)]) {
            continue;
        }
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return i;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

} // namespace

bool parseJson(std::string_view text, nlohmann::ordered_json& out, std::string& error) {
    // Good files, nearly all of them, are read by the quick reader, which also stops at the depth
    // allowed; whatever it doesn't take is looked at again, its depth first, and then by the library,
    // which words what is wrong.
    if (quickParseJson(text, out, kMaxJsonDepth)) {
        return true;
    }
    if (const std::size_t at = tooDeep(text, kMaxJsonDepth); at != std::string_view::npos) {
        const auto [line, column] = lineAndColumn(text, at);
        error = "bad JSON at line " + std::to_string(line) + ", column " + std::to_string(column) +
                ": lists and objects nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    try {
        out = nlohmann::ordered_json::parse(text.begin(), text.end());
        return true;
    } catch (const nlohmann::ordered_json::parse_error& e) {
        // The library counts the byte it stopped at from 1; its own text says what it expected there.
        const std::size_t offset = e.byte > 0 ? e.byte - 1 : 0;
        const auto [line, column] = lineAndColumn(text, offset);
        std::string what = e.what();
        const auto colon = what.find(": ", what.find("parse error"));
        what = colon == std::string::npos ? what : what.substr(colon + 2);
        error =
            "bad JSON at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
        return false;
    }
}

} // namespace rl::scenedata
