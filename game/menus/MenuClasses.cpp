#include "menus/MenuClasses.h"

#include "menus/MenuManager.h"
#include "rl/StaticFields.h"

namespace game {

void registerMenuClasses() {
    rl::registerClass<MenuManager>("MenuManager");

    auto& s = rl::StaticFieldRegistry::instance();
    s.add("MenuManager.FreeMode", &MenuManager::FreeMode);
    s.add("MenuManager.CareerMode", &MenuManager::CareerMode);
    s.add("MenuManager.SchoolMode", &MenuManager::SchoolMode);
    s.add("MenuManager.IsNext", &MenuManager::IsNext);
    s.add("MenuManager.IsMode", &MenuManager::IsMode);
    s.add("MenuManager.envrmode", &MenuManager::envrmode);
    s.add("MenuManager.LevelNum", &MenuManager::LevelNum);
    s.add("MenuManager.LevelNum2", &MenuManager::LevelNum2);
    s.add("MenuManager.Mode1", &MenuManager::Mode1);
    s.add("MenuManager.Mode2", &MenuManager::Mode2);
}

} // namespace game
