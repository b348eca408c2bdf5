/*
 * Invokes onElapsed once a delay has run out, on the clock realTime selects, starting afresh at
 * each enabling; a small companion class writes a text to the log.
 */
#include "rl/util/Timer.h"

#include "rl/Log.h"

namespace rl {

void Timer::OnEnable() {
    Restart();
}

void Timer::Restart() {
    // The earlier wait is stopped first, so overlapping waits can't each fire onElapsed.
    StopCoroutine(running_);
    running_ = StartCoroutine(wait());
}

Routine Timer::wait() {
    if (realTime) {
        co_await WaitForSecondsRealtime(seconds);
    } else {
        co_await WaitForSeconds(seconds);
    }
    onElapsed.invoke();
}

void Timer::describe(ClassBuilder<Timer>& c) {
    c.field("seconds", &Timer::seconds)
        .field("realTime", &Timer::realTime)
        .field("onElapsed", &Timer::onElapsed)
        .op("Restart", &Timer::Restart);
}

void LogMessage::Write(std::string text) {
    logInfo(text);
}

void LogMessage::describe(ClassBuilder<LogMessage>& c) {
    c.op("Write", &LogMessage::Write);
}

} // namespace rl
