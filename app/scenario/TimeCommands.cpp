// Time passing: waits by seconds or frames, waits until something holds, stalls of the main thread,
// and the mark that record expectations start from.
#include "host/GameHost.h"
#include "rl/Facilities.h"
#include "rl/Log.h"
#include "rl/World.h"
#include "scenario/Commands.h"
#include "scenario/Numbers.h"

#include <chrono>
#include <cmath>
#include <sstream>
#include <thread>

namespace app {

namespace {

// The unit decides how amount is read: a whole count when frames is true, otherwise seconds,
// possibly fractional.
struct WaitLength {
    bool frames = false;
    double amount = 0;
};

// `wait 2.5`, `wait 2.5s`, `wait 2.5 s`, `wait 10 frames`; what is wrong, or empty.
std::string readWait(const std::vector<std::string>& a, WaitLength& out) {
    // A copy, because the suffix may be cut off while messages still quote the word as written.
    std::string n = a[0];
    if (a.size() == 2) {
        if (a[1] != "frames" && a[1] != "frame" && a[1] != "s") {
            return "wait takes seconds ('wait 2.5') or frames ('wait 10 frames')";
        }
        // A separate "s" leaves the unit as seconds. A suffix joined to the number is removed only
        // in the one-word form, so 2.5s becomes 2.5.
        out.frames = a[1] != "s";
    } else if (!n.empty() && n.back() == 's') {
        n.pop_back();
    }
    std::string why;
    if (out.frames) {
        const auto v = readWhole(n, 0, kMaxWaitFrames, why);
        if (!v) {
            return "wait takes a whole number of frames from 0 to " + std::to_string(kMaxWaitFrames) + ": " +
                   why;
        }
        out.amount = static_cast<double>(*v);
        return {};
    }
    const auto v = readReal(n, 0, kMaxWaitSeconds, why);
    if (!v) {
        // Text that is no number gets a message naming both units; a number outside the range gets
        // the limits instead.
        if (why.find("not a number") != std::string::npos) {
            return "wait takes a number of seconds or frames, not '" + a[0] + "'";
        }
        return "wait takes seconds from 0 to " + std::to_string(static_cast<int>(kMaxWaitSeconds)) + ": " +
               why;
    }
    out.amount = *v;
    return {};
}

// The expectation a `wait-until` waits for, as `expect` words: `wait-until OBJECT active 30` reads as
// `expect active OBJECT`; `wait-until log "TEXT" 30` and every other `wait-until KIND ... 30` as
// `expect KIND ...`.
std::vector<std::string> untilWords(const std::vector<std::string>& a) {
    // The last word is the time-out and is cut off; the command's minimum of two words leaves at
    // least one.
    std::vector<std::string> words(a.begin(), a.end() - 1);
    // Door active 30 becomes active Door. The table lookup keeps a first word that is itself an
    // expectation from being mistaken for an object's name: log active 30 stays log active.
    if (words.size() == 2 && (words[1] == "active" || words[1] == "inactive") &&
        !CommandTable::instance().expectation(words[0])) {
        return {words[1], words[0]};
    }
    return words;
}

// Checks the time-out, then the rewritten words by the rules of expect. runUntil relies on both
// when it dereferences the limit and the expectation untested.
std::string checkUntil(const std::vector<std::string>& a) {
    std::string why;
    if (!readReal(a.back(), 0, kMaxWaitSeconds, why)) {
        return "wait-until ends with its time-out, seconds from 0 to " +
               std::to_string(static_cast<int>(kMaxWaitSeconds)) + ": " + why;
    }
    const auto words = untilWords(a);
    if (const std::string w = checkExpectation(words); !w.empty()) {
        return "wait-until: " + w;
    }
    return {};
}

// A stream prints 30 as 30, where std::to_string would give 30.000000.
std::string seconds(double s) {
    std::ostringstream out;
    out << s;
    return out.str();
}

// Evaluates first and advances a frame afterwards, so a condition that already holds costs no
// frame and a limit of 0 still gets one try.
void runUntil(const ScenarioStep& s, RunContext& run) {
    rl::World& w = run.world();
    std::string why;
    const double limit = *readReal(s.args.back(), 0, kMaxWaitSeconds, why);
    const auto words = untilWords(s.args);
    const Expectation& e = *CommandTable::instance().expectation(words[0]);
    const double start = w.time().unscaledTime;
    // Frames are counted too, so a clock that stands still can't hold the wait for ever.
    const double frameSeconds = std::max(run.host->options().frameSeconds, 1e-4);
    // With a limit of 2 s and frames of 0.25 s this is 8 + 2 = 10 frames. The two spare ones let
    // the clock normally end the wait first, and the 1e-4 floor above keeps a zero frame time out
    // of the division.
    const auto maxFrames = static_cast<std::int64_t>(std::ceil(limit / frameSeconds)) + 2;
    Outcome last;
    std::string missing;
    for (std::int64_t frames = 0;; ++frames) {
        try {
            last = e.evaluate(words, run);
            // Forgets an earlier failure, so that the final message describes the latest try.
            missing.clear();
            if (last.ok) {
                return;
            }
        } catch (const StepFailure& f) {
            // What isn't there yet may come (an object of the next scene).
            if (f.code != 1) {
                // Other codes, such as 2 for a wrong script, are not cured by waiting and go
                // straight up.
                throw;
            }
            missing = f.message;
        }
        // Tested after the evaluation, so the state at the time limit has had its try. The 1e-9
        // absorbs rounding: ten steps of 0.1 add up in doubles to just under 1 and would otherwise
        // cost another frame.
        if (w.time().unscaledTime - start >= limit - 1e-9 || frames >= maxFrames) {
            break;
        }
        w.frame();
    }
    std::string message = "wait-until: did not hold within " + seconds(limit) + " s: " + s.text;
    // If the last try threw, last is stale or was never filled, so the thrown reason is shown in
    // place of expected and found.
    if (!missing.empty()) {
        message += "\n  " + missing;
    } else {
        message += "\n  expected: " + last.expected + "\n  found:    " + last.found;
    }
    throw StepFailure{1, message};
}

} // namespace

void addTimeCommands(CommandTable& t) {
    t.add(Command{"wait", 1, 2, Phase::Action,
                  [](const auto& a) {
                      WaitLength l;
                      return readWait(a, l);
                  },
                  [](const ScenarioStep& s, RunContext& run) {
                      WaitLength l;
                      // The returned message is ignored because the check has already accepted
                      // these words; the call is only there to fill l.
                      readWait(s.args, l);
                      if (l.frames) {
                          run.world().runFrames(static_cast<std::int64_t>(l.amount));
                      } else {
                          run.world().runSeconds(l.amount);
                      }
                  }});
    // The limit of six words includes the time-out, leaving up to five for the expectation.
    t.add(Command{"wait-until", 2, 6, Phase::Action, checkUntil, runUntil});
    t.add(Command{"stall", 1, 1, Phase::Action,
                  [](const auto& a) {
                      std::string why;
                      if (!readReal(a[0], 0, kMaxStallSeconds, why)) {
                          // Negative numbers and text that is no number share the "0 or more"
                          // message, so what remains for the range message is a stall that is too
                          // long.
                          const bool negative = !a[0].empty() && a[0][0] == '-';
                          if (!negative && why.find("not a number") == std::string::npos) {
                              return "stall takes real seconds from 0 to " +
                                     std::to_string(static_cast<int>(kMaxStallSeconds)) + ": " + why;
                          }
                          return "stall takes real seconds of 0 or more, not '" + a[0] + "'";
                      }
                      return std::string();
                  },
                  [](const ScenarioStep& s, RunContext&) {
                      // Real time on the main thread, with the world standing still: what the watchdog
                      // sees as a hung game.
                      std::string why;
                      std::this_thread::sleep_for(
                          std::chrono::duration<double>(*readReal(s.args[0], 0, kMaxStallSeconds, why)));
                  }});
    // Nothing is cleared: the current lengths of the log, the played sounds and the opened URLs
    // are noted, and entries from those positions on are the ones added after the mark. A later
    // mark overwrites all three.
    t.add(Command{"mark", 0, 0, Phase::Action, {}, [](const ScenarioStep&, RunContext& run) {
                      rl::World& w = run.world();
                      run.logMark = run.capture->size();
                      run.soundMark = w.facilities().audio.played().size();
                      run.urlMark = w.facilities().application.openedURLs().size();
                  }});
}

} // namespace app
