#pragma once

#include "rl/resources/Asset.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

// The world's assets by resource path ("HornSounds/horn1", "material/path_mat"), below one content
// folder. Paths are relative and use '/': an absolute path, a "..", a backslash, a NUL or another
// control character is refused with a logged line, as it would reach outside the content folder.
class Resources {
public:
    // The content folder: by default the nearest "content" folder beside the executable or above it
    // (the repository's content/ in a build tree), else "<executable folder>/content".
    const std::filesystem::path& contentRoot() const;
    void setContentRoot(std::filesystem::path root);

    // Registers an asset under a path (replacing what was there). False for a refused path.
    bool add(std::string_view path, std::shared_ptr<Asset> asset);
    void clear() { assets_.clear(); }

    // The asset at the path if it is a T; null when missing, of another class, or the path is refused.
    template <class T> std::shared_ptr<T> load(std::string_view path) const {
        return std::dynamic_pointer_cast<T>(loadAsset(path));
    }
    std::shared_ptr<Asset> loadAsset(std::string_view path) const;

    // Every T in the folder and the folders below it, in path order; empty for a refused path.
    template <class T> std::vector<std::shared_ptr<T>> loadAll(std::string_view folder) const {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& asset : inFolder(folder)) {
            if (auto typed = std::dynamic_pointer_cast<T>(asset)) {
                out.push_back(std::move(typed));
            }
        }
        return out;
    }

    // The file a resource path names below the content folder (for loaders of files); nullopt for a
    // refused path.
    std::optional<std::filesystem::path> filePath(std::string_view path) const;

    // The path in its plain form ("a/b", no "." parts, no repeated or trailing '/'), or nullopt with
    // the reason in `why` when it is refused.
    static std::optional<std::string> normalise(std::string_view path, std::string* why = nullptr);

private:
    std::optional<std::string> checked(std::string_view path, const char* what) const;
    std::vector<std::shared_ptr<Asset>> inFolder(std::string_view folder) const;

    mutable std::optional<std::filesystem::path> root_;
    std::map<std::string, std::shared_ptr<Asset>, std::less<>> assets_;
};

} // namespace rl
