#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace rl {

class Resources;

// Reads a material library, a JSON object of resource path → surface:
//
//   { "materials/asphalt": {"color": [0.2, 0.2, 0.22, 1]},
//     "materials/lamp_on": {"color": [1, 0.9, 0.6, 1], "emissive": [1, 0.8, 0.4, 1], "lit": false} }
//
// and registers each as a Material. A missing file is no error (the content has no library). Every
// fault is returned as "file: path: what is wrong"; the good entries are still registered.
std::vector<std::string> loadMaterialLibrary(Resources& resources, const std::filesystem::path& file);

} // namespace rl
