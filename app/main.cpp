#include "autoplay/Autoplay.h"
#include "autoplay/LevelCheck.h"
#include "autoplay/PlayCheck.h"
#include "backends/store/DataDir.h"
#include "check/DrivingSceneCheck.h"
#include "host/GameHost.h"
#include "monkey/Monkey.h"
#include "replay/ReplayPlayer.h"
#include "replay/ReplayRecorder.h"
#include "rl/Log.h"
#include "rl/render/MaterialLibrary.h"
#include "rl/resources/Resources.h"
#include "rl/scenedata/ContentCheck.h"
#include "scenario/ScenarioRunner.h"
#ifdef ROUTELINE_WITH_WINDOW
#include "window/WindowPlay.h"
#endif

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace {

// A folder of its own for a scenario run, so that a run never touches the player's saves.
std::filesystem::path freshDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "routeline-sim-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) {
        return made;
    }
    return std::filesystem::temp_directory_path() / "routeline-sim";
}

struct PlayOptions {
    std::string probeUrl; // where reachability probes go; empty: as the sandbox settings say
    bool headless = false;
    std::string windowSize;
    bool fullscreen = false;
};

int play(const std::filesystem::path& dataDirFlag, const std::filesystem::path& content,
         const std::string& remoteConfig, const std::filesystem::path& adsSandbox,
         const std::filesystem::path& recordTo, const char* argv0, const PlayOptions& po) {
#ifdef ROUTELINE_WITH_WINDOW
    int width = 1280;
    int height = 720;
    if (!po.windowSize.empty() && !app::parseWindowSize(po.windowSize, width, height)) {
        std::cerr << "routeline: --window takes a size such as 1280x720 (64 to 16384 a side), not '"
                  << po.windowSize << "'\n";
        return 2;
    }
#else
    if (!po.headless) {
        std::cerr << "routeline: this build has no window (it was configured with ROUTELINE_DESKTOP=OFF); "
                     "play without one with: routeline --headless\n";
        return 2;
    }
#endif
    rl::logger().addSink(std::make_shared<rl::ConsoleSink>(true));
    const backends::DataDir dir = backends::DataDir::resolve(dataDirFlag);
    if (!dir.create()) {
        return 1;
    }
    // The game's own log next to the saves, so a player's report can carry it.
    auto file = std::make_shared<rl::FileSink>((dir.path() / "routeline.log").string());
    if (file->ok()) {
        rl::logger().addSink(file);
    }
    app::HostOptions ho;
    ho.dataDir = dir.path();
    ho.contentDir = app::findContentDir(content, argv0);
    ho.remoteConfig = remoteConfig;
    ho.adsSandbox = adsSandbox;
    // The player's run goes by the real clock: real frame times, and the real time of the
    // configuration fetch in its log.
    ho.realClock = true;
    ho.repeatable = !recordTo.empty();
    ho.probeUrl = po.probeUrl;
    app::ReplayRecorder recorder;
#ifdef ROUTELINE_WITH_WINDOW
    if (!po.headless) {
        app::WindowPlayOptions wo;
        wo.width = width;
        wo.height = height;
        wo.fullscreen = po.fullscreen;
        if (!recordTo.empty()) {
            wo.onWorldMade = [&](app::GameHost& host) {
                std::string error;
                if (!recorder.begin(recordTo, app::ReplayRecorder::describeRun(host, ""), host.createWorld(),
                                    error)) {
                    std::cerr << "routeline: --record " << error << "\n";
                    return false;
                }
                return true;
            };
            wo.onEnd = [&](app::GameHost& host) { recorder.finish(host); };
        }
        return app::playInWindow(ho, wo);
    }
#endif
    app::GameHost host(ho);
    rl::logInfo("Routeline " ROUTELINE_VERSION ": running the first scene headless for ten seconds.");
    if (!recordTo.empty()) {
        std::string error;
        if (!recorder.begin(recordTo, app::ReplayRecorder::describeRun(host, ""), host.createWorld(),
                            error)) {
            std::cerr << "routeline: --record " << error << "\n";
            return 2;
        }
    }
    if (!host.startFirstScene()) {
        return 1;
    }
    host.world()->runSeconds(10);
    recorder.finish(host);
    return 0;
}

