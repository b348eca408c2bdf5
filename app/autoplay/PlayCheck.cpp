/*
 * Plays the levels by starting the given executable's autoplay command as a separate process for
 * each run, several at a time, and prints a table of how they went. Career and free-mode levels
 * are run twice, keeping the rules and breaking them, free-drive starts once. Worker threads take
 * runs from a shared counter and store the figures of the child's summary line in that run's own
 * slot. Once the threads have joined, the runs are judged and printed in list order. The tie to
 * the autoplay code is text alone: option names and the keys of the summary line.
 */
#include "autoplay/PlayCheck.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Handed to each child, so that it runs in the same environment as the check.
extern char** environ;

namespace app {

namespace {

// Filled in two stages: the first three fields before the threads start, the rest by the one
// worker that takes the run. The track is also passed on as the value of --track.
struct Run {
    std::string track; // career, free, drive
    int number = 0;
    bool breakRules = false;
    // What came back.
    int exitCode = -1;
    std::map<std::string, std::string> figures; // from the "summary:" line
    std::string lastLines;                      // the end of the timeline, for a failure
};

Run makeRun(const std::string& track, int n, bool breakRules) {
    Run run;
    run.track = track;
    run.number = n;
    run.breakRules = breakRules;
    return run;
}

// Runs the program with the arguments, no shell in between, and returns its exit code and output.
int runProgram(const std::vector<std::string>& args, std::string& output) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both streams go into the one pipe, so error messages land in the same text as the timeline.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    // The pointers lead into args, which must stay unchanged until the spawn returns. The closing
    // null is how posix_spawn finds the end of the list.
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // argv[0] has to be a path, since posix_spawn doesn't search PATH. Failure comes back as the
    // return value, not through errno.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go before the read loop: while it is open, read
    // would never report the end of the output.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        output = "could not start " + args[0];
        return -1;
    }
    char buf[4096];
    ssize_t n = 0;
    // The pipe is emptied before the wait. A child with more output than the pipe holds would
    // block on writing, and a wait placed first would never return.
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) {
        output.append(buf, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) {
        return -1;
    }
    // A child ended by a signal has no exit code and gives -1, the same as one that could not be
    // started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void readSummary(Run& run, const std::string& output) {
    std::istringstream lines(output);
    std::string line;
    std::vector<std::string> tail;
    while (std::getline(lines, line)) {
        if (line.rfind("summary: ", 0) == 0) {
            // Nine is the length of "summary: ". A rest of "outcome=complete time=312.4 stops=9"
            // gives three figures, kept as text.
            std::istringstream words(line.substr(9));
            std::string word;
            while (words >> word) {
                const auto eq = word.find('=');
                if (eq != std::string::npos) {
                    run.figures[word.substr(0, eq)] = word.substr(eq + 1);
                }
            }
        } else {
            tail.push_back(line);
            // Dropping the oldest line keeps the last four, which is where a failed run tells how
            // it ended.
            if (tail.size() > 4) {
                tail.erase(tail.begin());
            }
        }
    }
    for (const std::string& t : tail) {
        run.lastLines += "    " + t + "\n";
    }
}

// A missing figure gives -1, which no count or distance can be, so it stays apart from a real 0.
int number(const Run& run, const char* key) {
    const auto it = run.figures.find(key);
    return it == run.figures.end() ? -1 : std::atoi(it->second.c_str());
}

std::string figure(const Run& run, const char* key) {
    const auto it = run.figures.find(key);
    return it == run.figures.end() ? "?" : it->second;
}

// Why a run falls short, or empty when it holds.
std::string shortfall(const Run& run) {
    // A run without a summary line has the outcome "?", which is none of the wanted ones, so a
    // child that died early falls short on any track.
    const std::string outcome = figure(run, "outcome");
    if (run.track == "drive") {
        if (outcome != "drove") {
            return "free drive ended " + outcome;
        }
        // Free drive ends as "drove" when its time is up, even if the bus hardly moved, so the
        // distance has to be there as well.
        return number(run, "distance") < 300 ? "drove only " + figure(run, "distance") + " m" : "";
    }
    if (!run.breakRules) {
        if (outcome != "complete") {
            return "not completed (" + outcome + ")";
        }
        if (number(run, "broken") > 0) {
            return figure(run, "broken") + " rule(s) broken by a careful driver";
        }
        return "";
    }
    if (outcome != "failed") {
        return "breaking the rules ended " + outcome + ", not failed";
    }
    // Without a verdict something else ended the level, and the run would say nothing about the
    // rules.
    if (number(run, "broken") < 1) {
        return "failed without the verdict of a broken rule";
    }
    return "";
}

} // namespace

