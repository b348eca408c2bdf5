/*
 * Plays a written scenario again, or cuts it down to fewer events that break the same invariant.
 * readMonkeyScenario() splits the file into setup, up to the "start" line, and events.
 * playMonkeyScenario() plays these in this process and prints what broke. shrinkMonkeyScenario()
 * plays each try in a child process, which runs playMonkeyScenario() in its turn; the parent reads
 * the exit code and the printed lines back, so their wording is a contract between the two. Event
 * numbers count from 1 in the events list, and 0 means the break came before the first.
 */
#include "monkey/MonkeyReplay.h"

#include "host/TempFolder.h"
#include "monkey/CheckedPlay.h"

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

// POSIX leaves this declaration to the program; it hands the child our environment.
extern char** environ;

namespace app {

namespace {

std::ostream& outOf(const MonkeyOptions& o) {
    return o.out ? *o.out : std::cout;
}

std::string firstWord(const std::string& line) {
    const auto begin = line.find_first_not_of(" \t");
    if (begin == std::string::npos) {
        return {};
    }
    // With no blank after the word, the count is huge and substr stops at the end of the line. For
    // "  wait 3 s", begin is 2 and the next blank is at 6, which gives "wait".
    return line.substr(begin, line.find_first_of(" \t", begin) - begin);
}

// The same invariant broken again, whatever its figures: "up for 31 s" and "up for 44 s" are one.
std::string kindOf(const std::string& broken) {
    std::string kind;
    for (std::size_t i = 0; i < broken.size(); ++i) {
        // A run of digits becomes one '#', so its length doesn't matter, while signs and points
        // stay: "cash is -15" gives "cash is -#". The cast is needed because isdigit is undefined
        // for negative chars.
        if (std::isdigit(static_cast<unsigned char>(broken[i]))) {
            if (kind.empty() || kind.back() != '#') {
                kind += '#';
            }
        } else {
            kind += broken[i];
        }
    }
    return kind;
}

// What the monkey itself could have played: while the game is away only coming back and waiting
// reach it (a player can't tap a game in the background). Taking lines out must not make a scenario
// that no monkey and no player could: its fault would be the scenario's, not the game's.
bool playable(const MonkeyScenario& scenario) {
    bool away = false;
    for (const auto& line : scenario.events) {
        const std::string verb = firstWord(line);
        if (verb == "background") {
            away = true;
        } else if (verb == "foreground") {
            away = false;
        } else if (away && verb != "wait") {
            // Taking "foreground" out of "background", "foreground", "click 5 5" leaves a click
            // while away, which is turned down here. A list that merely ends in the background
            // passes.
            return false;
        }
    }
    return true;
}

void writeScenario(const std::filesystem::path& file, const MonkeyScenario& scenario,
                   const std::vector<std::string>& header) {
    std::ofstream scn(file);
    // Each entry must be a single line: only its start gets the '#' that makes the reader skip it.
    for (const auto& h : header) {
        scn << "# " << h << "\n";
    }
    for (const auto& l : scenario.setup) {
        scn << l << "\n";
    }
    for (const auto& l : scenario.events) {
        scn << l << "\n";
    }
}

// Plays a scenario in this process, checking the invariants after the start and after every event.
MonkeyOutcome playHere(const MonkeyScenario& scenario, const MonkeyOptions& options) {
    HostOptions ho;
    ho.dataDir = options.dataDir;
    ho.contentDir = options.contentDir;
    ho.adsSandbox = options.adsSandbox;
    ho.seed = options.seed;
    std::ostream& out = outOf(options);
    CheckedPlay play(ho, options.verbose ? &out : nullptr);
    // In a shrink, a try that lost a step it needed then stops with that line's own failure text,
    // which differs from the break being sought unless that was the same failure.
    play.setStrict(true);
    MonkeyOutcome outcome;
    // Reads the state from the play as it stands, so it has to be called at the break, before
    // anything else is performed.
    auto broke = [&](std::int64_t event, std::string what) {
        outcome.event = event;
        outcome.broken = std::move(what);
        outcome.state = play.checks() ? play.checks()->describe() : std::string();
        return outcome;
    };
    for (const auto& line : scenario.setup) {
        if (!play.perform(line)) {
            return broke(0, "the game could not start: " + play.problem());
        }
    }
    if (std::string broken = play.check(); !broken.empty()) {
        return broke(0, std::move(broken));
    }
    for (std::size_t i = 0; i < scenario.events.size(); ++i) {
        // Event N is events[N - 1], so cutting the list to N entries keeps everything up to and
        // including the break.
        const auto event = static_cast<std::int64_t>(i + 1);
        if (!play.perform(scenario.events[i])) {
            return broke(event, play.problem());
        }
        if (std::string broken = play.check(); !broken.empty()) {
            return broke(event, std::move(broken));
        }
        if (options.verbose && play.checks()) {
            out << "  = " << play.checks()->describe() << "\n";
        }
    }
    return outcome;
}

// Plays a scenario in a fresh copy of the game (`routeline monkey --play`), so that nothing a try
// leaves behind in the process reaches the next one. None when the copy could not be run.
std::optional<MonkeyOutcome> playApart(const MonkeyScenario& scenario, const MonkeyOptions& options,
                                       const std::filesystem::path& folder, int n) {
    const auto file = folder / ("try-" + std::to_string(n) + ".scn");
    const auto log = folder / ("try-" + std::to_string(n) + ".log");
    writeScenario(file, scenario, {});
    // On Linux /proc/self/exe is the running program, so the copy is the same build wherever it
    // was started from.
    std::vector<std::string> args = {"/proc/self/exe", "monkey", "--content", options.contentDir.string()};
    if (!options.adsSandbox.empty()) {
        args.insert(args.end(), {"--ads-sandbox", options.adsSandbox.string()});
    }
    args.insert(args.end(), {"--play", file.string(), "--replay-out", (folder / "broken.scn").string()});
    std::vector<char*> argv;
    for (auto& a : args) {
        // These point into the strings of args, so args must not change from here until the spawn.
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The order counts: stdout is sent to the log first, then stderr is made a copy of it. The
    // other way round, stderr would stay on the parent's stdout.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number instead of setting errno.
    if (spawned != 0) {
        return std::nullopt;
    }
    int status = 0;
    // A signal to this process can interrupt the wait; it is then taken up again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 1)) {
        // A copy that crashed broke the first invariant of all.
        MonkeyOutcome crashed;
        // The exit status doesn't tell at which event the copy died, so the whole list counts as
        // needed and nothing is cut off its end.
        crashed.event = static_cast<std::int64_t>(scenario.events.size());
        crashed.broken = WIFSIGNALED(status) ? "the game died of signal " + std::to_string(WTERMSIG(status))
                                             : "the game exited with " + std::to_string(WEXITSTATUS(status));
        return crashed;
    }
    MonkeyOutcome outcome;
    if (WEXITSTATUS(status) == 0) {
        return outcome;
    }
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        // "monkey: FILE, event N: WHAT" and "monkey: the game then: STATE"
        if (line.rfind("monkey: the game then: ", 0) == 0) {
            // 23 is the length of the prefix matched above.
            outcome.state = line.substr(23);
            continue;
        }
        const auto at = line.find(", event ");
        if (line.rfind("monkey: ", 0) != 0 || at == std::string::npos) {
            continue;
        }
        // 8 is the length of ", event ". In "monkey: a.scn, event 12: cash is -5", at is 13, the
        // digits run from 21 to 23, and the text starts at 25.
        const auto digits = at + 8;
        auto end = digits;
        while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) {
            ++end;
        }
        // The game's own log lines share this file; only a number followed by ": " is taken as the
        // report.
        if (end > digits && line.compare(end, 2, ": ") == 0) {
            outcome.event = std::stoll(line.substr(digits, end - digits));
            outcome.broken = line.substr(end + 2);
        }
    }
    return outcome;
}

} // namespace

