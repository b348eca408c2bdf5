#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace app {

// The checks of the driving scene's levels that need the game's own classes and a world to stand in:
// every level of both tracks has a route (route points under its root); its chain of points, from the
// one that is on at the start, ends the level; every route point stands on a road (an object tagged
// "Road") and on its level's driving line if it has one; every boarding passenger has a walkable way
// to the bus door and every leaving one from the door to where it goes; a free-mode level holds the
// road sign its briefing is about. Each error reads "file: /Object/Path: what is wrong".
std::vector<std::string> checkLevels(const std::filesystem::path& contentDir);

} // namespace app
