#pragma once

#include "game/platform/Analytics.h"
#include "rl/Component.h"
#include "rl/Reflection.h"

namespace game {

// Initialises the second analytics service when its scene starts: on iOS after asking the player's
// permission to track (every answer initialises it), everywhere else at once.
class AnalyticsInit : public rl::Component, public TrackingPermissionListener {
public:
    void Start() override;

    void OnTrackingNotDetermined() override;
    void OnTrackingRestricted() override;
    void OnTrackingDenied() override;
    void OnTrackingAuthorized() override;

    static void describe(rl::ClassBuilder<AnalyticsInit>& c);

private:
    void initializeService();
};

} // namespace game
