/*
 * Logs every share request, then passes it to the world's ShareSheet service if one is present.
 */
#include "menus/ShareSheet.h"

#include "rl/Log.h"
#include "rl/World.h"

namespace game {

void openShareSheet(rl::World& world, const std::string& subject, const std::string& text) {
    rl::logInfo("Share \"" + subject + "\": " + text);
    if (ShareSheet* sheet = world.service<ShareSheet>()) {
        sheet->share(subject, text);
    }
}

} // namespace game
