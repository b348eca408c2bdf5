#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace app {

// Checks of the driving scene that only its objects, put together, can answer; the data check
// (rl::checkContent) has read every file already. The scene is made from its file without waking
// anything, with every level root in it, and:
//
// - every boarding stop's skip button must not sit under a panel of the level controller (the stop
//   hides the driving controls while the passengers board, and the other panels are hidden while
//   driving): there it could never be pressed;
// - no bus may stand in a solid collider where the game puts it: a spawn point of the career track
//   (`_start_pos`, also the respawn outside the free-mode track) with each career level on, the
//   free-mode respawn (`park_pos`) and each bus's own place with each free-mode level on, and both
//   in free drive, with no level on. The bus is the largest of the buses the controller may drive,
//   from its wheels' clearance to its roof, so kerbs and the road under it don't count.
//
// Returns each problem as "file: /Object/Path: what is wrong"; empty when there is no driving scene.
// When the scene's data doesn't load, its errors (which the data check tells as well) are returned
// instead. The classes must be registered.
std::vector<std::string> checkDrivingScene(const std::filesystem::path& contentDir);

} // namespace app
