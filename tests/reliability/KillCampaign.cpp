// The kill campaign: the real game, playing levels and buying buses on one data folder, is killed with
// SIGKILL at random moments, again and again; after every kill the save store must open as it is, hold
// every write the game had seen return, and hold nothing torn or from the future.
//
//   killcampaign --game PATH --scenario FILE [--kills N] [--seed S] [--work DIR] [--content DIR]
//
// The game notes its writes in a commit journal (ROUTELINE_COMMIT_JOURNAL). Exit 0 when every check
// held, 1 when one did not, 2 for a wrong command line. Prints how the kills fell: during start-up
// (before the store opened), during a write, between writes, or after the run ended by itself.

#include "backends/store/CommitJournal.h"
#include "backends/store/SqliteSettingsStore.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
    std::string game;
    std::string scenario;
    std::string content;
    fs::path work;
    int kills = 100;
    std::uint64_t seed = 1;
};

// One way the game keeps writing: a level played to its payout, or a scenario that buys buses and
// changes settings.
std::vector<std::string> driverArgs(const Options& o, int round, const fs::path& data) {
    std::vector<std::string> args{o.game};
    if (round % 2 == 0) {
        args.insert(args.end(), {"autoplay", "--track", round % 4 == 0 ? "career" : "free", "--level", "1"});
    } else {
        args.insert(args.end(), {"sim", (o.work / "writer.scn").string()});
    }
    args.insert(args.end(), {"--data-dir", data.string()});
    if (!o.content.empty()) {
        args.insert(args.end(), {"--content", o.content});
    }
    return args;
}

pid_t spawn(const std::vector<std::string>& args, const fs::path& journal, const fs::path& out) {
    std::fflush(stdout); // or the child would print what the parent hasn't yet
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("ROUTELINE_COMMIT_JOURNAL", journal.c_str(), 1);
        std::FILE* sink = std::freopen(out.c_str(), "a", stdout);
        (void)sink;
        ::dup2(::fileno(stdout), 2);
        std::vector<char*> argv;
        for (const auto& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        std::_Exit(127);
    }
    return pid;
}

