#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace rl {

class Resources;

// Reads and checks everything in a content folder without making any object: the scene list, every
// scene file (with the levels and prefabs it uses), every level file no scene includes, and every
// prefab. Returns every error found, each once; empty when the folder is good. The component classes
// must be registered first. With resources (those of a world whose assets are made), asset paths must
// name assets of the right class; without, only their syntax is checked.
std::vector<std::string> checkContent(const std::filesystem::path& contentDir,
                                      const Resources* resources = nullptr);

} // namespace rl
