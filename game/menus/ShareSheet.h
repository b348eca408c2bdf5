#pragma once

#include <string>

namespace rl {
class World;
}

namespace game {

// The system share sheet: a title and a text (the store page of the game) handed to whatever the
// player shares with. The front end that has one provides it to the world
// (`world.provide<ShareSheet>(&sheet)`); without one, a share is only written to the log.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual void share(const std::string& title, const std::string& text) = 0;
};

// Opens the share sheet of the world with a title and a text; logs `Share "title": text` as well.
void openShareSheet(rl::World& world, const std::string& title, const std::string& text);

} // namespace game
