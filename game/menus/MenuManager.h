#pragma once

#include "rl/Component.h"
#include "rl/Reflection.h"
#include "rl/Ref.h"

namespace game {

// The main menu's controller. Its process-wide fields are the play selection that carries the chosen
// mode and level from the menu to the driving scene: they start false / 0 with the application and
// keep their values across scene changes until a menu action overwrites them. The driving scene
// reads `_season` through `instance` after the menu scene is gone.
class MenuManager : public rl::Component {
public:
    enum class season { day = 0, night = 1, snow = 2, autum = 3, none = 4 };

    static bool FreeMode;
    static bool CareerMode;
    static bool SchoolMode;
    static bool IsNext;
    static bool IsMode;
    static bool envrmode;
    static int LevelNum;
    static int LevelNum2;
    static rl::LiveRef<MenuManager> instance;
    static bool Mode1;
    static bool Mode2;

    season _season = season::day;

    void Start() override;

    static void describe(rl::ClassBuilder<MenuManager>& c);
    // Puts the process-wide fields back to how the application starts (tests; a new run).
    static void resetPlaySelection();
};

} // namespace game
