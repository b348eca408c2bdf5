#pragma once

#include "rl/Component.h"
#include "rl/Event.h"
#include "rl/Reflection.h"

namespace rl {

// Runs its event once, a set time after the object becomes active: a designer's way to show a hint
// after five seconds or close a banner after two. The wait is on scaled game time unless `realTime`
// is set; it starts again each time the object is activated, and deactivation ends it.
class Timer final : public Component {
public:
    float seconds = 1.0f;
    bool realTime = false;
    Event onElapsed;

    void OnEnable() override;
    // Starts the wait again from now.
    void Restart();
    static void describe(ClassBuilder<Timer>& c);

private:
    Routine wait();
    RoutineHandle running_;
};

// Writes a line to the game's log when asked: lets a control or a timer leave a trace that a
// scenario can expect.
class LogMessage final : public Component {
public:
    void Write(std::string text);
    static void describe(ClassBuilder<LogMessage>& c);
};

} // namespace rl