// Waits for the child up to a deadline; true when it ended by itself.
bool waitUntil(pid_t pid, Clock::time_point deadline, int& status) {
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

struct Verdict {
    int lost = 0;  // a write that had returned is missing or older
    int wrong = 0; // a value no write ever began, or a torn one
    bool damaged = false;
    std::vector<std::string> notes;
};

Verdict check(const fs::path& data, const backends::JournalReading& reading) {
    Verdict v;
    for (const auto& p : reading.problems) {
        v.notes.push_back("journal: " + p);
    }
    backends::SqliteSettingsStore store(data / "saves.db");
    if (store.recoveredFromDamage()) {
        v.damaged = true;
        v.notes.push_back("the save file was found damaged and moved aside");
        return v;
    }
    for (const auto& [key, entry] : reading.keys) {
        std::vector<backends::JournaledWrite> allowed = entry.unfinished;
        if (entry.returned) {
            allowed.push_back(*entry.returned);
        }
        bool matches = false;
        std::string found;
        for (const auto& w : allowed) {
            found = backends::journalValue(store, key, w.type);
            if (found == w.value) {
                matches = true;
                break;
            }
        }
        if (!entry.returned && !matches && !store.HasKey(key)) {
            continue; // never returned, never landed
        }
        if (!matches) {
            const std::string expected = entry.returned ? entry.returned->value : "(absent)";
            if (entry.returned) {
                ++v.lost;
            } else {
                ++v.wrong;
            }
            v.notes.push_back("key '" + key + "': expected " + expected + ", found " + found);
        }
    }
    return v;
}

// The writer scenario: the given purchases, then many writes of ints, floats and texts, so that kills
// often land inside one.
bool makeWriter(const Options& o, std::mt19937_64& rng) {
    std::ifstream in(o.scenario);
    if (!in) {
        return false;
    }
    std::ofstream outFile(o.work / "writer.scn");
    outFile << in.rdbuf() << "\n";
    std::uniform_int_distribution<int> anyInt(-100000, 100000);
    std::uniform_real_distribution<float> anyFloat(0.0f, 1.0f);
    for (int i = 0; i < 300; ++i) {
        switch (i % 3) {
        case 0:
            outFile << "set-int kill_int_" << (i % 7) << " " << anyInt(rng) << "\n";
            break;
        case 1:
            outFile << "set-float kill_float_" << (i % 5) << " " << anyFloat(rng) << "\n";
            break;
        default:
            outFile << "set-string kill_text_" << (i % 4) << " \"text " << anyInt(rng) << " with spaces\"\n";
            break;
        }
        if (i % 10 == 9) {
            outFile << "wait 1 frames\n";
        }
    }
    return static_cast<bool>(outFile);
}

int usage(const char* why) {
    std::fprintf(stderr,
                 "killcampaign: %s\nusage: killcampaign --game PATH --scenario FILE [--kills N] "
                 "[--seed S] [--work DIR] [--content DIR]\n",
                 why);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* value = (a.rfind("--", 0) == 0) ? next() : nullptr;
        if (!value) {
            return usage(("missing value for " + a).c_str());
        }
        try {
            if (a == "--game") {
                o.game = value;
            } else if (a == "--scenario") {
                o.scenario = value;
            } else if (a == "--content") {
                o.content = value;
            } else if (a == "--work") {
                o.work = value;
            } else if (a == "--kills") {
                o.kills = std::stoi(value);
            } else if (a == "--seed") {
                o.seed = std::stoull(value);
            } else {
                return usage(("unknown option " + a).c_str());
            }
        } catch (const std::exception&) {
            return usage(("not a number for " + a + ": " + value).c_str());
        }
    }
    if (o.game.empty() || o.scenario.empty() || o.kills < 0) {
        return usage("--game and --scenario are needed, --kills at least 0");
    }
    bool ownWork = false;
    if (o.work.empty()) {
        std::string pattern = (fs::temp_directory_path() / "routeline-kill-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            return usage("no temporary folder");
        }
        o.work = pattern;
        ownWork = true;
    }
    const fs::path data = o.work / "data";
    const fs::path journal = o.work / "commits.journal";
    const fs::path out = o.work / "game.out";
    fs::create_directories(data);

    std::mt19937_64 rng(o.seed);
    if (!makeWriter(o, rng)) {
        return usage(("the scenario " + o.scenario + " can't be read").c_str());
    }
    // How long each kind of run takes when left alone, measured once, so that kills spread over it.
    std::map<int, double> runSeconds;
    for (int kind = 0; kind < 4; ++kind) {
        const auto t0 = Clock::now();
        int status = 0;
        const pid_t pid = spawn(driverArgs(o, kind, data), journal, out);
        if (!waitUntil(pid, t0 + std::chrono::seconds(120), status)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        runSeconds[kind] = std::chrono::duration<double>(Clock::now() - t0).count();
    }
    std::printf("runs left alone: autoplay career %.2f s, sim %.2f s, autoplay free %.2f s\n", runSeconds[0],
                runSeconds[1], runSeconds[2]);

    backends::CommitJournalReader journalReader(journal);
    journalReader.update();
    int duringStartup = 0, duringWrite = 0, betweenWrites = 0, endedAlone = 0;
    int lost = 0, wrong = 0, damaged = 0;
    std::size_t returnedWrites = 0;
    for (int round = 0; round < o.kills; ++round) {
        const int kind = round % 4;
        const std::size_t openingsBefore = journalReader.reading().openings;
        // A fifth of the kills land in the first 40 ms (start-up, the store opening); the rest anywhere
        // in the run.
        std::uniform_real_distribution<double> early(0.0, 0.04);
        std::uniform_real_distribution<double> anywhere(0.0, runSeconds[kind]);
        const double delay = std::uniform_int_distribution<int>(0, 4)(rng) == 0 ? early(rng) : anywhere(rng);
        int status = 0;
        const auto t0 = Clock::now();
        const pid_t pid = spawn(driverArgs(o, kind, data), journal, out);
        const bool alone = waitUntil(
            pid, t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delay)),
            status);
        if (!alone) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        const backends::JournalReading& reading = journalReader.update();
        if (alone) {
            ++endedAlone;
        } else if (reading.openings == openingsBefore) {
            ++duringStartup;
        } else if (reading.lastKind == 'B') {
            ++duringWrite;
        } else {
            ++betweenWrites;
        }
        returnedWrites = reading.writesReturned;
        const Verdict v = check(data, reading);
        lost += v.lost;
        wrong += v.wrong;
        damaged += v.damaged ? 1 : 0;
        for (const auto& n : v.notes) {
            std::printf("kill %d: %s\n", round + 1, n.c_str());
        }
    }
    std::printf("%d kills: %d during start-up, %d during a write, %d between writes; %d runs ended before "
                "their kill\n",
                o.kills, duringStartup, duringWrite, betweenWrites, endedAlone);
    std::printf("%zu writes returned in all; %d lost, %d torn or from the future, %d damaged files\n",
                returnedWrites, lost, wrong, damaged);
    const bool ok = lost == 0 && wrong == 0 && damaged == 0;
    if (ownWork && ok) {
        std::error_code ec;
        fs::remove_all(o.work, ec);
    } else if (!ok) {
        std::printf("the data folder and journal are kept in %s\n", o.work.c_str());
    }
    return ok ? 0 : 1;
}
