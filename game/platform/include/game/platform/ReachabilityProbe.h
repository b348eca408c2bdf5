#pragma once

#include "rl/AsyncOperation.h"

#include <memory>
#include <string>
#include <utility>

namespace game {

// Which of the two probe addresses a probe goes to: the game's reachability checks use the main one;
// a stand-alone retry control asks the second one, so that one unreachable page does not decide alone.
enum class ProbeAddress { Main, Second };

// One reachability probe: a plain GET request. It is done when the platform has an answer, always on
// the main thread and never inside the call that sent it; it succeeded when the connection worked and
// the server answered with a status below 400. A probe always ends: the platform's connection has
// time-outs, and a probe that outlives them counts as failed.
class ProbeRequest : public rl::AsyncOperation {
public:
    explicit ProbeRequest(std::string address) : address_(std::move(address)) {}

    const std::string& address() const { return address_; }
    bool succeeded() const { return succeeded_; }
    // The HTTP status of the answer; 0 when there was none.
    int status() const { return status_; }
    // Why the probe failed (no connection, a time-out, the status); empty when it succeeded.
    const std::string& error() const { return error_; }

    // The platform's answer, on the main thread.
    void complete(bool succeeded, int status, std::string error) {
        succeeded_ = succeeded;
        status_ = status;
        error_ = std::move(error);
        finish();
    }

private:
    std::string address_;
    bool succeeded_ = false;
    int status_ = 0;
    std::string error_;
};

// Sends reachability probes. The addresses are the platform's configuration, not the game's.
class ReachabilityProbe {
public:
    virtual ~ReachabilityProbe() = default;
    virtual std::shared_ptr<ProbeRequest> SendProbe(ProbeAddress address) = 0;
};

} // namespace game
