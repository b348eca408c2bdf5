#include "services/ServicesInitialize.h"

#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/Ref.h"
#include "rl/World.h"

#include <string>

namespace game {

void ServicesInitialize::Start() {
    InitializeServices();
}

void ServicesInitialize::InitializeServices() {
    rl::World& w = world();
    // The answer comes on the main thread in a later frame; by then this component may be gone.
    rl::Ref<ServicesInitialize> self(this);
    auto done = [self](const DependencyCheckResult& result) {
        if (ServicesInitialize* live = self.get()) {
            live->world().safeCall(*live, "InitializeServices",
                                   [live, &result] { live->OnDependenciesChecked(result); });
        }
    };
    if (AnalyticsService* analytics = w.service<AnalyticsService>()) {
        analytics->CheckAndFixDependenciesAsync(w, std::move(done));
        return;
    }
    // A world without analytics (a bare test world) still needs the remote configuration: the check
    // counts as passed.
    rl::logWarning("no analytics service is set up: analytics events are not kept");
    w.mainThread().post([done = std::move(done)] { done(DependencyCheckResult{}); });
}

void ServicesInitialize::OnDependenciesChecked(const DependencyCheckResult& result) {
    if (result.failed()) {
        rl::logError("Analytics service could not start: " + *result.error);
        OnInitializationFailed.invoke(*result.error);
        return;
    }
    // A status other than Available still lets the service run.
    if (result.status != DependencyStatus::Available) {
        rl::logWarning("Analytics dependencies: " + std::string(toString(result.status)));
    }
    OnInitialized.invoke();
    if (AnalyticsService* analytics = world().service<AnalyticsService>()) {
        analytics->SetAnalyticsCollectionEnabled(true);
    }
    rl::logInfo("Analytics service initialized");
    FetchRemoteConfigIfMissing();
}

void ServicesInitialize::FetchRemoteConfigIfMissing() {
    RemoteConfig* config = remoteConfig.get();
    if (!config) {
        rl::logWarning("ServicesInitialize on " + gameObject()->name() +
                       ": no RemoteConfig is set; the ad configuration is not fetched");
        return;
    }
    if (!config->fetched) {
        config->CheckRemoteConfigValues();
    }
}

void ServicesInitialize::describe(rl::ClassBuilder<ServicesInitialize>& c) {
    c.field("OnInitialized", &ServicesInitialize::OnInitialized)
        .field("remoteConfig", &ServicesInitialize::remoteConfig)
        .field("initialized", &ServicesInitialize::initialized)
        .op("InitializeServices", &ServicesInitialize::InitializeServices);
}

} // namespace game
