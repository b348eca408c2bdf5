/*
 * Plays a scenario against a freshly built game host, one step at a time, and returns 0 when every
 * step passed, 1 for a failed step and 2 for anything that kept it from being played properly. A
 * file is read, parsed and checked for window steps first; the run then attaches the log sinks,
 * settles the host's options from the command line and the script, builds the host and hands each
 * step to the command table. Host, sinks and recorder live in the runner's state, so they outlast
 * the run until the runner is destroyed, which is when a recording is finished.
 */
#include "scenario/ScenarioRunner.h"

#include "GameClasses.h"
#include "host/GameHost.h"
#include "replay/ReplayRecorder.h"
#include "rl/Log.h"
#include "scenario/Commands.h"
#include "scenario/ScenarioWindow.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

namespace app {

// Members are destroyed in reverse order, so the recorder goes before the host it records. The
// logger is given the same shared sinks, so dropping them here isn't enough to detach them.
struct ScenarioRunner::State {
    std::unique_ptr<GameHost> host;
    std::shared_ptr<rl::CaptureSink> capture;
    std::shared_ptr<rl::TimelineSink> echo;
    std::unique_ptr<ReplayRecorder> recorder;
};

namespace {

// Why a step can't be part of a recording (a replay carries the run's start and what a player does),
// or nothing when it can.
std::optional<std::string> unrecordable(const std::string& verb, bool started) {
    static const std::vector<std::string> player = {"tap",  "down",   "up",         "slider",
                                                    "key",  "axis",   "wait",       "wait-until",
                                                    "mark", "expect", "background", "foreground"};
    static const std::vector<std::string> beforeStart = {"seed",     "frame-time",    "memory",     "screen",
                                                         "set-int",  "set-float",     "set-string", "static",
                                                         "ads-file", "remote-config", "content",    "start"};
    if (std::find(player.begin(), player.end(), verb) != player.end()) {
        return std::nullopt;
    }
    // Set-up verbs pass only until the start: `seed` on the first line is fine, `seed` after
    // `start` is refused. The player's verbs above pass in either place.
    if (!started && std::find(beforeStart.begin(), beforeStart.end(), verb) != beforeStart.end()) {
        return std::nullopt;
    }
    return "'" + verb + "' " + (started ? "after the start" : "before the start") +
           " can't be recorded: a replay carries the run's start and then only what a player does";
}

} // namespace

ScenarioRunner::ScenarioRunner(RunnerOptions options)
    : options_(std::move(options)), state_(std::make_unique<State>()) {}

// The recording is finished first, while the host is still alive. The sinks must then be taken off
// by hand: the logger outlives this runner and would go on writing to them, and the echo writes to
// a stream that belongs to the caller. Each is tested because a run refused early never created
// it.
ScenarioRunner::~ScenarioRunner() {
    if (state_->recorder && state_->host) {
        state_->recorder->finish(*state_->host);
    }
    if (state_->capture) {
        rl::logger().removeSink(state_->capture);
    }
    if (state_->echo) {
        rl::logger().removeSink(state_->echo);
    }
}

int ScenarioRunner::run(const ScenarioScript& script) {
    std::ostream& out = options_.out ? *options_.out : std::cout;
    State& st = *state_;
    if (!options_.recordTo.empty()) {
        // A script that can't be recorded is refused before anything runs or is written.
        bool started = false;
        for (const ScenarioStep& s : script.steps) {
            if (auto why = unrecordable(s.verb, started)) {
                out << script.file << ":" << s.line << ": " << *why << "\n";
                out << "ERROR " << script.file << "\n";
                return 2;
            }
            // Set after the step's own check, so the first `start` still counts as before the
            // start, while a second one is refused.
            started = started || s.verb == "start";
        }
    }
    st.capture = std::make_shared<rl::CaptureSink>();
    st.echo = std::make_shared<rl::TimelineSink>(out);
    // Attached before the host is built, so lines logged during its construction are captured and
    // echoed too.
    rl::logger().addSink(st.capture);
    rl::logger().addSink(st.echo);

    RunContext run;
    run.out = &out;
    run.capture = st.capture.get();
    run.folder = std::filesystem::path(script.file).parent_path();
    run.window = options_.window;

    // Each script plays as a fresh launch of the game would, whatever ran before it in this process.
    game::resetProcessState();
    HostOptions ho;
    ho.dataDir = options_.dataDir;
    ho.throwawaySaves = options_.throwawaySaves;
    ho.contentDir = options_.contentDir;
    ho.adsSandbox = options_.adsSandbox;
    ho.remoteConfig = options_.remoteConfig;
    ho.probeUrl = options_.probeUrl;
    // Copied only when given, which leaves the host options' own default in place otherwise.
    if (options_.seed) {
        ho.seed = *options_.seed;
    }
    // A script's own settings win over the command line's; a flag they overrule is not silently
    // dropped.
    auto overrules = [&](const char* verb, bool flagGiven, const char* flag) {
        if (!flagGiven) {
            return;
        }
        // Stops at the first step with this verb, so a flag gets one note at most, however often
        // the script repeats the command. It goes to std::cerr, apart from the results in `out`.
        for (const ScenarioStep& s : script.steps) {
            if (s.verb == verb) {
                std::cerr << script.file << ":" << s.line << ": note: the script's '" << verb
                          << "' is used, not " << flag << "\n";
                return;
            }
        }
    };
    overrules("content", options_.contentGiven, "--content");
    overrules("remote-config", !options_.remoteConfig.empty(), "--remote-config");
    overrules("ads-file", !options_.adsSandbox.empty(), "--ads-sandbox");
    overrules("seed", options_.seed.has_value(), "--seed");
    // The script's own content folder, relative to it.
    for (const ScenarioStep& s : script.steps) {
        if (s.verb == "content") {
            // An absolute path in the script replaces the script's folder in this join. With
            // several `content` steps each is checked and the last one wins.
            const std::filesystem::path dir = run.folder / s.args[0];
            std::error_code ec;
            // With the error code, a path that can't be examined counts as not a folder instead of
            // throwing out of the run, which has no handler at this point.
            if (!std::filesystem::is_directory(dir / "scenes", ec)) {
                out << script.file << ":" << s.line << ": content: '" << dir.string()
                    << "' is not a content folder (it has no scenes folder)\n";
                out << "ERROR " << script.file << "\n";
                return 2;
            }
            ho.contentDir = dir;
        }
    }
    // Built only now because it takes the finished options; a content folder found later would not
    // reach it.
    st.host = std::make_unique<GameHost>(ho);
    run.host = st.host.get();
    if (!options_.recordTo.empty()) {
        // The recording starts with the world, once the script's set-up is in it.
        run.beforeStart = [this, &st](const ScenarioStep& s) {
            st.recorder = std::make_unique<ReplayRecorder>();
            std::string error;
            const Replay header = ReplayRecorder::describeRun(*st.host, s.args.empty() ? "" : s.args[0]);
            if (!st.recorder->begin(options_.recordTo, header, st.host->createWorld(), error)) {
                // Dropped so that the destructor doesn't try to finish a recording that never
                // began.
                st.recorder.reset();
                throw StepFailure{2, error};
            }
        };
    }

    const CommandTable& table = CommandTable::instance();
    for (const ScenarioStep& s : script.steps) {
        try {
            const Command* c = table.command(s.verb);
            if (!c) {
                // Thrown rather than printed, so it gets the same file, line and ERROR report as a
                // failure inside a command.
                throw StepFailure{2, "unknown command '" + s.verb + "'"};
            }
            c->run(s, run);
        } catch (const StepFailure& f) {
            out << script.file << ":" << s.line << ": " << f.message << "\n";
            // The first failure ends the run. Code 1 is reported as FAIL and any other code as
            // ERROR, and the code is also the return value.
            out << (f.code == 1 ? "FAIL" : "ERROR") << " " << script.file << "\n";
            return f.code;
        } catch (const std::exception& e) {
            out << script.file << ":" << s.line << ": " << e.what() << "\n";
            out << "ERROR " << script.file << "\n";
            return 2;
        }
    }
    out << "PASS " << script.file << " (" << script.steps.size() << " steps)\n";
    return 0;
}

int runScenarioFile(const std::filesystem::path& file, const RunnerOptions& options) {
    std::ostream& out = options.out ? *options.out : std::cout;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        out << file.string() << ":0: can't read the scenario file\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<ScriptError> errors;
    const ScenarioScript script = parseScenario(file.string(), text.str(), errors);
    if (!errors.empty()) {
        // Every parse error is listed, not just the first, so a script can be corrected in one go.
        for (const auto& e : errors) {
            out << e.format() << "\n";
        }
        return 2;
    }
    // Checked before a runner exists, so a script that needs the window is refused with no host
    // built and no recording started.
    if (const ScenarioStep* w = firstWindowStep(script); w && !options.window) {
        out << file.string() << ":" << w->line << ": '" << w->text
            << "' needs the window; play the scenario with: routeline sim FILE --window\n";
        return 2;
    }
    ScenarioRunner runner(options);
    // The runner is destroyed as this function returns, so a recording has been finished by the
    // time the caller gets the code.
    return runner.run(script);
}

} // namespace app
