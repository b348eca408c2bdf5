// One physics step of a driving scene: the bus driving circles on a ground plane among 50 crates.
#include "backends/physics/BulletPhysics.h"
#include "backends/physics/BusVehicle.h"
#include "game/platform/VehicleSettings.h"
#include "rl/GameObject.h"
#include "rl/World.h"
#include "rl/physics/BoxCollider.h"
#include "rl/physics/Rigidbody.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The virtual clock moves 0.02 s a frame whatever the machine's speed, so the 100 frames that
// Scene runs to settle come to 2 s of simulated time. The benchmarks hand fixedStep the same 0.02.
rl::WorldOptions stepPerFrame() {
    rl::WorldOptions o;
    o.clock = std::make_unique<rl::VirtualClock>(0.02);
    return o;
}

rl::GameObject* box(rl::World& world, const char* name, const rl::Vec3& at, const rl::Vec3& size) {
    rl::GameObject* o = world.createObject(name);
    o->transform().setPosition(at);
    o->AddComponent<rl::BoxCollider>()->size = size;
    return o;
}

// physics is built from world, so world has to be declared before it, and is then destroyed after
// it. bus points to a component of an object in world and must not be used once the Scene is gone.
struct Scene {
    explicit Scene(int crates, int statics, bool crateBodies) : world(stepPerFrame()), physics(world) {
        game::VehicleSettings::instance().reset();
        box(world, "Ground", {0, -0.5f, 0}, {1000, 1, 1000});
        // Rows of 40, 20 m apart: building 0 stands at x -400, z 100, building 41 at x -380, z
        // 120.
        for (int i = 0; i < statics; ++i) {
            box(world, "Building",
                {static_cast<float>(i % 40) * 20.0f - 400.0f, 5.0f,
                 static_cast<float>(i / 40) * 20.0f + 100.0f},
                {8, 10, 8});
        }
        // Ten to a row, 3 m apart; a centre at 0.5 sets a 1 m crate on the ground's top at 0.
        for (int i = 0; i < crates; ++i) {
            rl::GameObject* crate = box(
                world, "Crate",
                {static_cast<float>(i % 10) * 3.0f - 15.0f, 0.5f, static_cast<float>(i / 10) * 3.0f + 20.0f},
                {1, 1, 1});
            if (crateBodies) {
                crate->AddComponent<rl::Rigidbody>()->mass = 50;
            }
        }
        rl::GameObject* o = world.createObject("Bus");
        bus = o->AddComponent<backends::BusVehicle>();
        bus->engineRunning = true;
        bus->controls = {0.6f, 0.0f, 0.8f};
        world.runFrames(100); // settled, driving its circle
    }
    rl::World world;
    backends::BulletPhysics physics;
    backends::BusVehicle* bus = nullptr;
};

void BM_PhysicsStep_BusAnd50Crates(benchmark::State& state) {
    Scene scene(50, 0, true);
    for (auto _ : state) {
        // Stepping the backend directly keeps the rest of a world frame out of the timing.
        scene.physics.fixedStep(scene.world, 0.02f);
    }
    state.counters["bodies"] = static_cast<double>(scene.physics.bodyCount());
}
BENCHMARK(BM_PhysicsStep_BusAnd50Crates);

// What a city of static colliders costs each step (nothing, unless one of them moves).
void BM_PhysicsStep_BusAnd1000StaticColliders(benchmark::State& state) {
    Scene scene(0, 1000, false);
    for (auto _ : state) {
        scene.physics.fixedStep(scene.world, 0.02f);
    }
    state.counters["bodies"] = static_cast<double>(scene.physics.bodyCount());
}
BENCHMARK(BM_PhysicsStep_BusAnd1000StaticColliders);

// Of which: bringing Bullet up to date with the scene (only what changed is looked at).
void BM_Sync_1000StaticColliders(benchmark::State& state) {
    Scene scene(0, 1000, false);
    for (auto _ : state) {
        scene.physics.sync();
    }
}
BENCHMARK(BM_Sync_1000StaticColliders);

void BM_Raycast_Down(benchmark::State& state) {
    Scene scene(50, 1000, true);
    float x = 0;
    for (auto _ : state) {
        // x climbs by 7 until it passes 300, then starts again at -300, so successive rays fall in
        // different places. At z 150 they pass between the rows at 140 and 160, whose boxes end at
        // 144 and 156.
        x = x > 300.0f ? -300.0f : x + 7.0f;
        benchmark::DoNotOptimize(scene.physics.raycast({x, 50, 150}, {0, -1, 0}));
    }
}
BENCHMARK(BM_Raycast_Down);

} // namespace

BENCHMARK_MAIN();
