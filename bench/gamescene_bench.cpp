// One frame of the driving scene while the bus drives: the game's logic, the level controller, the
// bus camera and one physics step, headless, as the game puts the scene together.
#include "driving/Gameplay.h"
#include "game/platform/VehicleSettings.h"
#include "host/GameHost.h"
#include "menus/MenuManager.h"
#include "rl/Facilities.h"
#include "rl/World.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr double kFrameSeconds = 0.02; // one physics step a frame

// Free drive with the bus driving circles on the ground.
class DrivingScene {
public:
    DrivingScene() {
        std::string dir = (std::filesystem::temp_directory_path() / "routeline_bench_XXXXXX").string();
        if (!mkdtemp(dir.data())) {
            throw std::runtime_error("can't make a save folder for the benchmark");
        }
        dataDir_ = dir;
        game::MenuManager::resetPlaySelection();
        game::MenuManager::envrmode = true;
        game::VehicleSettings::instance().reset();
        app::HostOptions options;
        options.dataDir = dataDir_;
        options.contentDir = ROUTELINE_BENCH_CONTENT;
        options.frameSeconds = kFrameSeconds;
        host_ = std::make_unique<app::GameHost>(options);
        if (!host_->startScene("GameScene")) {
            throw std::runtime_error("GameScene could not be started");
        }
        world().runFrames(1);
        game::Gameplay::instance->EngineOn();
        world().facilities().input.setAxis("Vertical", 0.6f);
        world().facilities().input.setAxis("Horizontal", 0.8f);
        world().runFrames(100);
    }
    ~DrivingScene() {
        host_.reset();
        game::MenuManager::resetPlaySelection();
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
    rl::World& world() { return *host_->world(); }
    float busSpeed() const {
        const game::CarController* bus = game::VehicleSettings::instance().activePlayerVehicle();
        return bus ? bus->speed() : 0.0f;
    }

private:
    std::filesystem::path dataDir_;
    std::unique_ptr<app::GameHost> host_;
};

void BM_GameSceneFrame_BusDriving(benchmark::State& state) {
    DrivingScene scene;
    for (auto _ : state) {
        scene.world().frame();
    }
    state.counters["simulated_s_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFrameSeconds, benchmark::Counter::kIsRate);
    state.counters["bus_kmh"] = scene.busSpeed();
}
BENCHMARK(BM_GameSceneFrame_BusDriving)->UseRealTime();

// A level start: from the load of GameScene with a level chosen to its first frame, walkable surfaces
// and all; the level is the one given by the environment (ROUTELINE_BENCH_TRACK, ROUTELINE_BENCH_LEVEL),
// career level 1 by default. And the same for the menu scene.
void BM_SceneStart(benchmark::State& state, const char* sceneName) {
    std::string dir = (std::filesystem::temp_directory_path() / "routeline_bench_XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no save folder");
        return;
    }
    const char* track = std::getenv("ROUTELINE_BENCH_TRACK");
    const char* level = std::getenv("ROUTELINE_BENCH_LEVEL");
    const bool free = track && std::string(track) == "free";
    const int number = level ? std::atoi(level) : 1;
    for (auto _ : state) {
        state.PauseTiming();
        game::MenuManager::resetPlaySelection();
        game::MenuManager::CareerMode = !free;
        game::MenuManager::FreeMode = free;
        (free ? game::MenuManager::LevelNum2 : game::MenuManager::LevelNum) = number;
        game::VehicleSettings::instance().reset();
        app::HostOptions options;
        options.dataDir = dir;
        options.contentDir = ROUTELINE_BENCH_CONTENT;
        options.frameSeconds = kFrameSeconds;
        auto host = std::make_unique<app::GameHost>(options);
        host->createWorld();
        state.ResumeTiming();
        if (!host->startScene(sceneName)) {
            state.SkipWithError("the scene could not be started");
            break;
        }
        host->world()->runFrames(1);
        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
    }
    game::MenuManager::resetPlaySelection();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK_CAPTURE(BM_SceneStart, GameScene, "GameScene")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_SceneStart, MainMenu, "MainMenu")->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
