#pragma once

#include <filesystem>
#include <ostream>

namespace app {

// Bakes the walkable surface of every level (both tracks, and free drive) into the content folder's
// surfaces/, by starting each as the game does and keeping what the navigation builds; baked files no
// level uses any more are removed. A level start then loads its surface instead of building it. Run it
// after changing a level's walkable boxes (the game still builds a surface it finds no file for).
// 0 when every level was baked, 1 otherwise (each failure said on `out`).
int bakeSurfaces(const std::filesystem::path& contentDir, std::ostream& out);

} // namespace app
