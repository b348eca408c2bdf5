/*
 * Makes the menu's components known by name: each class is registered under a string, then three
 * classes hand over their live `instance` references, and MenuManager its play-selection statics.
 * A class or static that is added later needs its own line in this function, since nothing here is
 * discovered automatically.
 */
#include "menus/MenuClasses.h"

#include "menus/ButtonPlaySounds.h"
#include "menus/LevelsPanel.h"
#include "menus/LevelsPanel1.h"
#include "menus/MenuManager.h"
#include "menus/Setting_Script.h"
#include "menus/SoundControl.h"
#include "menus/Store_Script.h"
#include "menus/businfo.h"
#include "rl/StaticFields.h"

namespace game {

void registerMenuClasses() {
    rl::registerClass<MenuManager>("MenuManager");
    rl::registerClass<LevelsPanel>("LevelsPanel");
    rl::registerClass<LevelsPanel1>("LevelsPanel1");
    rl::registerClass<Store_Script>("Store_Script");
    rl::registerClass<businfo>("businfo");
    rl::registerClass<Setting_Script>("Setting_Script");
    rl::registerClass<SoundControl>("SoundControl");
    rl::registerClass<ButtonPlaySounds>("ButtonPlaySounds");

    auto& s = rl::StaticFieldRegistry::instance();
    auto& live = rl::InstanceRegistry::instance();
    // The instance references and plain statics go to two separate registries. Both are given
    // addresses, and the static fields' keys carry the class name as a prefix.
    live.add("MenuManager", &MenuManager::instance);
    live.add("LevelsPanel", &LevelsPanel::instance);
    live.add("LevelsPanel1", &LevelsPanel1::instance);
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
