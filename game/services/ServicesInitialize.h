#pragma once

#include "ads/RemoteConfig.h"
#include "game/platform/Analytics.h"
#include "rl/Component.h"
#include "rl/Event.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "services/InitializationFailedEvent.h"

namespace game {

// Brings up the analytics service (which carries the remote configuration service as well), turns
// analytics collection on and starts the fetch of the remote ad configuration. The ads manager calls
// InitializeServices again whenever it needs the configuration and it has not arrived yet; every call
// runs the whole start-up again, and several may be under way at once.
class ServicesInitialize : public rl::Component {
public:
    rl::Event OnInitialized;
    InitializationFailedEvent OnInitializationFailed;
    rl::Ref<RemoteConfig> remoteConfig;
    // The remote ad configuration has been fetched and applied. Only a completed configuration fetch
    // sets it, never the start-up.
    bool initialized = false;

    void Start() override;

    void InitializeServices();

    static void describe(rl::ClassBuilder<ServicesInitialize>& c);

private:
    // Starts the fetch of the remote ad configuration unless it has been fetched already.
    void FetchRemoteConfigIfMissing();
    void OnDependenciesChecked(const DependencyCheckResult& result);
};

} // namespace game
