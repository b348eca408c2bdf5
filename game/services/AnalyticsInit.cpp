/*
 * Starts gameplay analytics directly, or on iOS by way of the tracking prompt, whose four possible
 * answers lead to the same Initialize call.
 */
#include "services/AnalyticsInit.h"

#include "game/platform/RuntimePlatform.h"
#include "rl/Log.h"
#include "rl/World.h"

namespace game {

void AnalyticsInit::Start() {
    GameplayAnalytics* analytics = world().service<GameplayAnalytics>();
    if (!analytics) {
        rl::logWarning("no gameplay analytics service is set up: gameplay events are not kept");
        return;
    }
    if (runtimePlatform(world()) == RuntimePlatform::IPhonePlayer) {
        // This component is passed as the listener, so Initialize waits for one of the OnTracking
        // callbacks below.
        analytics->RequestTrackingAuthorization(world(), *this);
        return;
    }
    analytics->Initialize();
}

void AnalyticsInit::OnTrackingNotDetermined() {
    initializeService();
}

void AnalyticsInit::OnTrackingRestricted() {
    initializeService();
}

void AnalyticsInit::OnTrackingDenied() {
    initializeService();
}

void AnalyticsInit::OnTrackingAuthorized() {
    initializeService();
}

// Looks the service up afresh because the answer arrives through a callback; without a service it
// does nothing.
void AnalyticsInit::initializeService() {
    if (GameplayAnalytics* analytics = world().service<GameplayAnalytics>()) {
        analytics->Initialize();
    }
}

void AnalyticsInit::describe(rl::ClassBuilder<AnalyticsInit>&) {}

} // namespace game