// `why` is set only when nothing is returned. Verbs other than "start" are not looked at here, so
// a wrong line shows up when it is played.
std::optional<MonkeyScenario> readMonkeyScenario(const std::filesystem::path& file, std::string& why) {
    std::ifstream in(file);
    if (!in) {
        why = file.string() + ": can't be read";
        return std::nullopt;
    }
    MonkeyScenario scenario;
    bool started = false;
    for (std::string line; std::getline(in, line);) {
        // A file with Windows line ends leaves a '\r' that would stick to the last word.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::string verb = firstWord(line);
        if (verb.empty() || verb[0] == '#') {
            continue;
        }
        (started ? scenario.events : scenario.setup).push_back(line);
        // Set after the line is stored, so "start" itself ends the setup: "seed 7", "start", "wait
        // 3 s" gives two setup lines and one event. A second "start" would be an event.
        started = started || verb == "start";
    }
    if (!started) {
        why = file.string() + ": has no \"start\" line, so nothing says where the game starts";
        return std::nullopt;
    }
    return scenario;
}

int playMonkeyScenario(const MonkeyOptions& options) {
    std::ostream& out = outOf(options);
    std::string why;
    const auto scenario = readMonkeyScenario(options.play, why);
    if (!scenario) {
        out << "monkey: " << why << "\n";
        return 2;
    }
    const MonkeyOutcome outcome = playHere(*scenario, options);
    if (outcome.broken.empty()) {
        out << "monkey: " << options.play.string() << ", " << scenario->events.size()
            << " events, every invariant held\n";
        return 0;
    }
    // playApart() takes this line and the next apart by their wording; change both sides together.
    out << "monkey: " << options.play.string() << ", event " << outcome.event << ": " << outcome.broken
        << "\n";
    out << "monkey: the game then: " << outcome.state << "\n";
    if (!options.replayOut.empty()) {
        MonkeyScenario upTo = *scenario;
        // Event 0 leaves no events, only the setup.
        upTo.events.resize(static_cast<std::size_t>(outcome.event));
        writeScenario(options.replayOut, upTo,
                      {options.play.string() + " up to event " + std::to_string(outcome.event) +
                           ", where an invariant broke:",
                       outcome.broken, "The game then: " + outcome.state});
    }
    return 1;
}

