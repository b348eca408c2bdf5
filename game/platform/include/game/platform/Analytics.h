#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace rl {
class World;
}

namespace game {

// What the start-up check of the analytics service found about the libraries it needs. Anything but
// Available still lets the service run, in a reduced way.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};

inline std::string_view toString(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::UnavailableDisabled:
        return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
        return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
        return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
        return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdating:
        return "UnavailableUpdating";
    case DependencyStatus::UnavailableUpdaterequired:
        return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableOther:
        return "UnavailableOther";
    }
    return "UnavailableOther";
}

// How the check ended: with a status, or with an error (the check itself failed).
struct DependencyCheckResult {
    DependencyStatus status = DependencyStatus::Available;
    std::optional<std::string> error;

    bool failed() const { return error.has_value(); }
};

// One named value sent with an analytics event.
using EventValue = std::variant<std::int64_t, double, std::string>;
using EventParameters = std::vector<std::pair<std::string, EventValue>>;

// The analytics service, which also carries the remote configuration service: both share its one
// start-up check.
class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;

    // Starts the check-and-fix of the service's dependencies. `done` never runs inside this call: it is
    // posted to the main thread of `world` and runs there, in a later frame.
    virtual void CheckAndFixDependenciesAsync(rl::World& world,
                                              std::function<void(const DependencyCheckResult&)> done) = 0;

    // While collection is off, events are dropped.
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual bool AnalyticsCollectionEnabled() const = 0;

    virtual void LogEvent(std::string_view name, const EventParameters& parameters = {}) = 0;
};

// The answer to the request for permission to track the player across apps (asked on iOS only).
class TrackingPermissionListener {
public:
    virtual ~TrackingPermissionListener() = default;
    virtual void OnTrackingNotDetermined() = 0;
    virtual void OnTrackingRestricted() = 0;
    virtual void OnTrackingDenied() = 0;
    virtual void OnTrackingAuthorized() = 0;
};

// The second analytics service: gameplay events, on once initialised.
class GameplayAnalytics {
public:
    virtual ~GameplayAnalytics() = default;

    // Asks the player for permission to track; the answer reaches `listener` on the main thread of
    // `world`. Only the iOS player has this request.
    virtual void RequestTrackingAuthorization(rl::World& world, TrackingPermissionListener& listener) = 0;
    // Idempotent; events sent before it are dropped.
    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;

    virtual void LogEvent(std::string_view name, const EventParameters& parameters = {}) = 0;
};

} // namespace game