int runPlayCheck(const PlayCheckOptions& options) {
    std::ostream& out = options.out ? *options.out : std::cout;
    std::vector<Run> runs;
    for (const char* track : {"career", "free"}) {
        if (!options.only.empty() && options.only != track) {
            continue;
        }
        for (int n = 1; n <= 20; ++n) {
            // The two runs of a level stand next to each other, the careful one first; the table
            // pairs index k with k + 1 and depends on it. With no filter the list holds 40 career,
            // 40 free and 4 drive runs.
            runs.push_back(makeRun(track, n, false));
            runs.push_back(makeRun(track, n, true));
        }
    }
    if (options.only.empty() || options.only == "drive") {
        for (int n = 1; n <= 4; ++n) {
            runs.push_back(makeRun("drive", n, false));
        }
    }
    // The longest runs first, so that the last one to finish isn't a long one started late.
    std::vector<std::size_t> order(runs.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        order[k] = k;
    }
    auto weight = [&](const Run& r) {
        // An estimate, not a time. Career level 20 weighs 140 careful and 120 breaking the rules,
        // career level 1 weighs 102 and 101, free level 20 at most 40, so career runs all go
        // first.
        return (r.track == "career" ? 100 : 0) + r.number * (r.breakRules ? 1 : 2);
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return weight(runs[a]) > weight(runs[b]); });
    const auto started = std::chrono::steady_clock::now();
    // The atomic increment gives each position to one worker only, so no two threads touch the
    // same Run and no lock is needed, as long as runs isn't resized meanwhile.
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t k = next++; k < runs.size(); k = next++) {
            Run& run = runs[order[k]];
            std::vector<std::string> args = {options.executable.string(),
                                             "autoplay",
                                             "--track",
                                             run.track,
                                             "--level",
                                             std::to_string(run.number),
                                             "--summary",
                                             "--content",
                                             options.contentDir.string()};
            if (run.breakRules) {
                args.push_back("--break-rules");
            }
            std::string output;
            run.exitCode = runProgram(args, output);
            readSummary(run, output);
        }
    };
    std::vector<std::thread> pool;
    // At least one worker is started, even when jobs is 0 or negative.
    for (int j = 0; j < std::max(options.jobs, 1); ++j) {
        pool.emplace_back(worker);
    }
    for (std::thread& t : pool) {
        // The table reads what the workers wrote, so it can start only when all of them have
        // ended.
        t.join();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // Counts runs, not rows: a level that falls short both ways adds 2.
    int shortOf = 0;
    char line[400];
    std::snprintf(line, sizeof line, "%-6s %2s  %-9s %8s %7s %5s %11s %6s  %-22s %s\n", "track", "no",
                  "result", "time", "metres", "stops", "passengers", "rules", "broken run", "");
    out << line;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const Run& run = runs[k];
        const bool paired = run.track != "drive";
        // A free-drive run has no partner, so its row leaves the last run column empty.
        const Run* broken = paired && k + 1 < runs.size() ? &runs[k + 1] : nullptr;
        std::string why = shortfall(run);
        std::string brokenWhy = broken ? shortfall(*broken) : "";
        const int kept = number(run, "kept");
        const int judged = kept + std::max(number(run, "broken"), 0);
        char passengers[32];
        // Six boarded of six waiting and four let off reads "6/6+4".
        std::snprintf(passengers, sizeof passengers, "%s/%s+%s", figure(run, "boarded").c_str(),
                      figure(run, "waiting").c_str(), figure(run, "alighted").c_str());
        char rules[32];
        std::snprintf(rules, sizeof rules, "%d/%d", std::max(kept, 0), judged);
        std::string brokenText = broken ? figure(*broken, "outcome") + " " + figure(*broken, "time") +
                                              " s, " + figure(*broken, "broken") + " broken"
                                        : "";
        std::snprintf(line, sizeof line, "%-6s %2d  %-9s %6s s %7s %5s %11s %6s  %-22s %s\n",
                      run.track.c_str(), run.number, figure(run, "outcome").c_str(),
                      figure(run, "time").c_str(), figure(run, "distance").c_str(),
                      figure(run, "stops").c_str(), passengers, rules, brokenText.c_str(),
                      (why.empty() && brokenWhy.empty()) ? "ok" : "SHORT");
        out << line;
        if (!why.empty()) {
            out << "  keeping the rules: " << why << "\n" << run.lastLines;
            ++shortOf;
        }
        if (!brokenWhy.empty()) {
            out << "  breaking the rules: " << brokenWhy << "\n" << broken->lastLines;
            ++shortOf;
        }
        if (broken) {
            // The partner was printed in this row already, so it is stepped over.
            ++k;
        }
    }
    std::snprintf(line, sizeof line, "%zu runs in %.1f s with %d at a time: %s\n", runs.size(), wall,
                  std::max(options.jobs, 1),
                  shortOf == 0 ? "every level holds" : (std::to_string(shortOf) + " fall(s) short").c_str());
    out << line;
    return shortOf == 0 ? 0 : 1;
}

} // namespace app
