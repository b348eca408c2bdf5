#include "menus/ShareSheet.h"

#include "rl/Log.h"
#include "rl/World.h"

namespace game {

void openShareSheet(rl::World& world, const std::string& title, const std::string& text) {
    rl::logInfo("Share \"" + title + "\": " + text);
    if (ShareSheet* sheet = world.service<ShareSheet>()) {
        sheet->share(title, text);
    }
}

} // namespace game
