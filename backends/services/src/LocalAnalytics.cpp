/*
 * Feeds two analytics services into one event log, each under its own service name and behind its
 * own switch: collection enabled for one, Initialize for the other. Both switches start off, and
 * events logged before then are dropped, not held back for later. The dependency check and the
 * tracking permission answer through the main-thread queue, with the outcome set at the time of
 * the call.
 */
#include "backends/services/LocalAnalytics.h"

#include "rl/World.h"

namespace backends {

LocalAnalytics::LocalAnalytics(EventLog& log) : log_(log) {}

void LocalAnalytics::setDependencyStatus(game::DependencyStatus status) {
    std::lock_guard lock(mutex_);
    // Replaces the whole result, so an error set earlier is cleared along with the status.
    result_ = game::DependencyCheckResult{status, std::nullopt};
}

void LocalAnalytics::setDependencyError(std::string error) {
    std::lock_guard lock(mutex_);
    // The error comes with an unavailable status, so a caller that looks only at the status sees
    // the failure as well.
    result_ = game::DependencyCheckResult{game::DependencyStatus::UnavailableOther, std::move(error)};
}

void LocalAnalytics::CheckAndFixDependenciesAsync(
    rl::World& world, std::function<void(const game::DependencyCheckResult&)> done) {
    game::DependencyCheckResult result;
    {
        std::lock_guard lock(mutex_);
        // Copied under the lock, so a setter called before the task runs affects only later
        // checks.
        result = result_;
        ++checks_;
    }
    // Nothing to fix on the desktop: the answer is ready at once and arrives in the next frame, so a
    // headless run sees it on the same frame every time.
    world.mainThread().post([done = std::move(done), result = std::move(result)] {
        // An empty callback is accepted; the check is counted all the same.
        if (done) {
            done(result);
        }
    });
}

void LocalAnalytics::SetAnalyticsCollectionEnabled(bool enabled) {
    collection_ = enabled;
}

bool LocalAnalytics::AnalyticsCollectionEnabled() const {
    return collection_;
}

void LocalAnalytics::LogEvent(std::string_view name, const game::EventParameters& parameters) {
    if (collection_) {
        log_.write("analytics", name, parameters);
    }
}

LocalGameplayAnalytics::LocalGameplayAnalytics(EventLog& log) : log_(log) {}

void LocalGameplayAnalytics::RequestTrackingAuthorization(rl::World& world,
                                                          game::TrackingPermissionListener& listener) {
    ++requests_;
    const Answer given = answer;
    // The listener is held by reference, so it must live until the queue has run this task. The
    // answer is a copy, and changing `answer` meanwhile has no effect on it.
    world.mainThread().post([&listener, given] {
        switch (given) {
        case Answer::NotDetermined:
            listener.OnTrackingNotDetermined();
            break;
        case Answer::Restricted:
            listener.OnTrackingRestricted();
            break;
        case Answer::Denied:
            listener.OnTrackingDenied();
            break;
        case Answer::Authorized:
            listener.OnTrackingAuthorized();
            break;
        }
    });
}

void LocalGameplayAnalytics::Initialize() {
    initialized_ = true;
}

bool LocalGameplayAnalytics::IsInitialized() const {
    return initialized_;
}

void LocalGameplayAnalytics::LogEvent(std::string_view name, const game::EventParameters& parameters) {
    if (initialized_) {
        log_.write("gameplay", name, parameters);
    }
}

} // namespace backends