// The processors this process may run on (a `taskset` narrows them), at least one.
int processorsToUse() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Routeline: drive a city bus through short levels."};
    cli.set_version_flag("--version", std::string("routeline ") + ROUTELINE_VERSION);
    cli.require_subcommand(0, 1);
    std::string dataDir;
    std::string content;
    cli.add_option("--data-dir", dataDir, "Where saves live (default: $XDG_DATA_HOME/routeline)");
    cli.add_option("--content", content, "The content folder (scenes, levels, prefabs)");
    std::string remoteConfig;
    cli.add_option("--remote-config", remoteConfig,
                   "Where the remote ad configuration comes from: an http(s) address or a file (default: the "
                   "shipped file)");
    std::string adsSandbox;
    const char* adsSandboxHelp =
        "How the sandbox ads network and consent flow answer: a JSON settings file (default: "
        "config/ads_sandbox.json of the content folder)";
    cli.add_option("--ads-sandbox", adsSandbox, adsSandboxHelp);
    std::string probeUrl;
    const char* probeUrlHelp = "Where reachability probes go: an http(s) address answering GET (default: the "
                               "sandbox settings file's, else the sandbox network)";
    cli.add_option("--probe-url", probeUrl, probeUrlHelp);
    std::string recordTo;
    const char* recordHelp = "Journal the run, frame by frame, to this file for `routeline replay`";
    cli.add_option("--record", recordTo, recordHelp);
    PlayOptions playOptions;
    cli.add_flag("--headless", playOptions.headless, "Run the first scene for ten seconds without a window");
    cli.add_option("--window", playOptions.windowSize, "The window's size, WxH (default 1280x720)");
    cli.add_flag("--fullscreen", playOptions.fullscreen, "Start in full screen (F11 switches)");

    auto* sim = cli.add_subcommand("sim", "Play a scenario script headless and check its expectations");
    std::string scenario;
    sim->add_option("file", scenario, "The scenario script")->required();
    sim->add_option("--data-dir", dataDir, "Save folder of the run (default: a fresh temporary folder)");
    sim->add_option("--content", content, "The content folder");
    sim->add_option("--ads-sandbox", adsSandbox, adsSandboxHelp);
    sim->add_option("--probe-url", probeUrl, probeUrlHelp);
    sim->add_option("--record", recordTo, recordHelp);
    bool simWindow = false;
    sim->add_flag(
        "--window", simWindow,
        "Play the scenario in a window (frames as fast as they draw; the screenshot and pixel steps "
        "work)");

    auto* autoplay =
        cli.add_subcommand("autoplay", "Play one level headless with the autopilot driving the bus");
    std::string track;
    int levelNumber = 0;
    bool breakRules = false;
    std::uint64_t seed = 1;
    autoplay->add_option("--track", track, "career, free (the free-mode track) or drive (free drive)")
        ->required()
        ->check(CLI::IsMember({"career", "free", "drive"}));
    autoplay
        ->add_option("--level", levelNumber,
                     "The level number the player sees (free drive: its start, 1 to 4)")
        ->required()
        ->check(CLI::Range(1, 20));
    bool summary = false;
    autoplay->add_flag("--summary", summary, "End with a line of the run's figures");
    autoplay->add_flag("--break-rules", breakRules,
                       "Run the red light, roll through the stop sign, speed, crash");
    autoplay->add_option("--seed", seed, "Seed of the game's random source");
    autoplay->add_option("--data-dir", dataDir, "Save folder of the run (default: a fresh temporary folder)");
    autoplay->add_option("--content", content, "The content folder");
    autoplay->add_option("--ads-sandbox", adsSandbox, adsSandboxHelp);
    autoplay->add_option("--record", recordTo, recordHelp);
    bool fromStart = false;
    autoplay->add_flag("--from-start", fromStart,
                       "Start from the first scene and reach the level through the menus, by taps");

    auto* replay = cli.add_subcommand(
        "replay", "Play a recorded run headless and check that it comes to the same log and saves");
    std::string replayFile;
    replay->add_option("file", replayFile, "The recording")->required();
    replay->add_option("--content", content, "The content folder (default: the one it was recorded with)");

    auto* monkey = cli.add_subcommand(
        "monkey", "Play headless at random (taps, keys, background, network, ad fill) and check invariants");
    std::uint64_t monkeySeed = 1;
    std::int64_t monkeyEvents = 1000;
    std::string monkeyScene;
    std::string monkeyReplay;
    monkey->add_option("--seed", monkeySeed, "Seed of the monkey's choices and of the game's random source");
    monkey->add_option("--events", monkeyEvents, "How many events to play")->check(CLI::NonNegativeNumber);
    monkey->add_option("--scene", monkeyScene, "Start straight in this scene (default: the first scene)");
    bool monkeyVerbose = false;
    monkey->add_flag("--verbose", monkeyVerbose, "Print the game's log and each event as they go");
    monkey->add_option("--replay-out", monkeyReplay,
                       "Where the scenario that replays a broken run goes (default: the temporary folder)");
    monkey->add_option("--data-dir", dataDir, "Save folder of the run (default: a fresh temporary folder)");
    monkey->add_option("--content", content, "The content folder");
    monkey->add_option("--ads-sandbox", adsSandbox, adsSandboxHelp);

    auto* check =
        cli.add_subcommand("check-content", "Load every scene, level and prefab and report data errors");
    std::string checkDir;
    check->add_option("dir", checkDir, "The content folder (default: the game's)");
    bool playAll = false;
    check->add_flag(
        "--play", playAll,
        "Also play every level with the autopilot, keeping and breaking the rules, and free drive");
    int jobs = 0;
    check->add_option("--jobs", jobs, "Levels played side by side (default: the processor count)")
        ->check(CLI::Range(1, 64));
    std::string onlyTrack;
    check->add_option("--track", onlyTrack, "Play only this track: career, free or drive")
        ->check(CLI::IsMember({"career", "free", "drive"}));

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = cli.exit(e);
        return e.get_exit_code() == 0 ? code : 2;
    }

    if (sim->parsed()) {
        app::RunnerOptions ro;
        const bool temporary = dataDir.empty();
        ro.dataDir = temporary ? freshDataDir() : std::filesystem::path(dataDir);
        ro.contentDir = app::findContentDir(content, argv[0]);
        ro.adsSandbox = adsSandbox;
        ro.recordTo = recordTo;
        ro.probeUrl = probeUrl;
        int code = 2;
        if (simWindow) {
#ifdef ROUTELINE_WITH_WINDOW
            code = app::simInWindow(scenario, ro);
#else
            std::cerr
                << "routeline: this build has no window (it was configured with ROUTELINE_DESKTOP=OFF); "
                   "play the scenario without --window\n";
#endif
        } else {
            code = app::runScenarioFile(scenario, ro);
        }
        if (temporary) {
            std::error_code ec;
            std::filesystem::remove_all(ro.dataDir, ec);
        }
        return code;
    }
    if (autoplay->parsed()) {
        app::AutoplayOptions ao;
        const bool temporary = dataDir.empty();
        ao.dataDir = temporary ? freshDataDir() : std::filesystem::path(dataDir);
        ao.contentDir = app::findContentDir(content, argv[0]);
        ao.career = track == "career";
        ao.freeDrive = track == "drive";
        ao.summary = summary;
        ao.level = levelNumber;
        ao.breakRules = breakRules;
        ao.seed = seed;
        ao.adsSandbox = adsSandbox;
        ao.recordTo = recordTo;
        ao.fromStart = fromStart;
        const int code = app::runAutoplay(ao);
        if (temporary) {
            std::error_code ec;
            std::filesystem::remove_all(ao.dataDir, ec);
        }
        return code;
    }
    if (replay->parsed()) {
        app::ReplayOptions po;
        po.contentDir = content;
        po.argv0 = argv[0];
        return app::runReplayFile(replayFile, po);
    }
    if (monkey->parsed()) {
        app::MonkeyOptions mo;
        const bool temporary = dataDir.empty();
        mo.dataDir = temporary ? freshDataDir() : std::filesystem::path(dataDir);
        mo.contentDir = app::findContentDir(content, argv[0]);
        mo.adsSandbox = adsSandbox;
        mo.seed = monkeySeed;
        mo.events = monkeyEvents;
        mo.scene = monkeyScene;
        mo.replayOut = monkeyReplay;
        mo.verbose = monkeyVerbose;
        const int code = app::runMonkey(mo);
        if (temporary) {
            std::error_code ec;
            std::filesystem::remove_all(mo.dataDir, ec);
        }
        return code;
    }
    if (check->parsed()) {
        app::registerClasses();
        const std::filesystem::path dir = app::findContentDir(checkDir.empty() ? content : checkDir, argv[0]);
        // With the game's own assets made, a scene that names a sound or material that doesn't
        // exist is caught here too.
        rl::Resources resources;
        app::makeGameAssets(resources);
        auto errors = rl::loadMaterialLibrary(resources, dir / "materials.json");
        for (auto& e : rl::checkContent(dir, &resources)) {
            errors.push_back(std::move(e));
        }
        // What only the driving scene put together shows: a skip button that can't be pressed, a bus
        // placed inside a wall.
        for (auto& e : app::checkDrivingScene(dir)) {
            if (std::find(errors.begin(), errors.end(), e) == errors.end()) {
                errors.push_back(std::move(e));
            }
        }
        // The levels as the game plays them: only once the files themselves are sound.
        if (errors.empty()) {
            for (auto& e : app::checkLevels(dir)) {
                errors.push_back(std::move(e));
            }
        }
        for (const auto& e : errors) {
            std::cout << e << "\n";
        }
        std::cout << (errors.empty() ? "content is valid: " : std::to_string(errors.size()) + " error(s) in ")
                  << dir.string() << "\n";
        if (!errors.empty()) {
            return 1;
        }
        if (playAll) {
            app::PlayCheckOptions po;
            std::error_code ec;
            po.executable = std::filesystem::read_symlink("/proc/self/exe", ec);
            if (ec) {
                po.executable = argv[0];
            }
            po.contentDir = std::filesystem::absolute(dir);
            po.jobs = jobs > 0 ? jobs : processorsToUse();
            po.only = onlyTrack;
            return app::runPlayCheck(po);
        }
        return 0;
    }
    playOptions.probeUrl = probeUrl;
    return play(dataDir, content, remoteConfig, adsSandbox, recordTo, argv[0], playOptions);
}
