#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace rl::scenedata {

// The content folder as the loader sees it: paths written in scene data are relative to it and must
// stay inside it; files are read whole.
class ContentFolder {
public:
    explicit ContentFolder(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }

    // A path as written in the data ("levels/career/01.json", "./prefabs/x.json") in its plain form.
    // False, with the reason in `error`, for an empty or absolute path or one that leaves the folder.
    static bool normalise(std::string_view written, std::string& out, std::string& error);

    enum class Read { Ok, Missing, Unreadable, TooLarge };
    Read read(const std::string& relative, std::string& text) const;
    std::filesystem::path full(const std::string& relative) const { return root_ / relative; }

private:
    std::filesystem::path root_;
};

// Largest file the loader reads and deepest nesting of lists and objects it accepts: a damaged or
// hostile file is refused with a message before it can cost the game its memory or its stack.
inline constexpr std::uintmax_t kMaxFileBytes = 16u * 1024u * 1024u;
inline constexpr int kMaxJsonDepth = 200;

// Parses JSON text. False, with "bad JSON at line L, column C: what" in `error`, when it is not JSON.
bool parseJson(std::string_view text, nlohmann::ordered_json& out, std::string& error);

} // namespace rl::scenedata
