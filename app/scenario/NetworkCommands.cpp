#include "scenario/NetworkCommands.h"

#include "backends/ads/SandboxReachability.h"
#include "backends/net/HttpProbe.h"
#include "host/AdsSandboxFile.h"
#include "host/GameHost.h"
#include "scenario/ProbeServer.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace app {

namespace {

bool isSeconds(const std::string& s) {
    if (s.empty()) {
        return false;
    }
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(v) && v > 0 && v <= 600;
}

bool isStatus(const std::string& s) {
    return s.size() == 3 && s.find_first_not_of("0123456789") == std::string::npos && s[0] >= '1' &&
           s[0] <= '5';
}

} // namespace

std::optional<NetworkVerb> networkVerb(std::string_view verb) {
    if (verb == "probe-url" || verb == "probe-timeout") {
        return NetworkVerb{1, 1};
    }
    if (verb == "probe-server") {
        return NetworkVerb{1, 2};
    }
    return std::nullopt;
}

std::string checkNetworkStep(const ScenarioStep& s) {
    const auto& a = s.args;
    if (s.verb == "probe-url") {
        if (!a[0].empty()) {
            if (const auto why = probeUrlProblem(a[0])) {
                return "probe-url " + *why + " (\"\" for the sandbox network)";
            }
        }
    } else if (s.verb == "probe-timeout") {
        if (!isSeconds(a[0])) {
            return "probe-timeout takes seconds above 0, at most 600, not '" + a[0] + "'";
        }
    } else if (s.verb == "probe-server") {
        const bool error = a[0] == "error";
        if ((a[0] != "up" && a[0] != "down" && a[0] != "slow" && !error) || (a.size() == 2) != error) {
            return "probe-server takes up, down, slow or error CODE";
        }
        if (error && !isStatus(a[1])) {
            return "probe-server error takes an HTTP status from 100 to 599, not '" + a[1] + "'";
        }
    }
    return {};
}

std::string checkProbesExpectation(const ScenarioStep& s) {
    const std::string& n = s.args[1];
    if (n.empty() || n.size() > 9 || n.find_first_not_of("0123456789") != std::string::npos) {
        return "expect probes takes a count, not '" + n + "'";
    }
    return {};
}

NetworkCommands::NetworkCommands() = default;
NetworkCommands::~NetworkCommands() = default;

std::string NetworkCommands::run(const ScenarioStep& s, GameHost& host,
                                 const std::function<void(std::function<void()>)>& onPlatform) {
    const auto& a = s.args;
    GameHost* h = &host;
    if (s.verb == "probe-url") {
        onPlatform([h, url = a[0]] { h->httpProbe()->setAddresses(url); });
        return {};
    }
    if (s.verb == "probe-timeout") {
        const auto ms =
            std::chrono::milliseconds(static_cast<long long>(std::strtod(a[0].c_str(), nullptr) * 1000));
        onPlatform([h, ms] { h->httpProbe()->setTimeout(ms); });
        return {};
    }
    // probe-server
    if (!server_) {
        if (a[0] != "up") {
            return "probe-server " + a[0] + " needs the server started first ('probe-server up')";
        }
        server_ = std::make_unique<ProbeServer>();
    }
    if (a[0] == "up") {
        std::string error;
        if (!server_->up(error)) {
            return error;
        }
        server_->answer(200);
        onPlatform([h, url = server_->url()] { h->httpProbe()->setAddresses(url); });
    } else if (a[0] == "down") {
        server_->down();
    } else if (a[0] == "slow") {
        server_->slow();
    } else {
        server_->answer(std::atoi(a[1].c_str()));
    }
    return {};
}

bool NetworkCommands::expectProbes(const ScenarioStep& s, GameHost& host, std::string& expected,
                                   std::string& found) {
    const int n = (host.httpProbe() ? host.httpProbe()->sent() : 0) +
                  (host.sandboxNetwork() ? host.sandboxNetwork()->sent() : 0);
    expected = s.args[1] + " probe(s) sent";
    found = std::to_string(n);
    return found == s.args[1];
}

} // namespace app