// Returns 0 when a scenario was written, even if no event could be taken out, 1 when nothing
// broke, and 2 when the file can't be read or the game can't be run.
int shrinkMonkeyScenario(const MonkeyOptions& options) {
    std::ostream& out = outOf(options);
    std::string why;
    const auto read = readMonkeyScenario(options.play, why);
    if (!read) {
        out << "monkey: " << why << "\n";
        return 2;
    }
    TempFolder folder;
    int tries = 0;
    auto attempt = [&](const MonkeyScenario& s) {
        ++tries;
        return playApart(s, options, folder.path(), tries);
    };
    // A copy, as the count of events read is still needed for the report.
    MonkeyScenario current = *read;
    const auto first = attempt(current);
    if (!first) {
        out << "monkey: the game could not be started to play the scenario\n";
        return 2;
    }
    if (first->broken.empty()) {
        out << "monkey: " << options.play.string() << " holds every invariant: nothing to shrink\n";
        return 1;
    }
    const std::string kind = kindOf(first->broken);
    MonkeyOutcome last = *first;
    current.events.resize(static_cast<std::size_t>(first->event));
    out << "monkey: event " << first->event << ": " << first->broken << "; shrinking\n";

    // Delta debugging: take out ever smaller runs of events for as long as the same invariant still
    // breaks without them; whatever comes after the break is dropped at once.
    std::size_t parts = 2;
    while (current.events.size() >= 2) {
        const std::size_t size = current.events.size();
        // Rounded up, so it is never 0: 10 events in 4 parts go in runs of 3, 3, 3 and 1.
        const std::size_t chunk = (size + parts - 1) / parts;
        bool smaller = false;
        for (std::size_t begin = 0; begin < size && !smaller; begin += chunk) {
            MonkeyScenario without = current;
            without.events.erase(without.events.begin() + static_cast<std::ptrdiff_t>(begin),
                                 without.events.begin() +
                                     static_cast<std::ptrdiff_t>(std::min(size, begin + chunk)));
            if (!playable(without)) {
                continue;
            }
            const auto outcome = attempt(without);
            // A copy that could not be run counts as a cut that didn't work, and the events stay.
            if (outcome && !outcome->broken.empty() && kindOf(outcome->broken) == kind) {
                without.events.resize(static_cast<std::size_t>(outcome->event));
                current = std::move(without);
                last = *outcome;
                // One run fewer keeps the runs about the same size: 12 events in 4 parts go by 3,
                // and the 9 left in 3 parts still do. The search then begins again from the first
                // run.
                parts = std::max<std::size_t>(parts - 1, 2);
                smaller = true;
                out << "monkey: " << current.events.size() << " events still break it (" << tries
                    << " tries)\n";
            }
        }
        if (!smaller) {
            // Every run was a single event, and none could be taken out, so the list is done.
            if (parts >= size) {
                break;
            }
            parts = std::min(parts * 2, size);
        }
    }
    std::filesystem::path file = options.replayOut;
    if (file.empty()) {
        file = options.play;
        // Turns "run.scn" into "run.min.scn", which leaves the scenario that was read in place.
        file.replace_extension(".min.scn");
    }
    writeScenario(file, current,
                  {"Shrunk from " + options.play.string() + " (" + std::to_string(read->events.size()) +
                       " events) to the " + std::to_string(current.events.size()) +
                       " that still break the same invariant:",
                   last.broken, "The game then: " + last.state});
    out << "monkey: " << current.events.size() << " of " << read->events.size() << " events left, after "
        << tries << " tries, in " << file.string() << ": " << last.broken << "\n";
    return 0;
}

} // namespace app
