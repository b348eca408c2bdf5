// The runtime's per-frame costs against the plain loops they stand for.
//
// Each pair measures one frame over 10,000 items: the runtime's dispatch against a bare loop of
// virtual calls (or callbacks) over the same objects, which is the physical limit. The ratio of each
// pair is printed at the end.
#include "rl/World.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <iostream>
#include <map>
#include <string>

namespace {

constexpr int kItems = 10000;

class Counter : public rl::Component {
public:
    std::int64_t n = 0;
    void Update() override { ++n; }
};

class Waiter : public rl::Component {
public:
    std::int64_t n = 0;
    rl::Routine loop() {
        for (;;) {
            co_await rl::NextFrame();
            ++n;
        }
    }
};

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
        w->StartCoroutine(w->loop());
    }
    world.frame();
    for (auto _ : state) {
        world.frame();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_RoutineNextFrame)->Unit(benchmark::kMicrosecond);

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
    benchmark::Shutdown();
    return 0;
}
