// The remote configuration: the service's answer (an object of key to text), then the ad configuration
// document under the ads' key read into its records.
#include "FuzzSetup.h"
#include "ads/AdConfigReader.h"
#include "backends/net/RemoteConfigClient.h"

#include <string>

ROUTELINE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::text(data, size);
    std::string error;
    if (const auto values = backends::parseRemoteValues(text, error)) {
        if (const auto it = values->find("Ads_Handler_V_28"); it != values->end()) {
            (void)game::readAdConfig(it->second, "fuzz");
        }
    }
    // The document itself, as a configuration file that holds it directly would give it.
    (void)game::readAdConfig(text, "fuzz");
    return 0;
}
