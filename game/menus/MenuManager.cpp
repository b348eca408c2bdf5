#include "menus/MenuManager.h"

namespace game {

bool MenuManager::FreeMode = false;
bool MenuManager::CareerMode = false;
bool MenuManager::SchoolMode = false;
bool MenuManager::IsNext = false;
bool MenuManager::IsMode = false;
bool MenuManager::envrmode = false;
int MenuManager::LevelNum = 0;
int MenuManager::LevelNum2 = 0;
rl::LiveRef<MenuManager> MenuManager::instance;
bool MenuManager::Mode1 = false;
bool MenuManager::Mode2 = false;

void MenuManager::Start() { instance = this; }

void MenuManager::describe(rl::ClassBuilder<MenuManager>& c) {
    c.enumField("_season", &MenuManager::_season,
                {{"day", 0}, {"night", 1}, {"snow", 2}, {"autum", 3}, {"none", 4}});
}

void MenuManager::resetPlaySelection() {
    FreeMode = CareerMode = SchoolMode = IsNext = IsMode = envrmode = Mode1 = Mode2 = false;
    LevelNum = LevelNum2 = 0;
}

} // namespace game
