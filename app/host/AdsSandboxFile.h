#pragma once

#include "backends/ads/SandboxBehaviour.h"
#include "game/platform/AdsSdk.h"
#include "game/platform/ConsentApi.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace backends {
class SandboxAdNetwork;
class SandboxConsent;
class SandboxReachability;
class HttpProbe;
} // namespace backends

namespace app {

// The network the reachability probes see: without a probe address the sandbox network answers them
// as `online` says; with one they are real GET requests to it.
struct NetworkSettings {
    bool online = true;
    double latency = 0.1;       // seconds the sandbox takes to answer a probe
    std::string probeUrl;       // "" for the sandbox; else an http:// or https:// address
    std::string secondProbeUrl; // for the stand-alone retry control; "" for the main one
    double probeTimeout = 5.0;  // seconds a real probe may take to connect, and then to read

    bool operator==(const NetworkSettings&) const = default;
};

// How the sandbox ads network and its consent flow answer, as the game's settings give it
// (content/config/ads_sandbox.json, or the file of --ads-sandbox; the format is in docs/ads-sandbox.md).
struct AdsSandboxSettings {
    double startLatency = 1.0;
    // Every format, so that a file that leaves one out still sets it to the defaults.
    std::map<game::AdFormat, backends::AdBehaviour> formats{{game::AdFormat::Banner, {}},
                                                            {game::AdFormat::Interstitial, {}},
                                                            {game::AdFormat::Rewarded, {}},
                                                            {game::AdFormat::AppOpen, {}}};
    std::map<std::string, backends::AdBehaviour> units;
    backends::ConsentBehaviour consent;
    NetworkSettings network;

    bool operator==(const AdsSandboxSettings&) const = default;
};

// Reads the settings from a file's text. Every value that can't be used (a wrong type, out of range,
// an unknown key) adds one problem naming the file, the value's JSON path and what is wrong, and
// that value keeps its default; a text that is not a JSON object gives all defaults.
AdsSandboxSettings parseAdsSandbox(std::string_view text, const std::string& fileName,
                                   std::vector<std::string>& problems);

// Reads a settings file and logs its problems as errors. A file that isn't there is a problem only
// when it was asked for (required); the shipped default file may be left out.
AdsSandboxSettings loadAdsSandboxFile(const std::filesystem::path& file, bool required);

// Checks a sandbox settings file as the game reads it: each problem as the game would log it; empty
// when the file is good (or missing and not `required`).
std::vector<std::string> checkAdsSandboxFile(const std::filesystem::path& file, bool required);

void applyAdsSandbox(const AdsSandboxSettings& settings, backends::SandboxAdNetwork& network,
                     backends::SandboxConsent& consent);

// Sets up the reachability probes from the settings; a probe address given on the command line
// (`--probe-url`) goes before the file's.
void applyNetworkSettings(const NetworkSettings& settings, const std::string& probeUrlFlag,
                          backends::SandboxReachability& sandbox, backends::HttpProbe& http);

// Whether a probe address can be used; what is wrong with it otherwise.
std::optional<std::string> probeUrlProblem(std::string_view url);

// A consent status by name (undetermined, not-required, required, obtained) or number (0 to 3).
std::optional<game::ConsentStatus> consentStatusFromName(std::string_view name);

} // namespace app
