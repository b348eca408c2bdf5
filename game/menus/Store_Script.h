#pragma once

#include "menus/businfo.h"
#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/ui/Slider.h"
#include "rl/ui/Text.h"

#include <vector>

namespace game {

class SettingsStore;

// The bus store on the menu's `Bus_Store_Panel`: one of five buses on show at a time with its name and
// three stat bars. Browsing onto an owned bus selects it for the driving scene; a locked one shows
// its price and can be bought with cash; a rewarded video pays 500 cash. Ownership, selection and
// cash live in the save store and are read afresh each time the store is shown.
class Store_Script : public rl::Component {
public:
    static constexpr int kBusCount = 5;
    static constexpr int kVideoCash = 500;

    std::vector<rl::Ref<rl::GameObject>> players;
    rl::Ref<rl::GameObject> startBtn;
    rl::Ref<rl::GameObject> buyBtn;
    rl::Ref<rl::GameObject> priceImg;
    rl::Ref<rl::GameObject> leftBtn;
    rl::Ref<rl::GameObject> rightBtn;
    rl::Ref<rl::ui::Text> price;
    rl::Ref<rl::ui::Text> name;
    rl::Ref<rl::GameObject> Cam;
    rl::Ref<rl::Component> Orbit;
    static rl::LiveRef<Store_Script> instance;
    std::vector<rl::Ref<rl::ui::Slider>> values;
    std::vector<rl::Ref<businfo>> bus;
    rl::Ref<rl::GameObject> nec_panel;

    void Start() override;
    void OnEnable() override;

    void Left();
    void right();
    void onPurchase();
    void WatchVideo();
    void _cash_after_rewarded();
    void hidePlayers();

    // The bus on show.
    int shownBus() const { return num; }

    static void describe(rl::ClassBuilder<Store_Script>& c);

private:
    void showBus();
    void showOnly(int index);
    void showInfo();
    void click();
    bool owned(int k) const;
    SettingsStore& store() const;

    int num = 0;
};

} // namespace game
