#pragma once

// The components both runtime benchmarks measure: per-frame calls, and routines of every kind of
// wait, each counting what it was given.
#include "rl/World.h"

#include <cstdint>
#include <vector>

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

// 1% of the objects destroyed and made again and 1% switched on or off before every frame (half of
// them off, the other half the ones switched off the frame before, back on).
template <class T> struct Churn {
    static constexpr int kItems = 10000;
    explicit Churn(rl::World& w) : world(w) {}
    rl::World& world;
    std::vector<rl::GameObject*> objects;
    std::size_t next = 0;
    void setUp() {
        for (int i = 0; i < kItems; ++i) {
            rl::GameObject* o = world.createObject("C");
            o->AddComponent<T>();
            objects.push_back(o);
        }
        world.frame();
    }
    // 100 objects destroyed and made again; 50 switched off, and the 50 switched off the frame before
    // switched back on: every frame calls the same number of components (all but 50), as its bare
    // counterpart does.
    std::vector<rl::GameObject*> off;
    void between() {
        for (rl::GameObject* o : off) {
            o->SetActive(true);
        }
        off.clear();
        for (int k = 0; k < kItems / 50; ++k) {
            const std::size_t i = (next++ * 7919) % objects.size();
            rl::GameObject* o = objects[i];
            if (k % 2 == 0) {
                world.destroy(o);
                objects[i] = world.createObject("C");
                objects[i]->AddComponent<T>();
            } else {
                o->SetActive(false);
                off.push_back(o);
            }
        }
    }
};

} // namespace benchparts
