// Navigation of a city block: building the walkable surface of 200 m x 200 m with its 40 pavements,
// and one crowd update of 40 passengers walking across it.
#include "backends/navigation/RecastNavigation.h"
#include "rl/GameObject.h"
#include "rl/World.h"
#include "rl/nav/NavMeshAgent.h"
#include "rl/nav/NavMeshSource.h"

#include <benchmark/benchmark.h>
#include <memory>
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
    explicit Block(backends::NavigationSettings settings = {}) : navigation(world, settings) {
        slab(world, "Ground", 0, 0, 200, 200, 0);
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

} // namespace

BENCHMARK_MAIN();
