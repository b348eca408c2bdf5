#include "services/Notify.h"

#include "menus/MenuManager.h"
#include "rl/GameObject.h"

namespace game {

void Notify::OnEnable() {
    if (adscreen) {
        InvokeRepeating("count_down", 1.0f, 1.0f);
    } else {
        InvokeRepeating("notifiy_done", 2.0f, 2.0f);
    }
}

void Notify::OnDisable() {
    // A panel closed from outside stops its countdown, so that it neither pops its follow-up panel up
    // later nor counts twice as fast when it is shown again.
    if (IsInvoking()) {
        CancelInvoke();
        timer = 3;
    }
}

void Notify::setMenuTimer(bool value) {
    if (MenuManager* menu = MenuManager::instance.get()) {
        menu->istimer = value;
    }
}

void Notify::count_down() {
    if (timer > 0) {
        --timer;
        return;
    }
    CancelInvoke();
    timer = 3;
    rl::setActive(notification_panel, true);
    gameObject()->SetActive(false);
    setMenuTimer(true);
}

void Notify::notifiy_done() {
    if (timer > 0) {
        --timer;
        return;
    }
    CancelInvoke();
    timer = 3;
    gameObject()->SetActive(false);
    setMenuTimer(false);
}

void Notify::cancel_check() {
    CancelInvoke();
    timer = 3;
    setMenuTimer(false);
}

void Notify::describe(rl::ClassBuilder<Notify>& c) {
    c.field("timer", &Notify::timer)
        .field("notification", &Notify::notification)
        .field("adscreen", &Notify::adscreen)
        .field("notification_panel", &Notify::notification_panel)
        .op("count_down", &Notify::count_down)
        .op("notifiy_done", &Notify::notifiy_done)
        .op("cancel_check", &Notify::cancel_check);
}

} // namespace game
