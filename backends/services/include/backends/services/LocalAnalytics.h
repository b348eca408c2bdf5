#pragma once

#include "backends/services/EventLog.h"
#include "game/platform/Analytics.h"

#include <atomic>
#include <mutex>

namespace backends {

// The analytics service (and the start-up check it shares with the remote configuration service)
// on the desktop: events go to the local event log. What the dependency check reports is settable,
// so that every outcome can be played: a status (Available by default) or an error.
class LocalAnalytics final : public game::AnalyticsService {
public:
    explicit LocalAnalytics(EventLog& log);

    void setDependencyStatus(game::DependencyStatus status);
    void setDependencyError(std::string error);

    void CheckAndFixDependenciesAsync(rl::World& world,
                                      std::function<void(const game::DependencyCheckResult&)> done) override;
    void SetAnalyticsCollectionEnabled(bool enabled) override;
    bool AnalyticsCollectionEnabled() const override;
    void LogEvent(std::string_view name, const game::EventParameters& parameters = {}) override;

    int checksStarted() const { return checks_; }

private:
    EventLog& log_;
    mutable std::mutex mutex_;
    game::DependencyCheckResult result_;
    std::atomic<bool> collection_{false};
    int checks_ = 0;
};

// The second analytics service on the desktop: its events go to the same event log once it is
// initialised. The tracking permission is answered with the settable `answer` (Authorized by default).
class LocalGameplayAnalytics final : public game::GameplayAnalytics {
public:
    enum class Answer { NotDetermined, Restricted, Denied, Authorized };

    explicit LocalGameplayAnalytics(EventLog& log);

    Answer answer = Answer::Authorized;

    void RequestTrackingAuthorization(rl::World& world, game::TrackingPermissionListener& listener) override;
    void Initialize() override;
    bool IsInitialized() const override;
    void LogEvent(std::string_view name, const game::EventParameters& parameters = {}) override;

    int permissionRequests() const { return requests_; }

private:
    EventLog& log_;
    std::atomic<bool> initialized_{false};
    int requests_ = 0;
};

} // namespace backends
