/*
 * Turns the command line into one run of the program and its result into the exit code. Parsing
 * fills local variables, and the flags' own option objects are kept so that later checks can tell
 * a flag that was given from one left at its default. The checks shared by all subcommands come
 * first, then the block of the chosen subcommand refuses flags it has no use for, fills an options
 * struct and returns what its runner returns. Without a subcommand, control reaches play(), in a
 * window or headless. Code 2 stands for a command or a setup that can't be run as asked.
 */
#include "autoplay/Autoplay.h"
#include "autoplay/LevelCheck.h"
#include "autoplay/PlayCheck.h"
#include "backends/store/DataDir.h"
#include "check/DrivingSceneCheck.h"
#include "check/RemoteConfigCheck.h"
#include "check/SurfaceBake.h"
#include "host/AdsSandboxFile.h"
#include "host/GameHost.h"
#include "host/TempFolder.h"
#include "monkey/Monkey.h"
#include "replay/ReplayPlayer.h"
#include "replay/ReplayRecorder.h"
#include "rl/Log.h"
#include "rl/render/MaterialLibrary.h"
#include "rl/resources/Resources.h"
#include "rl/scenedata/ContentCheck.h"
#include "scenario/ScenarioRunner.h"
#include "window/WindowModule.h"
#include "window/WindowSize.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace {

#ifdef ROUTELINE_WITH_WINDOW
// When the program started: the executable's static objects are made before main runs.
const std::chrono::steady_clock::time_point kLaunched = std::chrono::steady_clock::now();

// The window's module, or null having said on standard error why it can't be had and what runs
// without it.
const app::WindowModule* windowModule(const char* withoutIt) {
    std::string error;
    const app::WindowModule* module = app::loadWindowModule(error);
    // Both callers turn the null into exit code 2 and print nothing more, so the message has to be
    // complete here.
    if (!module) {
        std::cerr << "routeline: " << error << "; " << withoutIt << "\n";
    }
    return module;
}
#endif

// What only the run without a subcommand uses. The command line parser writes straight into the
// last three fields, while main fills probeUrl by hand just before play(), because that flag is
// shared with the subcommands.
struct PlayOptions {
    std::string probeUrl; // where reachability probes go; empty: as the sandbox settings say
    bool headless = false;
    std::string windowSize;
    bool fullscreen = false;
};

