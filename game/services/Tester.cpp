/*
 * Counts updates down and throws a test exception whenever the count has run out.
 */
#include "services/Tester.h"

#include <stdexcept>

namespace game {

void Tester::Start() {
    updatesBeforeException = 100;
}

void Tester::Update() {
    if (updatesBeforeException >= 1) {
        --updatesBeforeException;
        return;
    }
    // Reset before the throw, which ends the call: 60 updates count down, the next throws.
    updatesBeforeException = 60;
    throw std::runtime_error("test exception please ignore");
}

void Tester::describe(rl::ClassBuilder<Tester>&) {}

} // namespace game
