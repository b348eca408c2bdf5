// A headless run stopped by a signal leaves no temporary save folder behind, and ends by that signal.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// One signal to stop the run with; the name becomes the last part of the test's name.
struct Stop {
    const char* name;
    int signal;
};

// GoogleTest finds this by argument lookup and prints the name in place of the struct's raw bytes.
void PrintTo(const Stop& s, std::ostream* os) {
    *os << s.name;
}

class StoppedSim : public ::testing::TestWithParam<Stop> {};

// The run's own folder under TMPDIR, once it has its save file.
bool runHasStarted(const fs::path& tmp) {
    // With an error code, a folder that can't be opened gives an empty listing instead of an
    // exception, so the caller just polls again.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(tmp, ec)) {
        if (entry.path().filename().string().starts_with("routeline-sim-") &&
            fs::exists(entry.path() / "saves.db", ec)) {
            return true;
        }
    }
    return false;
}

TEST_P(StoppedSim, RemovesItsTemporarySaveFolder) {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/routeline-stop-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path tmp = pattern;
    const fs::path script = tmp / "long.scn";
    // The stream is a temporary, closed at the end of this statement, so the script is complete
    // before the fork.
    std::ofstream(script) << "start Demo\nset-int cash 10\nstall 60\n";
    // Kept apart from the script and the output file, so that the emptiness check at the end sees
    // only what the run left.
    const fs::path runs = tmp / "runs";
    fs::create_directories(runs);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A clean start, as from a terminal: the signals neither blocked nor ignored.
        sigset_t none;
        // A signal mask and ignored signals carry over through exec.
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        setenv("TMPDIR", runs.c_str(), 1);
        const std::string out = (tmp / "out.txt").string();
        if (!freopen(out.c_str(), "w", stdout)) {
            _exit(120);
        }
        execl(ROUTELINE_EXECUTABLE, ROUTELINE_EXECUTABLE, "sim", script.c_str(), "--content",
              ROUTELINE_SCENARIO_CONTENT, static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the exit handlers and buffered output copied
        // from the test process.
        _exit(121);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!runHasStarted(runs) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(runHasStarted(runs)) << "the run never started";
    // Into its stall: the save is written.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(kill(child, GetParam().signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A run that caught the signal and then called exit would fail here, whatever its exit code.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().signal)
        << "ends by the signal that stopped it (status " << status << ")";
    EXPECT_TRUE(fs::is_empty(runs)) << "the temporary save folder is gone";
    fs::remove_all(tmp);
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedSim,
                         ::testing::Values(Stop{"Terminate", SIGTERM}, Stop{"Interrupt", SIGINT},
                                           Stop{"HangUp", SIGHUP}),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
