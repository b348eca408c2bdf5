#pragma once

// The components both runtime benchmarks measure: per-frame calls, and routines of every kind of
// wait, each counting what it was given.
#include "rl/World.h"

#include <cstdint>

namespace benchparts {

class Counter : public rl::Component {
public:
    std::int64_t n = 0;
    void Update() override { ++n; }
};

class AllCalls : public rl::Component {
public:
    std::int64_t n = 0;
    void Update() override { ++n; }
    void LateUpdate() override { ++n; }
    void FixedUpdate() override { ++n; }
};

class NoCalls : public rl::Component {};

class Waiter : public rl::Component {
public:
    std::int64_t n = 0;
    bool flag = true;
    rl::Routine nextFrame() {
        for (;;) {
            co_await rl::NextFrame();
            ++n;
        }
    }
    rl::Routine seconds() {
        for (;;) {
            co_await rl::WaitForSeconds(0.001);
            ++n;
        }
    }
    rl::Routine realSeconds() {
        for (;;) {
            co_await rl::WaitForSecondsRealtime(0.0);
            ++n;
        }
    }
    rl::Routine until() {
        for (;;) {
            co_await rl::WaitUntil([this] { return flag; });
            ++n;
        }
    }
    rl::Routine once() {
        co_await rl::NextFrame();
        ++n;
    }
};

} // namespace benchparts
