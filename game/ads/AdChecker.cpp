#include "ads/AdChecker.h"

#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/World.h"

namespace game {

void AdChecker::write(const rl::Ref<rl::ui::Text>& label, const char* text) {
    if (rl::ui::Text* t = label.get()) {
        t->text = text;
    }
}

void AdChecker::OnEnable() {
    timer = 10;
    once = false;
    rl::setActive(btns, false);
    rl::setActive(timer_obj, true);
    StartCoroutine(countdown());
}

void AdChecker::OnDisable() {
    // Its routines end with the panel.
    timer = 10;
    once = false;
}

// 0.1 s, then a step every 1.25 s of real time: ten steps count down, the eleventh finds nothing
// came (13.85 s after the panel opened) and says so again at every step after that.
rl::Routine AdChecker::countdown() {
    co_await rl::WaitForSecondsRealtime(0.1);
    if (!once) {
        once = true;
        write(status_txt_1, kWaiting);
    }
    while (gameObject()->activeInHierarchy()) {
        co_await rl::WaitForSecondsRealtime(1.25);
        if (timer > 0) {
            --timer;
        } else {
            write(status_txt_1, kNoAd);
            write(status_txt, kNoAd);
            rl::setActive(btns, true);
            rl::setActive(timer_obj, false);
        }
    }
}

void AdChecker::retry_ad_call() {
    if (!world().facilities().application.internetReachable()) {
        write(status_txt, "Check Your Internet");
        return;
    }
    timer = 10;
    write(status_txt_1, kWaiting);
    // The running countdown goes on: two now count the same steps down.
    StartCoroutine(countdown());
    rl::setActive(btns, false);
    rl::setActive(timer_obj, true);
}

void AdChecker::cancel_ad() {
    write(status_txt_1, kWaiting);
    gameObject()->SetActive(false);
}

void AdChecker::no_ad_case() {
    cancel_ad();
}

void AdChecker::cross_panel() {
    gameObject()->SetActive(false);
}

void AdChecker::req() {
    if (!once) {
        once = true;
        write(status_txt_1, kWaiting);
    }
}

void AdChecker::describe(rl::ClassBuilder<AdChecker>& c) {
    c.field("status_txt", &AdChecker::status_txt)
        .field("status_txt_1", &AdChecker::status_txt_1)
        .field("timer", &AdChecker::timer)
        .field("once", &AdChecker::once)
        .field("btns", &AdChecker::btns)
        .field("timer_obj", &AdChecker::timer_obj)
        .op("retry_ad_call", &AdChecker::retry_ad_call)
        .op("cancel_ad", &AdChecker::cancel_ad)
        .op("cross_panel", &AdChecker::cross_panel)
        .op("req", &AdChecker::req)
        .op("no_ad_case", &AdChecker::no_ad_case);
}

} // namespace game
