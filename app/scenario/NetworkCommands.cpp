// The reachability probes: where they go, their time-out, a web server on 127.0.0.1 for them to ask,
// and how many the game has sent.
//   probe-url URL             probes go to that http(s) address ("" for the sandbox network)
//   probe-timeout S           a real probe's connection and read time-out, in seconds
//   probe-server up|down|slow|error CODE
//                             a web server on 127.0.0.1 for the probes (up aims them at it): answering,
//                             refusing connections, holding answers past the time-out, or answering CODE
//   expect probes N           the game has sent N probes (to any address)
#include "backends/ads/SandboxReachability.h"
#include "backends/net/HttpProbe.h"
#include "host/AdsSandboxFile.h"
#include "host/GameHost.h"
#include "scenario/Commands.h"
#include "scenario/Numbers.h"
#include "scenario/ProbeServer.h"

#include <chrono>
#include <memory>

namespace app {

namespace {

// The run's probe server, made by its first `probe-server up` and kept until the process ends; one
// scenario runs per process.
std::unique_ptr<ProbeServer>& probeServer() {
    static std::unique_ptr<ProbeServer> server;
    return server;
}

} // namespace

void addNetworkCommands(CommandTable& t) {
    t.add(Command{"probe-url", 1, 1, Phase::Any,
                  [](const auto& a) {
                      if (!a[0].empty()) {
                          if (const auto why = probeUrlProblem(a[0])) {
                              return "probe-url " + *why + " (\"\" for the sandbox network)";
                          }
                      }
                      return std::string();
                  },
                  [](const ScenarioStep& s, RunContext& run) {
                      GameHost* host = run.host;
                      run.onPlatform([host, url = s.args[0]] { host->httpProbe()->setAddresses(url); });
                  }});
    t.add(Command{"probe-timeout", 1, 1, Phase::Any,
                  [](const auto& a) {
                      std::string why;
                      return readReal(a[0], 0.001, 600.0, why) ? std::string() : "probe-timeout: " + why;
                  },
                  [](const ScenarioStep& s, RunContext& run) {
                      std::string why;
                      const auto ms = std::chrono::milliseconds(
                          static_cast<long long>(*readReal(s.args[0], 0.001, 600.0, why) * 1000.0));
                      GameHost* host = run.host;
                      run.onPlatform([host, ms] { host->httpProbe()->setTimeout(ms); });
                  }});
    t.add(Command{
        "probe-server", 1, 2, Phase::Any,
        [](const auto& a) {
            const bool error = a[0] == "error";
            if ((a[0] != "up" && a[0] != "down" && a[0] != "slow" && !error) || (a.size() == 2) != error) {
                return std::string("probe-server takes up, down, slow or error CODE");
            }
            std::string why;
            if (error && !readWhole(a[1], 100, 599, why)) {
                return "probe-server error takes an HTTP status from 100 to 599: " + why;
            }
            return std::string();
        },
        [](const ScenarioStep& s, RunContext& run) {
            auto& server = probeServer();
            const std::string& mode = s.args[0];
            if (!server) {
                if (mode != "up") {
                    throw StepFailure{1, "probe-server " + mode +
                                             " needs the server started first ('probe-server up')"};
                }
                server = std::make_unique<ProbeServer>();
            }
            if (mode == "up") {
                std::string error;
                if (!server->up(error)) {
                    throw StepFailure{1, error};
                }
                server->answer(200);
                GameHost* host = run.host;
                run.onPlatform([host, url = server->url()] { host->httpProbe()->setAddresses(url); });
            } else if (mode == "down") {
                server->down();
            } else if (mode == "slow") {
                server->slow();
            } else {
                std::string why;
                server->answer(static_cast<int>(*readWhole(s.args[1], 100, 599, why)));
            }
        }});
    t.add(Expectation{"probes", 1, 1,
                      [](const auto& w) {
                          std::string why;
                          return readCount(w[1], why) ? std::string()
                                                      : "expect probes takes a count, not '" + w[1] + "'";
                      },
                      [](const auto& w, RunContext& run) {
                          run.world();
                          const int n = run.host->httpProbe()->sent() + run.host->sandboxNetwork()->sent();
                          Outcome o;
                          o.expected = w[1] + " probe(s) sent";
                          o.found = std::to_string(n);
                          o.ok = o.found == w[1];
                          return o;
                      }});
}

} // namespace app
