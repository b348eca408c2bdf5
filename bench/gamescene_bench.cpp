// The driving scene as the game puts it together, headless: how long a level takes to start, and what
// one busy frame of game logic and physics costs (drawing is not part of it).
#include "driving/Autopilot.h"
#include "driving/Gameplay.h"
#include "game/platform/VehicleSettings.h"
#include "host/GameHost.h"
#include "menus/MenuManager.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/World.h"
#include "rl/nav/NavMeshAgent.h"
#include "rl/nav/NavMeshSource.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double kFrameSeconds = 0.02; // one physics step a frame

// The number of the largest level file of a track ("career" or "free"): the busiest level to start.
int largestLevel(const char* track) {
    namespace fs = std::filesystem;
    int best = 1;
    std::uintmax_t bestSize = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(ROUTELINE_BENCH_CONTENT) / "levels" / track, ec)) {
        const std::uintmax_t size = e.file_size(ec);
        if (!ec && e.path().extension() == ".json" && size > bestSize) {
            bestSize = size;
            best = std::atoi(e.path().stem().string().c_str());
        }
    }
    return best;
}

std::filesystem::path makeSaveFolder() {
    std::string dir = (std::filesystem::temp_directory_path() / "routeline_bench_XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        throw std::runtime_error("can't make a save folder for the benchmark");
    }
    return dir;
}

// The play selection as the menu leaves it: a level of a track (1-based), or free drive (level 0).
void choose(bool career, int level) {
    game::MenuManager::resetPlaySelection();
    game::MenuManager::CareerMode = career && level > 0;
    game::MenuManager::FreeMode = !career && level > 0;
    game::MenuManager::envrmode = level == 0;
    if (level > 0) {
        (career ? game::MenuManager::LevelNum : game::MenuManager::LevelNum2) = level - 1;
    }
    game::VehicleSettings::instance().reset();
}

app::HostOptions hostOptions(const std::filesystem::path& dataDir) {
    app::HostOptions options;
    options.dataDir = dataDir;
    options.contentDir = ROUTELINE_BENCH_CONTENT;
    options.frameSeconds = kFrameSeconds;
    return options;
}

// A passenger that walks to and fro between two places on the level's pavements, for ever.
class Stroller : public rl::Component {
public:
    rl::Vec3 a;
    rl::Vec3 b;
    void Start() override { go(); }
    void Update() override {
        rl::NavMeshAgent* agent = GetComponent<rl::NavMeshAgent>();
        if (agent && !agent->pathPending() && agent->remainingDistance() < 0.5f) {
            toB_ = !toB_;
            go();
        }
    }

private:
    void go() {
        if (rl::NavMeshAgent* agent = GetComponent<rl::NavMeshAgent>()) {
            agent->SetDestination(toB_ ? b : a);
        }
    }
    bool toB_ = true;
};

// The largest career level being driven by the autopilot (the bus at the city's speeds, stopping where
// the route says), with the level's own passengers and 40 more walking its pavements, among the whole
// city's static colliders, traffic lights and rule checks.
class BusyCity {
public:
    static constexpr int kWalkers = 40;

    BusyCity() : dataDir_(makeSaveFolder()) {
        choose(true, largestLevel("career"));
        host_ = std::make_unique<app::GameHost>(hostOptions(dataDir_));
        if (!host_->startScene("GameScene")) {
            throw std::runtime_error("GameScene could not be started");
        }
        world().runFrames(1);
        game::Gameplay* level = game::Gameplay::instance.get();
        game::CarController* bus = game::VehicleSettings::instance().activePlayerVehicle();
        rl::GameObject* root = game::Autopilot::activeLevelRoot();
        if (!level || !bus || !root) {
            throw std::runtime_error("the largest career level has no level controller, bus or root");
        }
        level->skipAnimation();
        level->StartGame();
        level->EngineOn();
        bus->gameObject()->AddComponent<game::Autopilot>();
        // The walkers go between the tops of the level's walkable boxes.
        std::vector<rl::Vec3> places;
        for (const rl::NavMeshSource* s : root->GetComponentsInChildren<rl::NavMeshSource>()) {
            const auto corners = s->box().worldCorners(*s->gameObject());
            rl::Vec3 top{};
            for (const rl::Vec3& c : corners) {
                top = top + c * 0.125f;
            }
            float y = corners[0].y;
            for (const rl::Vec3& c : corners) {
                y = std::max(y, c.y);
            }
            top.y = y;
            places.push_back(top);
        }
        if (places.size() < 2) {
            throw std::runtime_error("the largest career level has too few walkable boxes");
        }
        for (int i = 0; i < kWalkers; ++i) {
            rl::GameObject* o = world().createObject("Stroller", root);
            const std::size_t from = static_cast<std::size_t>(i) % places.size();
            o->transform().setPosition(places[from]);
            auto* agent = o->AddComponent<rl::NavMeshAgent>();
            agent->speed = 1.4f;
            agent->radius = 0.4f;
            auto* stroller = o->AddComponent<Stroller>();
            stroller->a = places[from];
            stroller->b = places[(from + 1) % places.size()];
        }
        world().runFrames(300); // six seconds: the bus is under way, the walkers walking
    }
    ~BusyCity() {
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

// One frame of the busy city: every component's calls, the routines, the walkers, the cameras and one
// physics step. A fixed number of frames (a minute of driving), so that each run drives the same road.
void BM_GameSceneFrame_BusyCity(benchmark::State& state) {
    BusyCity city;
    double kmh = 0;
    for (auto _ : state) {
        city.world().frame();
        kmh += static_cast<double>(city.busSpeed());
    }
    state.counters["simulated_s_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFrameSeconds, benchmark::Counter::kIsRate);
    state.counters["bus_kmh_mean"] =
        kmh / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}
BENCHMARK(BM_GameSceneFrame_BusyCity)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

// A level start: from the load of GameScene with a level chosen to its first frame, walkable surfaces
// and all (the world itself, made once per process, is not part of it); the largest level of each
// track. And the same for the menu scene.
void BM_SceneStart(benchmark::State& state, const char* sceneName, bool career, bool largest) {
    const std::filesystem::path dir = makeSaveFolder();
    const int level = largest ? largestLevel(career ? "career" : "free") : 0;
    for (auto _ : state) {
        state.PauseTiming();
        choose(career, level);
        auto host = std::make_unique<app::GameHost>(hostOptions(dir));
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
    state.counters["level"] = level;
    game::MenuManager::resetPlaySelection();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK_CAPTURE(BM_SceneStart, GameScene_LargestCareer, "GameScene", true, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_SceneStart, GameScene_LargestFree, "GameScene", false, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_SceneStart, MainMenu, "MainMenu", true, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

BENCHMARK_MAIN();
