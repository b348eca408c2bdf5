#pragma once

#include "ads/AdConfig.h"
#include "rl/Component.h"
#include "rl/Reflection.h"

#include <memory>
#include <string>

namespace rl {
class AsyncOperation;
}

namespace game {

// Fetches the remote ad configuration from the world's remote configuration service, activates it,
// reads the document under "Ads_Handler_V_28" and hands it to the live ads manager, once per run.
// It does nothing by itself: the services start-up tells it to fetch.
class RemoteConfig : public rl::Component {
public:
    static constexpr const char* kConfigKey = "Ads_Handler_V_28";

    std::shared_ptr<const Root> configData; // none before the first successful activation
    bool fetched = false;                   // a document has been handed over; no more fetches
    std::string _configData;                // the raw document

    // Fetches unless a configuration has already been handed over.
    void StartFetching();
    // Starts a fetch; the operation is done when the fetch has ended. Null when the world has no
    // remote configuration service.
    std::shared_ptr<rl::AsyncOperation> CheckRemoteConfigValues();

    static void describe(rl::ClassBuilder<RemoteConfig>& c);

private:
    void fetchEnded(bool completed);
    void activated();
};

} // namespace game
