// The runtime's per-frame scenarios of engine_bench, each run a fixed number of frames inside one
// function for a instruction count under valgrind's callgrind. Wall time on a shared machine moves by
// tens of percent from run to run; the instructions a frame takes repeat exactly, so before/after
// comparisons of the runtime read these. `bash scripts/bench.sh --instructions` runs every scenario
// and prints instructions per item next to its bare counterpart.
//
//     valgrind --tool=callgrind --toggle-collect=measuredFrames build/release/bench/engine_instructions
//     <scenario>
//
// Run without valgrind it runs the frames and prints how many heap allocations they made (the
// scenario names are listed with --list). `--time A B` times two scenarios against each other by turns.
#include "BenchComponents.h"
#include "rl/World.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {
std::atomic<std::uint64_t> allocations{0};
} // namespace

// Every heap allocation of the process is counted, so that a scenario shows what its frames allocate.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kItems = 10000;
constexpr int kFrames = 50;
// One physics step a frame, so that FixedUpdate runs as often as its bare loop.
constexpr float kStep = static_cast<float>(1.0 / 60.0);

rl::WorldOptions oneStepAFrame() {
    rl::WorldOptions o;
    o.fixedDeltaTime = kStep;
    o.clock = std::make_unique<rl::VirtualClock>(static_cast<double>(kStep));
    return o;
}

using benchparts::AllCalls;
using benchparts::Churn;
using benchparts::Counter;
using benchparts::NoCalls;
using benchparts::Waiter;

struct Scenario {
    virtual ~Scenario() = default;
    virtual void frame() = 0;
};

struct UpdateDispatch : Scenario {
    rl::World world;
    UpdateDispatch() {
        for (int i = 0; i < kItems; ++i) {
            world.createObject("C")->AddComponent<Counter>();
        }
        world.frame();
    }
    void frame() override { world.frame(); }
};

struct PlainUpdate : Scenario {
    rl::World world;
    std::vector<rl::Component*> all;
    PlainUpdate() {
        for (int i = 0; i < kItems; ++i) {
            all.push_back(world.createObject("C")->AddComponent<Counter>());
        }
    }
    void frame() override {
        for (rl::Component* c : all) {
            c->Update();
        }
    }
};

template <class T> struct ChurnScenario : Scenario {
    rl::World world{oneStepAFrame()};
    Churn<T> churn{world};
    ChurnScenario() { churn.setUp(); }
    void frame() override {
        churn.between();
        world.frame();
    }
};

// As many components as a churned frame calls: all but the 50 switched off.
struct PlainThree : Scenario {
    rl::World world;
    std::vector<rl::Component*> all;
    PlainThree() {
        for (int i = 0; i < kItems - kItems / 200; ++i) {
            all.push_back(world.createObject("C")->AddComponent<AllCalls>());
        }
    }
    void frame() override {
        for (rl::Component* c : all) {
            c->FixedUpdate();
        }
        for (rl::Component* c : all) {
            c->Update();
        }
        for (rl::Component* c : all) {
            c->LateUpdate();
        }
    }
};

struct Routines : Scenario {
    rl::World world;
    Routines(rl::Routine (Waiter::*start)()) {
        auto* w = world.createObject("W")->AddComponent<Waiter>();
        for (int i = 0; i < kItems; ++i) {
            w->StartCoroutine((w->*start)());
        }
        world.frame();
    }
    void frame() override { world.frame(); }
};

// Routines that each wait one frame and end, 10,000 started every frame.
struct StartAndEnd : Scenario {
    rl::World world;
    Waiter* w;
    StartAndEnd() : w(world.createObject("W")->AddComponent<Waiter>()) { frame(); }
    void frame() override {
        for (int i = 0; i < kItems; ++i) {
            w->StartCoroutine(w->once());
        }
        world.frame();
    }
};

// The bare counterparts of routines: callbacks called every frame, called when their time comes, and
// called when their condition holds.
struct PlainCallbacks : Scenario {
    std::int64_t n = 0;
    std::vector<std::function<void()>> callbacks;
    PlainCallbacks() : callbacks(static_cast<std::size_t>(kItems), [this] { ++n; }) {}
    void frame() override {
        for (auto& cb : callbacks) {
            cb();
        }
    }
};

struct TimedCallbacks : Scenario {
    struct Item {
        double due = 0;
        std::function<void()> callback;
    };
    std::int64_t n = 0;
    double now = 0;
    std::vector<Item> items;
    TimedCallbacks() : items(static_cast<std::size_t>(kItems), Item{0, [this] { ++n; }}) {}
    void frame() override {
        now += 1.0 / 60.0;
        for (Item& it : items) {
            if (now + 1e-6 >= it.due) {
                it.due = now + 0.001;
                it.callback();
            }
        }
    }
};

