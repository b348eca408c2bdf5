#pragma once

#include "backends/ads/SandboxBehaviour.h"
#include "game/platform/AdsSdk.h"

#include <optional>
#include <string>
#include <string_view>

namespace app {

// The words of a scenario's ads and consent commands, read the same way when the script is checked
// and when it is played.

// banner, interstitial, rewarded or app-open.
std::optional<game::AdFormat> adFormatFromWord(std::string_view word);

// Sets one setting of an ad format's or unit's behaviour (fill, latency, load-error, ...) from its
// word; what is wrong with it, or an empty text when it was set.
std::string setAdSetting(backends::AdBehaviour& behaviour, const std::string& setting,
                         const std::string& value);

// Sets one setting of the consent flow (status, latency, update-error, ...) likewise.
std::string setConsentSetting(backends::ConsentBehaviour& behaviour, const std::string& setting,
                              const std::string& value);

} // namespace app
