/*
 * Carries the ad configuration from the remote service to the ads manager through a chain of
 * callbacks: a fetch leads to fetchEnded, a successful one to an activation, and that to
 * activated, which reads the document and hands it over. Each step looks the service up again and
 * gives up if it is gone. A chain that breaks off leaves fetched false, so a later StartFetching
 * begins again from the fetch.
 */
#include "ads/RemoteConfig.h"

#include "ads/AdConfigReader.h"
#include "ads/AdsManager.h"
#include "game/platform/RemoteConfigService.h"
#include "rl/AsyncOperation.h"
#include "rl/Log.h"
#include "rl/Ref.h"
#include "rl/World.h"
#include "services/ServicesInitialize.h"

namespace game {

void RemoteConfig::StartFetching() {
    if (!fetched) {
        CheckRemoteConfigValues();
    }
}

std::shared_ptr<rl::AsyncOperation> RemoteConfig::CheckRemoteConfigValues() {
    rl::logInfo("Fetching data...");
    RemoteConfigService* service = world().service<RemoteConfigService>();
    if (!service) {
        rl::logError("No remote configuration service: the ad configuration cannot be fetched");
        return nullptr;
    }
    // A cache expiry of zero: every fetch asks the server.
    rl::Ref<RemoteConfig> self(this);
    return service->FetchAsync(std::chrono::seconds(0), [self](bool completed) {
        // The answer may come after this component has gone; the reference is then null and the
        // answer is dropped.
        if (RemoteConfig* me = self.get()) {
            me->fetchEnded(completed);
        }
    });
}

void RemoteConfig::fetchEnded(bool completed) {
    if (!completed) {
        rl::logError("Retrieval hasn't finished.");
        return;
    }
    RemoteConfigService* service = world().service<RemoteConfigService>();
    if (!service) {
        rl::logError("Retrieval hasn't finished.");
        return;
    }
    const FetchInfo info = service->info();
    // A completed fetch may still have failed, so the service's own status decides whether to
    // activate.
    if (info.lastFetchStatus != LastFetchStatus::Success) {
        rl::logError(std::string("FetchComplete") + " was unsuccessful\n" + "LastFetchStatus" + ": " +
                     lastFetchStatusName(info.lastFetchStatus));
        return;
    }
    rl::Ref<RemoteConfig> self(this);
    // Whatever the activation's result, the values it left active are read.
    service->ActivateAsync([self](bool) {
        if (RemoteConfig* me = self.get()) {
            me->activated();
        }
    });
}

void RemoteConfig::activated() {
    RemoteConfigService* service = world().service<RemoteConfigService>();
    if (!service) {
        return;
    }
    rl::logInfo("Remote data loaded and ready for use. Last fetch time " + service->info().fetchTime + ".");
    // Stored before any check, so after a failure this field holds the text that was rejected, or
    // nothing if the value was empty.
    _configData = service->GetValue(kConfigKey);
    const std::string origin = service->info().source;
    if (_configData.empty()) {
        rl::logError(adConfigLabel(kConfigKey, origin) +
                     " is missing or empty; ads stay off until a later fetch brings it");
        return;
    }
    std::optional<Root> root = readAdConfig(_configData, kConfigKey, origin);
    if (!root) {
        return; // logged by the reader; the next start-up fetches again
    }
    // Replaced only by a document that could be read; an empty or unreadable one leaves the
    // earlier configuration in place. It is set before the manager is looked for, so configData
    // can be present while fetched is still false.
    configData = std::make_shared<const Root>(std::move(*root));
    AdsManager* manager = ads();
    if (!manager) {
        rl::logError("No live ads manager to hand the remote ad configuration to");
        return;
    }
    manager->UpdateRemote(configData);
    // Set only after the handover: with no live manager the return above leaves it false, and the
    // next StartFetching fetches again.
    fetched = true;
    // The ad operations test this flag to decide whether the services start-up must run again.
    if (ServicesInitialize* services = manager->servicesInitialize.get()) {
        services->initialized = true;
    }
}

void RemoteConfig::describe(rl::ClassBuilder<RemoteConfig>& c) {
    c.field("fetched", &RemoteConfig::fetched)
        .field("_configData", &RemoteConfig::_configData)
        .op("StartFetching", &RemoteConfig::StartFetching);
}

} // namespace game
