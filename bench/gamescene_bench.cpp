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

} // namespace

BENCHMARK_MAIN();
