#include "rl/scenedata/ContentCheck.h"

#include "rl/scenedata/SceneIndex.h"
#include "rl/scenedata/SceneLoader.h"

#include <algorithm>
#include <set>
#include <system_error>

namespace rl {

namespace {

// The .json files under a sub-folder, relative to the content folder, in name order.
std::vector<std::string> jsonFiles(const std::filesystem::path& root, const char* sub, bool recursive) {
    std::vector<std::string> out;
    std::error_code ec;
    const std::filesystem::path dir = root / sub;
    if (!std::filesystem::is_directory(dir, ec)) {
        return out;
    }
    auto take = [&](const std::filesystem::directory_entry& e) {
        if (e.is_regular_file(ec) && e.path().extension() == ".json") {
            out.push_back(e.path().lexically_relative(root).generic_string());
        }
    };
    if (recursive) {
        for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            take(*it);
        }
    } else {
        for (auto it = std::filesystem::directory_iterator(dir, ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            take(*it);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

std::vector<std::string> checkContent(const std::filesystem::path& contentDir, const Resources* resources) {
    std::vector<std::string> errors;
    std::error_code ec;
    if (!std::filesystem::is_directory(contentDir, ec)) {
        return {contentDir.string() + ": no such content folder"};
    }
    auto keep = [&](const std::vector<std::string>& more) {
        for (const auto& e : more) {
            if (std::find(errors.begin(), errors.end(), e) == errors.end()) {
                errors.push_back(e);
            }
        }
    };
    std::vector<std::string> indexErrors;
    readSceneIndex(contentDir, indexErrors);
    keep(indexErrors);

    // Levels a scene reads when they first come on are read here with it: every file gets its check.
    const SceneLoader loader(contentDir, resources, SceneLoader::LaterIncludes::Now);
    std::set<std::string> reached;
    for (const std::string& file : jsonFiles(contentDir, "scenes", false)) {
        if (file == kSceneIndexFile) {
            continue;
        }
        const SceneData data = loader.readScene(file);
        keep(data.errors());
        reached.insert(data.files().begin(), data.files().end());
    }
    // A level no scene includes yet is checked on its own, so that a new level can be got right first.
    for (const std::string& file : jsonFiles(contentDir, "levels", true)) {
        if (!reached.count(file)) {
            keep(loader.readScene(file).errors());
        }
    }
    for (const std::string& file : jsonFiles(contentDir, "prefabs", true)) {
        keep(loader.readPrefab(file).errors());
    }
    return errors;
}

} // namespace rl
