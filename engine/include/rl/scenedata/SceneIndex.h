#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace rl {

class World;

// One line of the content folder's scene list, scenes/index.json:
//     {"scenes": [{"name": "MainMenu", "buildIndex": 1, "file": "scenes/MainMenu.json"}, ...]}
struct SceneIndexEntry {
    std::string name;
    int buildIndex = -1;
    std::string file; // relative to the content folder
};

inline constexpr const char* kSceneIndexFile = "scenes/index.json";

// The good entries of the list; what is wrong with the others (or with the list) goes to `errors`,
// each "scenes/index.json: ...".
std::vector<SceneIndexEntry> readSceneIndex(const std::filesystem::path& contentDir,
                                            std::vector<std::string>& errors);

// Registers every scene of the list with the world (each made from its file at every load) and makes
// the folder the content root. Returns the errors of the list, which are logged too; the good entries
// are registered all the same.
std::vector<std::string> registerScenesFromIndex(World& world, const std::filesystem::path& contentDir);

} // namespace rl