// Plays the game itself, without a subcommand. It returns 2 for a bad window size, a missing
// window or a recording that can't begin, and 1 when the save folder or the first scene fails;
// otherwise the window module's own result, or 0 after a headless run. Both ways share the logging
// and the HostOptions set up first, and differ in who makes the GameHost: the window module, or
// this function.
int play(const std::filesystem::path& dataDirFlag, const std::filesystem::path& content,
         const std::string& remoteConfig, const std::filesystem::path& adsSandbox,
         const std::filesystem::path& recordTo, std::uint64_t seed, const char* argv0,
         const PlayOptions& po) {
#ifdef ROUTELINE_WITH_WINDOW
    int width = 1280;
    int height = 720;
    // An empty size means the flag was left out, and 1280x720 stays. The check comes before the
    // headless one, so a malformed size is refused even with --headless.
    if (!po.windowSize.empty() && !app::parseWindowSize(po.windowSize, width, height)) {
        std::cerr << "routeline: --window takes a size such as 1280x720 (64 to 16384 a side), not '"
                  << po.windowSize << "'\n";
        return 2;
    }
#else
    // A build without the window can only play headless, so a plain `routeline` stops here before
    // any folder or log file is made.
    if (!po.headless) {
        std::cerr << "routeline: this build has no window (it was configured with ROUTELINE_DESKTOP=OFF); "
                     "play without one with: routeline --headless\n";
        return 2;
    }
#endif
    rl::logger().addSink(std::make_shared<rl::ConsoleSink>(true));
    // With no --data-dir this resolves to the player's own save folder, for --headless too: unlike
    // sim and autoplay, this run makes no temporary one.
    const backends::DataDir dir = backends::DataDir::resolve(dataDirFlag);
    if (!dir.create()) {
        return 1;
    }
    // The game's own log next to the saves, so a player's report can carry it.
    auto file = std::make_shared<rl::FileSink>((dir.path() / "routeline.log").string());
    // A log file that can't be opened doesn't stop the game; the console sink added above still
    // gets the messages.
    if (file->ok()) {
        rl::logger().addSink(file);
    }
    app::HostOptions ho;
    ho.dataDir = dir.path();
    ho.contentDir = app::findContentDir(content, argv0);
    ho.remoteConfig = remoteConfig;
    ho.adsSandbox = adsSandbox;
    ho.seed = seed;
    // The player's run goes by the real clock: real frame times, and the real time of the
    // configuration fetch in its log.
    ho.realClock = true;
    // Recording is what makes a run repeatable: the path is empty unless --record was given, since
    // main refuses an empty name.
    ho.repeatable = !recordTo.empty();
    ho.probeUrl = po.probeUrl;
    // Declared outside the window block because the callbacks below hold it by reference and the
    // headless path uses it too. It has to outlive the module's play() call.
    app::ReplayRecorder recorder;
#ifdef ROUTELINE_WITH_WINDOW
    if (!po.headless) {
        app::WindowPlayOptions wo;
        wo.width = width;
        wo.height = height;
        wo.fullscreen = po.fullscreen;
        wo.launched = kLaunched;
        if (!recordTo.empty()) {
            // The host belongs to the window module, so recording is hooked in through callbacks.
            // This one passes the recorder the world and returns false when the recording can't
            // begin, with the reason already printed.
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
        const app::WindowModule* module = windowModule("play without a window with: routeline --headless");
        // Each way out of this block returns, so a run that asked for a window doesn't fall back
        // to the headless one below.
        return module ? module->play(ho, wo) : 2;
    }
#endif
    app::GameHost host(ho);
    rl::logInfo("Routeline " ROUTELINE_VERSION ": running the first scene headless for ten seconds.");
    // The recorder begins before the first scene is started, so that the journal covers the run
    // from its start.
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
    // Called whether or not --record was given, so finish() has to accept a recorder that was
    // never begun. The window path sets its onEnd only when recording.
    recorder.finish(host);
    return 0;
}

// The processors this process may run on (a `taskset` narrows them), at least one.
int processorsToUse() {
    // The affinity mask counts what this process was allowed, not what the machine has: under
    // `taskset -c 0,1` on eight processors the result is 2.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    // Reached when the mask can't be read, for instance because the kernel's mask is larger than a
    // cpu_set_t. hardware_concurrency() may return 0 for "unknown", which max() raises to 1.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace

// Declares the flags, parses, applies the checks common to all subcommands, then tries each
// subcommand in turn. Each block returns, so at most one runs. The strings and numbers the options
// are bound to must stay alive until parsing is done, which is why they are locals of main.
int main(int argc, char** argv) {
    CLI::App cli{"Routeline: drive a city bus through short levels."};
    cli.set_version_flag("--version", std::string("routeline ") + ROUTELINE_VERSION);
    // Zero subcommands is allowed and means playing the game; two in one command are a parse
    // error.
    cli.require_subcommand(0, 1);
    // The game's flags, given before or after the subcommand: each applies to every subcommand that runs
    // the game, and a subcommand that has no use for one refuses it.
    cli.fallthrough();
    std::string dataDir;
    std::string content;
    // The returned pointer is kept for its count(), which tells whether the flag was given at all.
    // The bound string alone can't tell a flag left out from one given as an empty string.
    auto* dataDirFlag = cli.add_option(
        "--data-dir", dataDir,
        "Where saves live (default: $XDG_DATA_HOME/routeline; sim and autoplay: a fresh temporary folder)");
    auto* contentFlag = cli.add_option("--content", content, "The content folder (scenes, levels, prefabs)");
    std::string remoteConfig;
    auto* remoteConfigFlag = cli.add_option(
        "--remote-config", remoteConfig,
        "Where the remote ad configuration comes from: an http(s) address or a file (default: the "
        "shipped file)");
    std::string adsSandbox;
    auto* adsSandboxFlag =
        cli.add_option("--ads-sandbox", adsSandbox,
                       "How the sandbox ads network and consent flow answer: a JSON settings file (default: "
                       "config/ads_sandbox.json of the content folder)");
    // The value is 1 both by default and after `--seed 1`. Where the difference matters,
    // seedFlag's count decides.
    std::uint64_t seed = 1;
    auto* seedFlag = cli.add_option("--seed", seed, "Seed of the game's random source (default 1)");
    std::string probeUrl;
    auto* probeUrlFlag = cli.add_option(
        "--probe-url", probeUrl,
        "Where reachability probes go: an http(s) address answering GET (default: the sandbox settings "
        "file's, else the sandbox network)");
    std::string recordTo;
    auto* recordFlag = cli.add_option("--record", recordTo,
                                      "Journal the run, frame by frame, to this file for `routeline replay`");

    // The desktop run's own: they have no use with a subcommand.
    PlayOptions playOptions;
    auto* headlessFlag = cli.add_flag("--headless", playOptions.headless,
                                      "Run the first scene for ten seconds without a window");
    auto* windowFlag =
        cli.add_option("--window", playOptions.windowSize, "The window's size, WxH (default 1280x720)");
    auto* fullscreenFlag =
        cli.add_flag("--fullscreen", playOptions.fullscreen, "Start in full screen (F11 switches)");

    auto* sim = cli.add_subcommand("sim", "Play a scenario script headless and check its expectations");
    std::string scenario;
    sim->add_option("file", scenario, "The scenario script")->required();
    bool simWindow = false;
    // A flag without a value, separate from the game's --window, which takes a size. After `sim`
    // this one is matched first; in `routeline --window 800x600 sim FILE` the game's own is meant,
    // and it is refused further down.
    sim->add_flag(
        "--window", simWindow,
        "Play the scenario in a window (frames as fast as they draw; the screenshot and pixel steps "
        "work)");

    auto* autoplay =
        cli.add_subcommand("autoplay", "Play one level headless with the autopilot driving the bus");
    std::string track;
    int levelNumber = 0;
    bool breakRules = false;
    // Since other words are refused here, the code that reads the track only has to compare with
    // "career" and "drive": neither of them means "free".
    autoplay->add_option("--track", track, "career, free (the free-mode track) or drive (free drive)")
        ->required()
        ->check(CLI::IsMember({"career", "free", "drive"}));
    // One range serves the three tracks, so `--track drive --level 9` passes the parser; free
    // drive's four starts are not part of this check.
    autoplay
        ->add_option("--level", levelNumber,
                     "The level number the player sees (free drive: its start, 1 to 4)")
        ->required()
        ->check(CLI::Range(1, 20));
    bool summary = false;
    autoplay->add_flag("--summary", summary, "End with a line of the run's figures");
    autoplay->add_flag("--break-rules", breakRules,
                       "Run the red light, roll through the stop sign, speed, crash");
    bool fromStart = false;
    autoplay->add_flag("--from-start", fromStart,
                       "Start from the first scene and reach the level through the menus, by taps");

    auto* replay = cli.add_subcommand(
        "replay", "Play a recorded run headless and check that it comes to the same log and saves");
    std::string replayFile;
    replay->add_option("file", replayFile, "The recording")->required();

    auto* monkey = cli.add_subcommand(
        "monkey", "Play headless at random (taps, keys, background, network, ad fill) and check invariants");
    std::uint64_t monkeySeed = 1;
    // Signed, so that a negative count is read as such and refused by the check rather than
    // wrapping round to a huge one. Zero is accepted.
    std::int64_t monkeyEvents = 1000;
    std::string monkeyScene;
    std::string monkeyReplay;
    // The same name as the game's --seed but another option: `routeline monkey --seed 5` sets this
    // one, while `routeline --seed 5 monkey` sets the game's, which the monkey's block refuses.
    monkey->add_option("--seed", monkeySeed, "Seed of the monkey's choices and of the game's random source");
    monkey->add_option("--events", monkeyEvents, "How many events to play")->check(CLI::NonNegativeNumber);
    monkey->add_option("--scene", monkeyScene, "Start straight in this scene (default: the first scene)");
    bool monkeyVerbose = false;
    monkey->add_flag("--verbose", monkeyVerbose, "Print the game's log and each event as they go");
    monkey->add_option("--replay-out", monkeyReplay,
                       "Where the scenario that replays a broken run goes (default: the temporary folder)");
    std::string monkeyPlay;
    monkey->add_option("--play", monkeyPlay,
                       "Play this scenario (one a broken run wrote) instead of random events, with the "
                       "invariants checked after every line");
    bool monkeyShrink = false;
    monkey->add_flag("--shrink", monkeyShrink,
                     "With --play: cut the scenario down to the fewest events that still break the same "
                     "invariant, written to --replay-out (default: FILE.min.scn)");

    auto* check = cli.add_subcommand(
        "check-content",
        "Load every scene, level and prefab, the remote configuration and the ads sandbox file, and report "
        "data errors");
    std::string checkDir;
    check->add_option("dir", checkDir, "The content folder (default: --content, else the game's)");
    bool playAll = false;
    check->add_flag(
        "--play", playAll,
        "Also play every level with the autopilot, keeping and breaking the rules, and free drive");
    // Zero stands for "not given". The range applies only to a typed value, so `--jobs 0` is
    // refused and can't be mistaken for the default.
    int jobs = 0;
    check->add_option("--jobs", jobs, "Levels played side by side (default: the processor count)")
        ->check(CLI::Range(1, 64));
    // Like --jobs, this is read only when --play is given too; empty means no track was singled
    // out.
    std::string onlyTrack;
    check->add_option("--track", onlyTrack, "Play only this track: career, free or drive")
        ->check(CLI::IsMember({"career", "free", "drive"}));

    auto* bake = cli.add_subcommand(
        "bake-surfaces",
        "Build the walkable surface of every level and keep it in the content folder's surfaces/, so "
        "that a level starts without building it");
    std::string bakeDir;
    bake->add_option("dir", bakeDir, "The content folder (default: --content, else the game's)");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version requests arrive here as exceptions as well, with exit code 0. exit()
        // prints the text or the error message; the parser's various failure codes are then folded
        // into 2, the code used for a wrong command throughout.
        const int code = cli.exit(e);
        return e.get_exit_code() == 0 ? code : 2;
    }

    // A flag given with an empty value names nothing: it is refused, never taken for the default.
    for (const auto* flag :
         {dataDirFlag, contentFlag, remoteConfigFlag, adsSandboxFlag, recordFlag, probeUrlFlag}) {
        // The blocks below read an empty string as "flag left out", which holds only because of
        // this check. Without it, `--data-dir ""` would send a sim to a temporary folder without a
        // word. The seed isn't in the list, being a number.
        if (flag->count() > 0 && flag->as<std::string>().empty()) {
            std::cerr << "routeline: " << flag->get_name()
                      << " was given an empty name; leave the flag out for the default\n";
            return 2;
        }
    }
    const bool seedGiven = seedFlag->count() > 0;
    const bool subcommand = sim->parsed() || autoplay->parsed() || replay->parsed() || monkey->parsed() ||
                            check->parsed() || bake->parsed();
    if (subcommand) {
        // These are the top-level options. Flags typed after a subcommand fall through to them
        // when it has none of that name, so `autoplay --headless` is caught as well; sim's own
        // --window is a different option and isn't counted.
        for (const auto* flag : {headlessFlag, windowFlag, fullscreenFlag}) {
            if (flag->count() > 0) {
                std::cerr << "routeline: " << flag->get_name()
                          << " is for playing the game, not for a subcommand\n";
                return 2;
            }
        }
    }

    if (sim->parsed()) {
        // Held outside the `if` so that the folder lasts until the runner has returned, and is
        // removed by the destructor on each return path. It must be made before any other thread
        // starts, hence before the window module is loaded or the scenario runs.
        std::optional<app::TempFolder> temporary;
        app::RunnerOptions ro;
        if (dataDir.empty()) {
            temporary.emplace();
            ro.dataDir = temporary->path();
            // Set only for the temporary folder: saves in a folder the user named are to be kept,
            // so their writes mustn't skip the wait for the disk.
            ro.throwawaySaves = true;
        } else {
            ro.dataDir = dataDir;
        }
        ro.contentDir = app::findContentDir(content, argv[0]);
        // contentDir is filled in either way, so the path doesn't show whether the user chose it;
        // this tells the runner.
        ro.contentGiven = contentFlag->count() > 0;
        ro.adsSandbox = adsSandbox;
        ro.remoteConfig = remoteConfig;
        // Copied only when given, so that otherwise the seed in RunnerOptions stays as it is.
        // Autoplay differs: it takes the value either way, 1 by default.
        if (seedGiven) {
            ro.seed = seed;
        }
        ro.recordTo = recordTo;
        ro.probeUrl = probeUrl;
        if (simWindow) {
#ifdef ROUTELINE_WITH_WINDOW
            const app::WindowModule* module = windowModule("play the scenario headless without --window");
            // A failed load gives 2, as in play(). The temporary folder, if one was made, goes on
            // this path too.
            return module ? module->sim(scenario, ro) : 2;
#else
            std::cerr
                << "routeline: this build has no window (it was configured with ROUTELINE_DESKTOP=OFF); "
                   "play the scenario without --window\n";
            return 2;
#endif
        }
        return app::runScenarioFile(scenario, ro);
    }
    if (autoplay->parsed()) {
        std::optional<app::TempFolder> temporary;
        app::AutoplayOptions ao;
        if (dataDir.empty()) {
            temporary.emplace();
            ao.dataDir = temporary->path();
            ao.throwawaySaves = true;
        } else {
            ao.dataDir = dataDir;
        }
        ao.contentDir = app::findContentDir(content, argv[0]);
        // The three tracks become two flags: career sets the first, drive the second, and free
        // leaves both false.
        ao.career = track == "career";
        ao.freeDrive = track == "drive";
        ao.summary = summary;
        ao.level = levelNumber;
        ao.breakRules = breakRules;
        ao.seed = seed;
        ao.adsSandbox = adsSandbox;
        ao.remoteConfig = remoteConfig;
        ao.probeUrl = probeUrl;
        ao.recordTo = recordTo;
        ao.fromStart = fromStart;
        return app::runAutoplay(ao);
    }
    if (monkey->parsed()) {
        // The monkey plays with its own seed and writes no recording; it fetches the content's own
        // configuration.
        for (const auto* flag : {seedFlag, recordFlag, remoteConfigFlag, probeUrlFlag}) {
            if (flag->count() > 0) {
                std::cerr << "routeline monkey: " << flag->get_name() << " is not used here"
                          << (flag == seedFlag ? " (the monkey's --seed goes after 'monkey')" : "") << "\n";
                return 2;
            }
        }
        std::optional<app::TempFolder> temporary;
        app::MonkeyOptions mo;
        if (dataDir.empty()) {
            temporary.emplace();
            mo.dataDir = temporary->path();
        } else {
            mo.dataDir = dataDir;
        }
        mo.contentDir = app::findContentDir(content, argv[0]);
        mo.adsSandbox = adsSandbox;
        mo.seed = monkeySeed;
        mo.events = monkeyEvents;
        mo.scene = monkeyScene;
        mo.replayOut = monkeyReplay;
        mo.verbose = monkeyVerbose;
        mo.play = monkeyPlay;
        mo.shrink = monkeyShrink;
        // Shrinking cuts down an existing scenario, so it has nothing to work on without --play.
        // The other way round is fine: --play alone just plays the file.
        if (monkeyShrink && monkeyPlay.empty()) {
            std::cerr << "routeline monkey: --shrink needs --play FILE, the scenario to shrink\n";
            return 2;
        }
        return app::runMonkey(mo);
    }
    if (replay->parsed()) {
        // A recording brings its own saves, configuration, sandbox and seed: only the content folder
        // may be put elsewhere.
        for (const auto* flag :
             {dataDirFlag, remoteConfigFlag, adsSandboxFlag, seedFlag, recordFlag, probeUrlFlag}) {
            if (flag->count() > 0) {
                std::cerr << "routeline replay: " << flag->get_name()
                          << " is not used here: a recording plays with what it was recorded with\n";
                return 2;
            }
        }
        app::ReplayOptions po;
        // Handed over as typed, possibly empty, together with argv[0]: unlike in the other blocks,
        // findContentDir isn't called here.
        po.contentDir = content;
        po.argv0 = argv[0];
        return app::runReplayFile(replayFile, po);
    }
    if (bake->parsed()) {
        // It plays no game: only the content folder counts.
        for (const auto* flag :
             {dataDirFlag, seedFlag, recordFlag, probeUrlFlag, remoteConfigFlag, adsSandboxFlag}) {
            if (flag->count() > 0) {
                std::cerr << "routeline bake-surfaces: " << flag->get_name() << " is not used here\n";
                return 2;
            }
        }
        // The folder may be given as an argument or with --content, or both if they agree. They
        // are compared as text, so `content` and `./content` count as two folders and are refused.
        if (!bakeDir.empty() && !content.empty() && bakeDir != content) {
            std::cerr << "routeline bake-surfaces: two content folders given, " << bakeDir
                      << " and --content " << content << "\n";
            return 2;
        }
        // The argument wins, then --content; with neither, findContentDir gets an empty path and
        // goes on to its own defaults.
        return app::bakeSurfaces(app::findContentDir(bakeDir.empty() ? content : bakeDir, argv[0]),
                                 std::cout);
    }
    if (check->parsed()) {
        // It runs no game: saves and a seed have nothing to act on.
        for (const auto* flag : {dataDirFlag, seedFlag, recordFlag, probeUrlFlag}) {
            if (flag->count() > 0) {
                std::cerr << "routeline check-content: " << flag->get_name()
                          << " is not used here: check-content runs no game\n";
                return 2;
            }
        }
        // The same rule as for bake-surfaces: both may be given only when spelled alike.
        if (!checkDir.empty() && !content.empty() && checkDir != content) {
            std::cerr << "routeline check-content: two content folders given, " << checkDir
                      << " and --content " << content << "\n";
            return 2;
        }
        // The value is used as a file path further down, where an address would merely look like a
        // file that doesn't exist.
        if (remoteConfig.starts_with("http://") || remoteConfig.starts_with("https://")) {
            std::cerr << "routeline check-content: --remote-config names an address; check-content checks a "
                         "file\n";
            return 2;
        }
        // Has to come before the content is loaded, since the component classes named in it are
        // looked up among the registered ones.
        app::registerClasses();
        const std::filesystem::path dir = app::findContentDir(checkDir.empty() ? content : checkDir, argv[0]);
        // With the game's own assets made, a scene that names a sound or material that doesn't
        // exist is caught here too.
        rl::Resources resources;
        app::makeGameAssets(resources);
        // The library is loaded into the same resources as the game's own assets, so that the
        // scene check below sees both. Its errors start the list that the later checks add to.
        auto errors = rl::loadMaterialLibrary(resources, dir / "materials.json");
        // Adds the errors not yet in the list, comparing their whole text and keeping the order.
        // Several checks can meet the same fault in one file: with "a" listed, adding "a" and "b"
        // leaves "a", "b", and the count printed at the end stays right.
        auto keep = [&errors](std::vector<std::string> more) {
            for (auto& e : more) {
                if (std::find(errors.begin(), errors.end(), e) == errors.end()) {
                    errors.push_back(std::move(e));
                }
            }
        };
        keep(rl::checkContent(dir, &resources));
        // What only the driving scene put together shows: a skip button that can't be pressed, a bus
        // placed inside a wall.
        keep(app::checkDrivingScene(dir));
        // The configuration files the game reads at start: the content's own, or the ones named.
        keep(app::checkRemoteConfig(remoteConfig.empty() ? dir / "config" / "remote_config.json"
                                                         : std::filesystem::path(remoteConfig),
                                    !remoteConfig.empty()));
        // As with the remote configuration, the second argument says whether the file was named on
        // the command line, so the check can tell a file the user asked for from the content's
        // own, which may be absent.
        keep(app::checkAdsSandboxFile(adsSandbox.empty() ? dir / "config" / "ads_sandbox.json"
                                                         : std::filesystem::path(adsSandbox),
                                      !adsSandbox.empty()));
        // The levels as the game plays them: only once the files themselves are sound.
        if (errors.empty()) {
            // Added without keep(): the list is empty at this point, so there is no earlier error
            // to repeat.
            for (auto& e : app::checkLevels(dir)) {
                errors.push_back(std::move(e));
            }
        }
        for (const auto& e : errors) {
            std::cout << e << "\n";
        }
        std::cout << (errors.empty() ? "content is valid: " : std::to_string(errors.size()) + " error(s) in ")
                  << dir.string() << "\n";
        // Faulty content gives 1, apart from the 2 of a wrong command, so a script can tell them
        // apart. It also means that --play below starts only on content that passed.
        if (!errors.empty()) {
            return 1;
        }
        if (playAll) {
            app::PlayCheckOptions po;
            std::error_code ec;
            // On Linux this link leads to the running executable itself. argv[0] is only the
            // fallback, as it can be a bare name found through PATH, which doesn't say where the
            // file is.
            po.executable = std::filesystem::read_symlink("/proc/self/exe", ec);
            if (ec) {
                po.executable = argv[0];
            }
            // Made absolute so that the path still holds if it is used from another working
            // directory.
            po.contentDir = std::filesystem::absolute(dir);
            // A given --jobs wins; the 0 of a flag left out becomes the number of processors this
            // process may use.
            po.jobs = jobs > 0 ? jobs : processorsToUse();
            po.only = onlyTrack;
            return app::runPlayCheck(po);
        }
        return 0;
    }
    // Reached only without a subcommand. The flag's text was parsed into a local shared with the
    // subcommands, so it is copied over here.
    playOptions.probeUrl = probeUrl;
    return play(dataDir, content, remoteConfig, adsSandbox, recordTo, seed, argv[0], playOptions);
}
