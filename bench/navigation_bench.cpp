// Navigation of a city block: building the walkable surface of 200 m x 200 m with its 40 pavements,
// one crowd update of 40 passengers walking across it, one of 10 walking among 30 waiting at their
// stops (never sent anywhere yet, as a level's passengers are until their stop comes up), and the
// guidance line's path over the pavements across the block from a bus driving along a street. The last two
// also with the navigation's reuse of known results off (argument 0), which gives the same results by working
// them all out.
#include "backends/navigation/RecastNavigation.h"
#include "rl/GameObject.h"
#include "rl/World.h"
#include "rl/nav/NavMeshAgent.h"
#include "rl/nav/NavMeshSource.h"
#include "rl/nav/Navigation.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace {

rl::GameObject* slab(rl::World& world, const char* name, float x, float z, float width, float depth,
                     float top) {
    rl::GameObject* o = world.createObject(name);
    o->transform().setPosition({x, top - 0.1f, z});
    o->AddComponent<rl::NavMeshSource>()->size = {width, 0.2f, depth};
    return o;
}

// The ground of the block and a grid of 40 pavements, 3 m wide and 15 cm high, along its streets.
struct Block {
    explicit Block(backends::NavigationSettings settings = {}, bool withGround = true)
        : navigation(world, settings) {
        if (withGround) {
            slab(world, "Ground", 0, 0, 200, 200, 0);
        }
        for (int i = 0; i < 40; ++i) {
            const float offset = -95.0f + 10.0f * static_cast<float>(i % 20);
            if (i < 20) {
                slab(world, "PavementX", 0, offset, 180, 3, 0.15f);
            } else {
                slab(world, "PavementZ", offset + 5.0f, 0, 3, 180, 0.15f);
            }
        }
        navigation.rebuild();
    }

    rl::World world;
    backends::RecastNavigation navigation;
};

void BM_BuildBlockSurface(benchmark::State& state) {
    backends::NavigationSettings settings;
    settings.watershedRegions = state.range(0) != 0;
    Block block(settings);
    for (auto _ : state) {
        block.navigation.rebuild();
    }
    state.counters["polygons"] = block.navigation.polygonCount();
    state.SetLabel(settings.watershedRegions ? "watershed regions" : "default settings");
}
BENCHMARK(BM_BuildBlockSurface)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CrowdUpdate40(benchmark::State& state) {
    Block block;
    std::vector<rl::NavMeshAgent*> agents;
    for (int i = 0; i < 40; ++i) {
        rl::GameObject* o = block.world.createObject("Passenger");
        o->transform().setPosition({-80.0f + 4.0f * static_cast<float>(i), 0, -60.0f});
        agents.push_back(o->AddComponent<rl::NavMeshAgent>());
    }
    const auto sendAll = [&](float z) {
        for (std::size_t i = 0; i < agents.size(); ++i) {
            agents[i]->SetDestination({80.0f - 4.0f * static_cast<float>(i), 0, z});
        }
    };
    sendAll(60);
    block.navigation.step(1.0f / 60.0f); // paths found
    int frames = 0;
    bool north = true;
    for (auto _ : state) {
        block.navigation.step(1.0f / 60.0f);
        if (++frames % 1200 == 0) { // every 20 s of walking, turn everyone round
            state.PauseTiming();
            north = !north;
            sendAll(north ? 60.0f : -60.0f);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_CrowdUpdate40)->Unit(benchmark::kMicrosecond);

void BM_CrowdUpdateWaiting30(benchmark::State& state) {
    backends::NavigationSettings settings;
    settings.reuseKnownResults = state.range(0) != 0;
    Block block(settings);
    std::vector<rl::NavMeshAgent*> walkers;
    for (int i = 0; i < 40; ++i) {
        rl::GameObject* o = block.world.createObject(i < 10 ? "Walker" : "Waiting");
        // The waiting stand in groups of three on the pavements, a few metres apart.
        const float x =
            i < 10 ? -80.0f + 4.0f * static_cast<float>(i) : -90.0f + 18.0f * static_cast<float>(i / 3 - 3);
        const float z = i < 10 ? -60.0f : -95.0f + 1.2f * static_cast<float>(i % 3);
        o->transform().setPosition({x, 0.15f, z});
        rl::NavMeshAgent* agent = o->AddComponent<rl::NavMeshAgent>();
        if (i < 10) {
            walkers.push_back(agent);
        }
    }
    const auto sendAll = [&](float z) {
        for (std::size_t i = 0; i < walkers.size(); ++i) {
            walkers[i]->SetDestination({80.0f - 4.0f * static_cast<float>(i), 0, z});
        }
    };
    sendAll(60);
    block.navigation.step(1.0f / 60.0f);
    int frames = 0;
    bool north = true;
    for (auto _ : state) {
        block.navigation.step(1.0f / 60.0f);
        if (++frames % 1200 == 0) {
            state.PauseTiming();
            north = !north;
            sendAll(north ? 60.0f : -60.0f);
            state.ResumeTiming();
        }
    }
    state.SetLabel(settings.reuseKnownResults ? "reusing known results" : "working everything out");
}
BENCHMARK(BM_CrowdUpdateWaiting30)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The path along the pavements from a bus on the street at z = -85 (moving 0.2 m a search, as at 7 km/h with
// a search every 0.1 s, and halting now and then) to a stop across the block.
void BM_GuidancePath(benchmark::State& state) {
    backends::NavigationSettings settings;
    settings.reuseKnownResults = state.range(0) != 0;
    settings.flatPathSearch = state.range(1) != 0;
    Block block(settings, false); // the streets' pavements alone: a net of narrow ways
    rl::NavPath path;
    int search = 0;
    std::size_t corners = 0;
    for (auto _ : state) {
        // Of every hundred searches, the first ten are made standing (the same question ten times).
        const int step = search++ % 800;
        const int along = step / 100 * 90 + std::max(step % 100 - 10, 0);
        const float x = -80.0f + 0.2f * static_cast<float>(along);
        block.navigation.calculatePath({x, 0.15f, -85.0f}, {85.0f, 0.15f, 85.0f}, path);
        corners += path.corners.size();
    }
    benchmark::DoNotOptimize(corners);
    state.SetLabel(
        std::string(settings.reuseKnownResults ? "reusing known results" : "working everything out") +
        (settings.flatPathSearch ? ", flat search" : ", Detour's search"));
}
BENCHMARK(BM_GuidancePath)
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
