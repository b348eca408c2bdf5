/*
 * Starts the driving scene once for every career level, every free-mode level and free drive, with
 * baking on, and collects the names of the surface files each run used. The choice of level
 * travels through static menu fields, so it has to be set before the host starts. After the last
 * run, surface files in the folder that no run used are deleted.
 */
#include "check/SurfaceBake.h"

#include "backends/navigation/RecastNavigation.h"
#include "game/platform/VehicleSettings.h"
#include "host/GameHost.h"
#include "host/TempFolder.h"
#include "menus/MenuManager.h"
#include "rl/World.h"

#include <algorithm>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace app {

namespace {

// A level beyond this count is not run, so a surface that only it uses would be removed at the
// end.
constexpr int kLevelsPerTrack = 20;

// With both `career` and `free` false the setup means free drive.
struct Setup {
    std::string name;
    bool career = false;
    bool free = false;
    int level = 0; // 0-based, as the play selection holds it
};

} // namespace

int bakeSurfaces(const std::filesystem::path& contentDir, std::ostream& out) {
    namespace fs = std::filesystem;
    const fs::path folder = contentDir / "surfaces";
    std::vector<Setup> setups;
    for (int i = 0; i < kLevelsPerTrack; ++i) {
        setups.push_back({"career level " + std::to_string(i + 1), true, false, i});
    }
    for (int i = 0; i < kLevelsPerTrack; ++i) {
        setups.push_back({"free-mode level " + std::to_string(i + 1), false, true, i});
    }
    setups.push_back({"free drive", false, false, 0});

    std::set<std::string> used;
    int failed = 0;
    for (const Setup& setup : setups) {
        // Each run gets its own data folder, declared before the host so that it outlives it.
        TempFolder saves;
        // The selection is static and survives the host, so the last setup's values are cleared
        // first. "free-mode level 3" then sets FreeMode and LevelNum2 = 2.
        game::MenuManager::resetPlaySelection();
        game::MenuManager::CareerMode = setup.career;
        game::MenuManager::FreeMode = setup.free;
        game::MenuManager::envrmode = !setup.career && !setup.free;
        (setup.free ? game::MenuManager::LevelNum2 : game::MenuManager::LevelNum) = setup.level;
        game::VehicleSettings::instance().reset();
        HostOptions options;
        options.dataDir = saves.path();
        options.contentDir = contentDir;
        options.bakeSurfaces = true;
        GameHost host(options);
        if (!host.startScene("GameScene")) {
            out << setup.name << ": the driving scene could not be built\n";
            ++failed;
            continue;
        }
        // The level controller's first run switches the level on; the navigation builds its surface
        // at the end of that frame.
        host.world()->runFrames(3);
        // (Free drive walks nowhere: it may build none.)
        if (const backends::RecastNavigation* navigation = host.navigation()) {
            for (const std::string& file : navigation->bakedFilesUsed()) {
                used.insert(file);
            }
        }
    }
    game::MenuManager::resetPlaySelection();
    game::VehicleSettings::instance().reset();

    int removed = 0;
    std::error_code ec;
    // With the error code given, a folder that can't be opened yields an empty walk.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // Compared by bare file name; files with another extension are left alone.
        if (entry.path().extension() == ".navmesh" && used.count(name) == 0) {
            fs::remove(entry.path(), ec);
            ++removed;
        }
    }
    out << "baked " << used.size() << " walkable surfaces into " << folder.string() << " (" << removed
        << " no longer used removed)\n";
    return failed == 0 ? 0 : 1;
}

} // namespace app