struct ConditionalCallbacks : Scenario {
    struct Item {
        std::function<bool()> condition;
        std::function<void()> callback;
    };
    std::int64_t n = 0;
    bool flag = true;
    std::vector<Item> items;
    ConditionalCallbacks()
        : items(static_cast<std::size_t>(kItems), Item{[this] { return flag; }, [this] { ++n; }}) {}
    void frame() override {
        for (Item& it : items) {
            if (it.condition()) {
                it.callback();
            }
        }
    }
};

struct Entry {
    const char* name;
    std::function<std::unique_ptr<Scenario>()> make;
};

const std::vector<Entry>& scenarios() {
    static const std::vector<Entry> all = {
        {"update", [] { return std::make_unique<UpdateDispatch>(); }},
        {"plain-update", [] { return std::make_unique<PlainUpdate>(); }},
        {"churn-all", [] { return std::make_unique<ChurnScenario<AllCalls>>(); }},
        {"churn-none", [] { return std::make_unique<ChurnScenario<NoCalls>>(); }},
        {"plain-three", [] { return std::make_unique<PlainThree>(); }},
        {"next-frame", [] { return std::make_unique<Routines>(&Waiter::nextFrame); }},
        {"seconds", [] { return std::make_unique<Routines>(&Waiter::seconds); }},
        {"real-seconds", [] { return std::make_unique<Routines>(&Waiter::realSeconds); }},
        {"until", [] { return std::make_unique<Routines>(&Waiter::until); }},
        {"start-and-end", [] { return std::make_unique<StartAndEnd>(); }},
        {"plain-callbacks", [] { return std::make_unique<PlainCallbacks>(); }},
        {"timed-callbacks", [] { return std::make_unique<TimedCallbacks>(); }},
        {"conditional-callbacks", [] { return std::make_unique<ConditionalCallbacks>(); }},
    };
    return all;
}

} // namespace

// Named and kept out of line so that callgrind counts the measured frames alone.
extern "C" __attribute__((noinline)) void warmFrames(Scenario* s, int frames) {
    for (int i = 0; i < frames; ++i) {
        s->frame();
    }
}
extern "C" __attribute__((noinline)) void measuredFrames(Scenario* s, int frames) {
    for (int i = 0; i < frames; ++i) {
        s->frame();
    }
}

namespace {
const Entry* findScenario(const char* name) {
    for (const Entry& e : scenarios()) {
        if (std::strcmp(e.name, name) == 0) {
            return &e;
        }
    }
    std::fprintf(stderr, "unknown scenario '%s' (see --list)\n", name);
    return nullptr;
}

// Two scenarios run by turns in short bursts, each burst timed after a frame that brings it back into
// the caches; the fastest burst of each stands for it. Bursts that another process interrupted are slower,
// never faster, so on a shared machine the minimum is the steadiest figure of wall time there is.
int timeAgainst(const char* a, const char* b) {
    const Entry* ea = findScenario(a);
    const Entry* eb = findScenario(b);
    if (!ea || !eb) {
        return 2;
    }
    std::unique_ptr<Scenario> sa = ea->make();
    std::unique_ptr<Scenario> sb = eb->make();
    warmFrames(sa.get(), 3);
    warmFrames(sb.get(), 3);
    double best[2] = {1e30, 1e30};
    for (int round = 0; round < 200; ++round) {
        Scenario* s[2] = {sa.get(), sb.get()};
        for (int k = 0; k < 2; ++k) {
            warmFrames(s[k], 1); // back in the caches after the other's turn
            const auto t0 = std::chrono::steady_clock::now();
            warmFrames(s[k], 5);
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / 5;
            best[k] = std::min(best[k], us);
        }
    }
    std::printf("%s %.1f us, %s %.1f us a frame: %.2fx\n", a, best[0], b, best[1], best[0] / best[1]);
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--time") == 0) {
        return timeAgainst(argv[2], argv[3]);
    }
    if (argc != 2 || std::strcmp(argv[1], "--list") == 0) {
        for (const Entry& e : scenarios()) {
            std::printf("%s\n", e.name);
        }
        return argc == 2 ? 0 : 2;
    }
    for (const Entry& e : scenarios()) {
        if (std::strcmp(e.name, argv[1]) == 0) {
            std::unique_ptr<Scenario> s = e.make();
            warmFrames(s.get(), 3); // warm: lists and pools reach their size
            const std::uint64_t before = allocations.load();
            measuredFrames(s.get(), kFrames);
            const std::uint64_t made = allocations.load() - before;
            std::printf("%s: %d frames of %d items, %.2f heap allocations a frame\n", e.name, kFrames, kItems,
                        static_cast<double>(made) / kFrames);
            return 0;
        }
    }
    std::fprintf(stderr, "unknown scenario '%s' (see --list)\n", argv[1]);
    return 2;
}
