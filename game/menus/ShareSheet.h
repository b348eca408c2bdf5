#pragma once

#include "game/platform/ShareSheet.h"

#include <string>

namespace rl {
class World;
}

namespace game {

// Opens the share sheet of the world with a subject and a text; logs `Share "subject": text` as well.
// Without a share sheet the share is only written to the log.
void openShareSheet(rl::World& world, const std::string& subject, const std::string& text);

} // namespace game
