// The runtime's per-frame costs against the plain loops they stand for.
//
// Each pair measures one frame over 10,000 items: the runtime's dispatch against a bare loop of
// virtual calls (or callbacks) over the same objects, which is the physical limit. The ratio of each
// pair is printed at the end. Each bare loop does the same work its runtime side must: a routine
// waiting a frame against a callback called every frame, a timed wait against a callback called when
// its time comes, a condition wait against a callback called when its condition holds.
#include "BenchComponents.h"
#include "rl/World.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kItems = 10000;

using benchparts::AllCalls;
using benchparts::Churn;
using benchparts::Counter;
using benchparts::NoCalls;
using benchparts::Waiter;

void BM_RuntimeUpdateDispatch(benchmark::State& state) {
    rl::World world;
    for (int i = 0; i < kItems; ++i) {
        world.createObject("C")->AddComponent<Counter>();
    }
    world.frame(); // everything has started
    for (auto _ : state) {
        world.frame();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_RuntimeUpdateDispatch)->Unit(benchmark::kMicrosecond);

void BM_PlainVirtualLoop(benchmark::State& state) {
    rl::World world;
    std::vector<rl::Component*> all;
    for (int i = 0; i < kItems; ++i) {
        all.push_back(world.createObject("C")->AddComponent<Counter>());
    }
    for (auto _ : state) {
        for (rl::Component* c : all) {
            c->Update();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_PlainVirtualLoop)->Unit(benchmark::kMicrosecond);

void BM_RoutineNextFrame(benchmark::State& state) {
    rl::World world;
    auto* w = world.createObject("W")->AddComponent<Waiter>();
    for (int i = 0; i < kItems; ++i) {
        w->StartCoroutine(w->nextFrame());
    }
    world.frame();
    for (auto _ : state) {
        world.frame();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_RoutineNextFrame)->Unit(benchmark::kMicrosecond);

// Churn: 1% of 10,000 objects destroyed and made again, and 1% switched on or off, before every frame
// (half of them off, the other half the ones switched off the frame before, back on).
// The runtime's cost of the three per-frame calls with that churn is the frame with components that
// take the calls, less the same frame with components that take none (the churn's own cost: making
// and destroying objects); the cost of keeping the call lists right stays in. Its bare counterpart is
// three loops of virtual calls over 10,000 components.

// One physics step a frame, so that FixedUpdate runs as often as its bare loop does.
constexpr float kOneStep = static_cast<float>(1.0 / 60.0);
rl::WorldOptions oneStepAFrame() {
    rl::WorldOptions o;
    o.fixedDeltaTime = kOneStep;
    o.clock = std::make_unique<rl::VirtualClock>(static_cast<double>(kOneStep));
    return o;
}

template <class T> void BM_ChurnFrame(benchmark::State& state) {
    rl::World world(oneStepAFrame());
    Churn<T> churn(world);
    churn.setUp();
    for (auto _ : state) {
        churn.between();
        world.frame();
    }
    state.SetItemsProcessed(state.iterations() * kItems * 3);
}
BENCHMARK(BM_ChurnFrame<AllCalls>)->Name("BM_ChurnFrameAllCalls")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChurnFrame<NoCalls>)->Name("BM_ChurnFrameNoCalls")->Unit(benchmark::kMicrosecond);

// As many components as a churned frame calls: all but the 50 switched off.
constexpr int kCalledInChurn = kItems - kItems / 200;

void BM_PlainThreeVirtualLoops(benchmark::State& state) {
    rl::World world;
    std::vector<rl::Component*> all;
    for (int i = 0; i < kCalledInChurn; ++i) {
        all.push_back(world.createObject("C")->AddComponent<AllCalls>());
    }
    for (auto _ : state) {
        for (rl::Component* c : all) {
            c->FixedUpdate();
        }
        for (rl::Component* c : all) {
            c->Update();
        }
        for (rl::Component* c : all) {
            c->LateUpdate();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems * 3);
}
BENCHMARK(BM_PlainThreeVirtualLoops)->Unit(benchmark::kMicrosecond);

// The bare counterpart over the same components: the same churn, then three bare loops over the
// components the churned world calls, in the order it calls them (gathered, with the world's own
// frame, outside the timing). A churned world's components lie scattered in memory as the churn
// left them; the bare loops pay for that as much as the runtime does.
void BM_ChurnedBareLoops(benchmark::State& state) {
    rl::World world(oneStepAFrame());
    Churn<AllCalls> churn(world);
    churn.setUp();
    std::vector<rl::Component*> live;
    for (auto _ : state) {
        state.PauseTiming();
        churn.between();
        world.frame();
        live.clear();
        for (rl::GameObject* root : world.allRoots()) {
            if (root->activeInHierarchy()) {
                live.push_back(root->components().front().get());
            }
        }
        state.ResumeTiming();
        for (rl::Component* c : live) {
            c->FixedUpdate();
        }
        for (rl::Component* c : live) {
            c->Update();
        }
        for (rl::Component* c : live) {
            c->LateUpdate();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems * 3);
}
BENCHMARK(BM_ChurnedBareLoops)->Unit(benchmark::kMicrosecond);

// Routines of each kind of wait, each resumed once per frame.
void BM_RoutineWait(benchmark::State& state) {
    rl::World world;
    auto* w = world.createObject("W")->AddComponent<Waiter>();
    for (int i = 0; i < kItems; ++i) {
        w->StartCoroutine(state.range(0) == 0   ? w->seconds()
                          : state.range(0) == 1 ? w->realSeconds()
                                                : w->until());
    }
    world.frame();
    for (auto _ : state) {
        world.frame();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_RoutineWait)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"kind"})->Unit(benchmark::kMicrosecond);

void BM_PlainCallbacks(benchmark::State& state) {
    std::int64_t n = 0;
    std::vector<std::function<void()>> callbacks(static_cast<std::size_t>(kItems), [&n] { ++n; });
    for (auto _ : state) {
        for (auto& cb : callbacks) {
            cb();
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_PlainCallbacks)->Unit(benchmark::kMicrosecond);

// The bare counterpart of a timed wait: each callback has its time, and is called (and given its next
// time) once the clock has reached it. Every one is due every frame, as every routine above is.
void BM_PlainTimedCallbacks(benchmark::State& state) {
    struct Item {
        double due = 0;
        std::function<void()> callback;
    };
    std::int64_t n = 0;
    double now = 0;
    std::vector<Item> items(static_cast<std::size_t>(kItems), Item{0, [&n] { ++n; }});
    for (auto _ : state) {
        now += 1.0 / 60.0;
        for (Item& it : items) {
            if (now + 1e-6 >= it.due) {
                it.due = now + 0.001;
                it.callback();
            }
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_PlainTimedCallbacks)->Unit(benchmark::kMicrosecond);

// The bare counterpart of a condition wait: a callback called when its condition (a std::function,
// as a routine's condition is a callable) holds.
void BM_PlainConditionalCallbacks(benchmark::State& state) {
    struct Item {
        std::function<bool()> condition;
        std::function<void()> callback;
    };
    std::int64_t n = 0;
    bool flag = true;
    std::vector<Item> items(static_cast<std::size_t>(kItems), Item{[&flag] { return flag; }, [&n] { ++n; }});
    for (auto _ : state) {
        for (Item& it : items) {
            if (it.condition()) {
                it.callback();
            }
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_PlainConditionalCallbacks)->Unit(benchmark::kMicrosecond);

// 10,000 routines started every frame, each waiting one frame and ending: the cost of a routine's
// whole life (its frame, its place in the world's lists, its handle) per routine.
void BM_RoutineStartAndEnd(benchmark::State& state) {
    rl::World world;
    auto* w = world.createObject("W")->AddComponent<Waiter>();
    for (auto _ : state) {
        for (int i = 0; i < kItems; ++i) {
            w->StartCoroutine(w->once());
        }
        world.frame();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_RoutineStartAndEnd)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perIteration;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (r.iterations > 0) {
                perIteration[r.benchmark_name()] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // (a - b) / c: a runtime cost with its baseline's own cost taken out, against a bare loop.
    void difference(const char* label, const std::string& a, const std::string& b,
                    const std::string& c) const {
        if (perIteration.count(a) && perIteration.count(b) && perIteration.count(c) &&
            perIteration.at(c) > 0) {
            std::cout << label << ": " << (perIteration.at(a) - perIteration.at(b)) / perIteration.at(c)
                      << "x the plain loop\n";
        }
    }
    void ratio(const char* label, const std::string& a, const std::string& b) const {
        const auto ia = perIteration.find(a);
        const auto ib = perIteration.find(b);
        if (ia != perIteration.end() && ib != perIteration.end() && ib->second > 0) {
            std::cout << label << ": " << ia->second / ib->second << "x the plain loop\n";
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.ratio("per-frame dispatch of 10,000 components", "BM_RuntimeUpdateDispatch",
                   "BM_PlainVirtualLoop");
    reporter.ratio("10,000 routines waiting one frame", "BM_RoutineNextFrame", "BM_PlainCallbacks");
    reporter.ratio("10,000 routines waiting scaled seconds, against timed callbacks", "BM_RoutineWait/kind:0",
                   "BM_PlainTimedCallbacks");
    reporter.ratio("10,000 routines waiting real seconds, against timed callbacks", "BM_RoutineWait/kind:1",
                   "BM_PlainTimedCallbacks");
    reporter.ratio("10,000 routines waiting until a condition, against conditional callbacks",
                   "BM_RoutineWait/kind:2", "BM_PlainConditionalCallbacks");
    reporter.difference("three calls over 10,000 components with 1% churn", "BM_ChurnFrameAllCalls",
                        "BM_ChurnFrameNoCalls", "BM_ChurnedBareLoops");
    reporter.difference("the same, against bare loops over components made in one go",
                        "BM_ChurnFrameAllCalls", "BM_ChurnFrameNoCalls", "BM_PlainThreeVirtualLoops");
    benchmark::Shutdown();
    return 0;
}
