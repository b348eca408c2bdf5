/*
 * Connects a panel's opening and closing to the live ads manager. The unit id copied on opening
 * gates both events and is what LoadInter later passes on, so opening has to come first. Without a
 * live manager none of these calls has an effect.
 */
#include "ads/AdHandler.h"

#include "ads/AdsManager.h"
#include "rl/GameObject.h"

namespace game {

void AdHandler::OnEnable() {
    AdsManager* manager = ads();
    if (!manager) {
        return;
    }
    if (const AdUnit* record = manager->interstitialRecord(interstitialPlacement);
        record && record->enabled) {
        interString = record->ad_unit_id;
        interStringSet = true;
    }
    // The flag is not cleared on closing, so a later opening raises the event with the id taken
    // earlier.
    if (interStringSet) {
        enableEvent.invoke();
    }
}

void AdHandler::OnDisable() {
    // Only a panel that closes raises the event: one that goes with its scene (or with the game)
    // must not show an ad on its way out.
    const rl::GameObject* panel = gameObject();
    // A component disabled on a panel that itself stays active does not count as closing.
    const bool closing = panel && !panel->activeInHierarchy() && !destroyed();
    if (closing && ads() && interStringSet) {
        disableEvent.invoke();
    }
}

void AdHandler::ShowInter() {
    if (AdsManager* manager = ads()) {
        manager->ShowInterstitialAd(interstitialPlacement);
    }
}

// Passing false only stores the ad; ShowInter has to follow to show it.
void AdHandler::LoadInter() {
    if (AdsManager* manager = ads()) {
        manager->RequestInterstitialAd(interstitialPlacement, interString, false);
    }
}

void AdHandler::describe(rl::ClassBuilder<AdHandler>& c) {
    c.enumField("interstitialPlacement", &AdHandler::interstitialPlacement, interstitialPlacementMembers())
        .field("enableEvent", &AdHandler::enableEvent)
        .field("disableEvent", &AdHandler::disableEvent)
        .field("interString", &AdHandler::interString)
        .field("interStringSet", &AdHandler::interStringSet)
        .op("ShowInter", &AdHandler::ShowInter)
        .op("LoadInter", &AdHandler::LoadInter);
}

} // namespace game
