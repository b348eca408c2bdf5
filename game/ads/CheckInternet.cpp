#include "ads/CheckInternet.h"

#include "ads/Probes.h"
#include "rl/World.h"

namespace game {

bool CheckInternet::isinternet = false;
rl::LiveRef<CheckInternet> CheckInternet::instance;

void CheckInternet::Start() {
    instance = this;
    StartCoroutine(probeLoop());
}

rl::Routine CheckInternet::probeLoop() {
    for (;;) {
        const double sentAt = world().time().unscaledTime;
        const auto probe = sendProbe(world(), ProbeAddress::Main);
        // The wait keeps only plain values: the routine's own `probe` keeps the request alive.
        const ProbeRequest* pending = probe.get();
        co_await rl::WaitUntil([this, pending, sentAt] { return probeSettled(world(), *pending, sentAt); });
        ++probesAnswered;
        isinternet = probe->isDone() && probe->succeeded();
        world().setTimeScale(isinternet ? 1.0f : 0.0f);
        // The next probe goes at once; waiting for an answer spaces them by at least a frame.
    }
}

void CheckInternet::retry_internet_check() {
    StartCoroutine(retryCheck());
}

rl::Routine CheckInternet::retryCheck() {
    co_await rl::WaitForSecondsRealtime(2.0);
    const double sentAt = world().time().unscaledTime;
    const auto probe = sendProbe(world(), ProbeAddress::Second);
    // The wait keeps only plain values: the routine's own `probe` keeps the request alive.
    const ProbeRequest* pending = probe.get();
    co_await rl::WaitUntil([this, pending, sentAt] { return probeSettled(world(), *pending, sentAt); });
    if (!probe->isDone() || !probe->succeeded()) {
        isinternet = false;
    } else {
        isinternet = true;
        world().setTimeScale(1.0f);
    }
}

void CheckInternet::panel_show() {
    world().setTimeScale(0.0f);
}

void CheckInternet::panel_close() {
    world().setTimeScale(1.0f);
}

void CheckInternet::describe(rl::ClassBuilder<CheckInternet>& c) {
    c.field("probesAnswered", &CheckInternet::probesAnswered)
        .op("retry_internet_check", &CheckInternet::retry_internet_check)
        .op("panel_show", &CheckInternet::panel_show)
        .op("panel_close", &CheckInternet::panel_close);
}

} // namespace game
