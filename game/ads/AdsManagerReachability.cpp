// The ads manager's reachability checks: a probe every 5 s of real time for the whole run, and the
// no-network panel that freezes the game until a test the player asks for succeeds.

#include "ads/AdsManager.h"
#include "ads/Probes.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/World.h"

namespace game {

rl::Routine AdsManager::VerifyingInternet() {
    for (;;) {
        co_await rl::WaitForSecondsRealtime(5.0);
        const double sentAt = world().time().unscaledTime;
        const auto probe = sendProbe(world(), ProbeAddress::Main);
        ++probesSent;
        // The wait keeps only plain values: the routine's own `probe` keeps the request alive.
        const ProbeRequest* pending = probe.get();
        co_await rl::WaitUntil([this, pending, sentAt] { return probeSettled(world(), *pending, sentAt); });
        if (!probe->isDone() || !probe->succeeded()) {
            PingToCheck();
            rl::logInfo("Tarvin Network not working");
        } else if (noInternet && !RetryPanel) {
            // Without a retry panel nobody could ask for a new test: the network coming back lifts the
            // freeze by itself.
            networkBack();
        }
    }
}

void AdsManager::PingToCheck() {
    if (noInternet) {
        return;
    }
    noInternet = true;
    rl::setActive(RetryPanel, true);
    currentTimescale = world().timeScale();
    world().setTimeScale(0.0f);
    if (!gamePaused) {
        currentTimescale = 1.0f;
    }
}

void AdsManager::CheckInternetAgain() {
    const CallNote call(*this, "CheckInternetAgain");
    StartCoroutine(CheckInternet());
}

rl::Routine AdsManager::CheckInternet() {
    rl::setActive(RetryPanel, false);
    rl::setActive(ResoponseWaitPopUp, true);
    co_await rl::WaitForSecondsRealtime(2.0);
    const double sentAt = world().time().unscaledTime;
    const auto probe = sendProbe(world(), ProbeAddress::Main);
    ++probesSent;
    // The wait keeps only plain values: the routine's own `probe` keeps the request alive.
    const ProbeRequest* pending = probe.get();
    co_await rl::WaitUntil([this, pending, sentAt] { return probeSettled(world(), *pending, sentAt); });
    if (probe->isDone() && probe->succeeded()) {
        rl::logInfo("Tarvin Network working");
        networkBack();
    } else {
        rl::setActive(ResoponseWaitPopUp, false);
        rl::setActive(RetryPanel, true);
        rl::logInfo("Tarvin Network not working");
    }
}

void AdsManager::networkBack() {
    rl::setActive(RetryPanel, false);
    rl::setActive(ResoponseWaitPopUp, false);
    world().setTimeScale(currentTimescale);
    noInternet = false;
}

} // namespace game
