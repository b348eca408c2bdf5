/*
 * Runs one line of the scenario language at a time on a game it owns. perform() splits the line,
 * finds its command, has the command check the arguments, then runs it on a context that points at
 * the host, the log capture and a quiet output. A failure comes back as false, with its text in
 * problem_. check() makes its checks on the first call that finds a world, so their error count
 * starts there.
 */
#include "monkey/CheckedPlay.h"

#include "GameClasses.h"
#include "rl/Log.h"
#include "rl/World.h"

#include <ostream>

namespace app {

CheckedPlay::CheckedPlay(HostOptions options, std::ostream* echo)
    : capture_(std::make_shared<rl::CaptureSink>()), echoTo_(echo) {
    // The sinks go in before the host is built, so that what is logged while it starts reaches
    // them.
    rl::logger().addSink(capture_);
    if (echo) {
        echo_ = std::make_shared<rl::TimelineSink>(*echo);
        rl::logger().addSink(echo_);
    }
    game::resetProcessState();
    host_ = std::make_unique<GameHost>(std::move(options));
    context_.host = host_.get();
    context_.capture = capture_.get();
    context_.out = &quiet_;
}

CheckedPlay::~CheckedPlay() {
    checks_.reset(); // it watches the world's clock: it goes first
    host_.reset();
    rl::logger().removeSink(capture_);
    if (echo_) {
        rl::logger().removeSink(echo_);
    }
}

bool CheckedPlay::perform(const std::string& line) {
    // Kept before it is read, so a line that fails is in lines() too and a written run ends with
    // it.
    lines_.push_back(line);
    if (echoTo_) {
        *echoTo_ << "> " << line << "\n";
    }
    const auto words = splitWords(line);
    if (!words || words->empty()) {
        problem_ = "a line that can't be read: " + line;
        return false;
    }
    ScenarioStep step;
    step.line = static_cast<int>(lines_.size());
    step.verb = (*words)[0];
    step.args.assign(words->begin() + 1, words->end());
    step.text = line;
    const Command* command = CommandTable::instance().command(step.verb);
    if (!command) {
        problem_ = "no command for " + line;
        return false;
    }
    if (command->check) {
        if (const std::string why = command->check(step.args); !why.empty()) {
            problem_ = "a wrong line: " + line + ": " + why;
            return false;
        }
    }
    try {
        command->run(step, context_);
    } catch (const StepFailure& f) {
        if (f.code == 1 && !strict_) {
            ++refused_;
            return true;
        }
        problem_ = line + ": " + f.message;
        return false;
    } catch (const std::exception& e) {
        problem_ = line + ": " + e.what();
        return false;
    }
    return true;
}

std::string CheckedPlay::check() {
    if (!host_->world()) {
        return {};
    }
    if (!checks_) {
        checks_ = std::make_unique<MonkeyChecks>(*host_);
    }
    return checks_->check();
}

} // namespace app
