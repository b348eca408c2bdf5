#pragma once

#include "host/GameHost.h"
#include "monkey/MonkeyChecks.h"
#include "scenario/Commands.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace rl {
class CaptureSink;
class TimelineSink;
} // namespace rl

namespace app {

// The game played one line of the scenario language at a time, with its invariants at hand: what the
// monkey and the fault runs drive. Every line performed is kept, so a run can be written out as a
// scenario that plays it again.
class CheckedPlay {
public:
    // With `echo`, the game's log and each line go there as they come.
    explicit CheckedPlay(HostOptions options, std::ostream* echo = nullptr);
    ~CheckedPlay();
    CheckedPlay(const CheckedPlay&) = delete;
    CheckedPlay& operator=(const CheckedPlay&) = delete;

    // Runs a line; false, with problem() saying why, when the line is wrong or the game failed it. A
    // step that finds nothing to act on (a control that isn't there) is refused, not a fault.
    bool perform(const std::string& line);
    // Strict, a step that fails (an expectation that does not hold, a control that isn't there) fails
    // the play instead of being counted as refused: for scenarios written to be played as they are.
    void setStrict(bool strict) { strict_ = strict; }
    // The first invariant that broke since the game started, or an empty text (see MonkeyChecks).
    std::string check();

    GameHost& host() { return *host_; }
    const std::vector<std::string>& lines() const { return lines_; }
    std::int64_t refused() const { return refused_; }
    const std::string& problem() const { return problem_; }
    const MonkeyChecks* checks() const { return checks_.get(); }

private:
    std::shared_ptr<rl::CaptureSink> capture_;
    std::shared_ptr<rl::TimelineSink> echo_;
    std::ostream* echoTo_ = nullptr;
    std::ostringstream quiet_;
    std::unique_ptr<GameHost> host_;
    std::unique_ptr<MonkeyChecks> checks_;
    RunContext context_;
    std::vector<std::string> lines_;
    std::string problem_;
    std::int64_t refused_ = 0;
    bool strict_ = false;
};

} // namespace app
