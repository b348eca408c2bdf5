#pragma once

#include "scenario/ScenarioScript.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace app {

class GameHost;
class ProbeServer;

// The scenario commands of the reachability probes, kept apart from the runner's own:
//   probe-url URL             probes go to that http(s) address ("" for the sandbox network)
//   probe-timeout S           a real probe's connection and read time-out, in seconds
//   probe-server up|down|slow|error CODE
//                             a web server on 127.0.0.1 for the probes (up aims them at it): answering,
//                             refusing connections, holding answers past the time-out, or answering CODE
//   expect probes N           the game has sent N probes (to any address)
// They may come before the start and at any time after it (docs/scenario.md).

// Whether the verb is one of these, and its word counts.
struct NetworkVerb {
    std::size_t minArgs;
    std::size_t maxArgs;
};
std::optional<NetworkVerb> networkVerb(std::string_view verb);
// What is wrong with the words of a step of these verbs; empty when they are fine.
std::string checkNetworkStep(const ScenarioStep& step);
// What is wrong with `expect probes ...`; empty when fine.
std::string checkProbesExpectation(const ScenarioStep& step);

// What the commands keep for the run.
class NetworkCommands {
public:
    NetworkCommands();
    ~NetworkCommands();

    // Carries out a step. `onPlatform` applies a change to the platform now or when the world is made.
    // What went wrong, or an empty text.
    std::string run(const ScenarioStep& step, GameHost& host,
                    const std::function<void(std::function<void()>)>& onPlatform);
    // `expect probes N`: what was expected and found; true when it holds.
    bool expectProbes(const ScenarioStep& step, GameHost& host, std::string& expected, std::string& found);

private:
    std::unique_ptr<ProbeServer> server_;
};

} // namespace app
