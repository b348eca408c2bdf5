/*
 * Drives the store panel from one index, num, the bus on show. OnEnable seeds it from the saved
 * selection, Left and right step it round the ring, and showBus redraws model, buttons and price
 * to match. onPurchase acts on the same index, so it buys the bus the player is looking at.
 * Ownership and cash are asked of the settings store at the moment they are needed and not cached
 * here.
 */
#include "menus/Store_Script.h"

#include "ads/AdsManager.h"
#include "game/platform/Prefs.h"
#include "menus/MenuManager.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "state/SavedKeys.h"

namespace game {

rl::LiveRef<Store_Script> Store_Script::instance;

SettingsStore& Store_Script::store() const {
    return prefs(*this);
}

// Bus 0 is everyone's; any other is owned once its key reads non-zero.
bool Store_Script::owned(int k) const {
    return k == 0 || (k >= 1 && k <= 4 && store().GetInt(keys::car(k)) != 0);
}

void Store_Script::click() {
    if (MenuManager* menu = MenuManager::instance.get()) {
        menu->BtnClickSound();
    }
}

void Store_Script::Start() {
    instance = this;
}

void Store_Script::OnEnable() {
    // An out-of-range value is replaced in the local variable only; the saved key keeps it until a
    // bus is selected.
    int selected = store().GetInt(keys::currentPlayer);
    if (selected < 0 || selected >= kBusCount) {
        rl::logWarning("the saved bus \"currentPlayer\" = " + std::to_string(selected) +
                       " is not one of the store's buses 0 to 4; the store shows bus 0");
        selected = 0;
    }
    showOnly(selected);
    num = selected;
    rl::setActive(buyBtn, false);
    rl::setActive(priceImg, false);
    rl::setActive(startBtn, true);
    showInfo();
}

void Store_Script::Left() {
    click();
    num = num - 1;
    if (num < 0) {
        // Stepping left from bus 0 gives -1 and wraps to 4. Left and right keep num within 0 to 4,
        // which the price lookup and the unsigned casts rely on.
        num = kBusCount - 1;
    }
    showBus();
}

void Store_Script::right() {
    click();
    num = num + 1;
    if (num >= kBusCount) {
        num = 0;
    }
    showBus();
}

void Store_Script::hidePlayers() {
    for (const auto& p : players) {
        rl::setActive(p, false);
    }
}

void Store_Script::showOnly(int index) {
    // Hiding all models first means an index past the end of players leaves none showing.
    hidePlayers();
    if (index >= 0 && static_cast<std::size_t>(index) < players.size()) {
        rl::setActive(players[static_cast<std::size_t>(index)], true);
    }
}

void Store_Script::showInfo() {
    // With no record for this bus, the name and the bars keep what the previous bus put there.
    const businfo* info =
        static_cast<std::size_t>(num) < bus.size() ? bus[static_cast<std::size_t>(num)].get() : nullptr;
    if (!info) {
        return;
    }
    if (name) {
        name->text = info->bus_names;
    }
    // Stops at the shortest of three, the bars and the record's stats: a record with two stats
    // leaves the third bar unchanged.
    for (std::size_t i = 0; i < 3 && i < values.size() && i < info->values.size(); ++i) {
        if (values[i]) {
            values[i]->setValue(info->values[i]);
        }
    }
}

// Browsing onto bus 0 or an owned bus selects it at once; a locked bus shows its price and leaves
// the last selected bus in "currentPlayer".
void Store_Script::showBus() {
    showOnly(num);
    if (owned(num)) {
        rl::setActive(startBtn, true);
        rl::setActive(buyBtn, false);
        rl::setActive(priceImg, false);
        store().SetInt(keys::currentPlayer, num);
    } else {
        rl::setActive(startBtn, false);
        rl::setActive(buyBtn, true);
        rl::setActive(priceImg, true);
        if (price) {
            price->text = "$" + std::to_string(kBusPrices[num]);
        }
    }
    showInfo();
}

void Store_Script::onPurchase() {
    click();
    // Bus 0 is free and has nothing to buy; the upper bound also guards the price lookup below.
    if (num < 1 || num > 4) {
        return;
    }
    // Cash equal to the price is enough. When it falls short, the panel opens and the buy button
    // and price stay up.
    if (store().GetInt(keys::cash) < kBusPrices[num]) {
        rl::setActive(nec_panel, true);
        return;
    }
    rl::setActive(buyBtn, false);
    rl::setActive(priceImg, false);
    buyBus(store(), num);
    rl::setActive(startBtn, true);
}

void Store_Script::WatchVideo() {
    click();
    if (AdsManager* a = ads()) {
        a->RequestRewarded(
            [self = rl::Ref<Store_Script>(this)] {
                if (Store_Script* s = self.get()) {
                    s->_cash_after_rewarded();
                }
            },
            RewardedPlacements::Rewarded_Get_Coins_500);
    }
}

void Store_Script::_cash_after_rewarded() {
    addCash(store(), kVideoCash);
}

void Store_Script::describe(rl::ClassBuilder<Store_Script>& c) {
    c.field("players", &Store_Script::players)
        .field("startBtn", &Store_Script::startBtn)
        .field("buyBtn", &Store_Script::buyBtn)
        .field("priceImg", &Store_Script::priceImg)
        .field("leftBtn", &Store_Script::leftBtn)
        .field("rightBtn", &Store_Script::rightBtn)
        .field("price", &Store_Script::price)
        .field("name", &Store_Script::name)
        .field("Cam", &Store_Script::Cam)
        .field("Orbit", &Store_Script::Orbit)
        .field("values", &Store_Script::values)
        .field("bus", &Store_Script::bus)
        .field("nec_panel", &Store_Script::nec_panel);
    c.op("Left", &Store_Script::Left)
        .op("right", &Store_Script::right)
        .op("onPurchase", &Store_Script::onPurchase)
        .op("WatchVideo", &Store_Script::WatchVideo)
        .op("_cash_after_rewarded", &Store_Script::_cash_after_rewarded)
        .op("hidePlayers", &Store_Script::hidePlayers);
}

} // namespace game
