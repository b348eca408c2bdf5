// A save must survive the game being killed at any moment: every value a write has returned for is
// there afterwards, and the file is never damaged. These tests fork writers and kill them mid-work.

#include "StoreTestSupport.h"
#include "backends/store/SqliteSettingsStore.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using backends::SqliteSettingsStore;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Sanitizers slow every round down, so fewer are run.
constexpr int kKillRounds = 40;
constexpr int kCreationRounds = 20;
#else
constexpr int kKillRounds = 200;
constexpr int kCreationRounds = 60;
#endif

// fork() copies only the calling thread; the child may use the store only if there is no other thread
// whose locks it could inherit half-taken.
int threadCount() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The kernel writes this line as the label, a tab and the count. substr(8) drops the eight
        // characters of the label, and stoi skips the tab.
        if (line.rfind("Threads:", 0) == 0) {
            return std::stoi(line.substr(8));
        }
    }
    // -1 is never equal to 1, so where the status can't be read the callers' assertion stops the
    // test before it forks.
    return -1;
}

// An end that is closed, or was never opened, is -1, so closing twice does nothing and the
// destructor closes just what is left. After a fork each process has to close the end it doesn't
// use: a reader meets end of file only once no process holds the write end.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        // If this fails both ends stay -1, which the tests check before forking.
        if (::pipe2(fds, O_CLOEXEC) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    void closeRead() {
        if (read >= 0) {
            ::close(read);
            read = -1;
        }
    }
    void closeWrite() {
        if (write >= 0) {
            ::close(write);
            write = -1;
        }
    }
};

bool sendNumber(int fd, std::int32_t number) {
    // A pipe takes a write this small whole or not at all, so a kill can't leave half a number for
    // the reader.
    return ::write(fd, &number, sizeof number) == static_cast<ssize_t>(sizeof number);
}

// Waits up to `timeout` for one number; false on end of file or timeout.
bool receiveNumber(int fd, std::int32_t& number, std::chrono::milliseconds timeout) {
    pollfd ready{fd, POLLIN, 0};
    // End of file also wakes poll. The read then gives 0 bytes instead of 4, so the result is
    // false without waiting for the timeout.
    if (::poll(&ready, 1, static_cast<int>(timeout.count())) <= 0) {
        return false;
    }
    return ::read(fd, &number, sizeof number) == static_cast<ssize_t>(sizeof number);
}

// The writer's sequence: for i = the saved counter, then i + 1, ...: "counter" = i, "echo" = "i",
// "half" = i / 2, then i is reported. It starts again with the saved counter, so that whatever moment it
// dies at, the file holds a prefix of that sequence.
[[noreturn]] void runCounterWriter(const fs::path& file, int reportFd) {
    SqliteSettingsStore store(file);
    std::int32_t i = store.GetInt("counter");
    // The resumed counter is sent before any write, which tells the parent that the store is open.
    // A writer that leaves through _exit was not killed, so its status fails the parent's
    // WIFSIGNALED check.
    if (!store.persistent() || store.recoveredFromDamage() || !sendNumber(reportFd, i)) {
        ::_exit(3);
    }
    for (int writes = 0; writes < 1000000; ++writes, ++i) {
        store.SetInt("counter", i);
        store.SetString("echo", std::to_string(i));
        store.SetFloat("half", static_cast<float>(i) * 0.5f);
        // Sent only after all three writes have returned, so a number in the pipe vouches for each
        // of them.
        if (!sendNumber(reportFd, i)) {
            ::_exit(4);
        }
    }
    ::_exit(5);
}

class StoreKill : public ::testing::Test {
protected:
    fs::path file() const { return dir_.path() / "saves.db"; }

    storetest::TempDir dir_;
    storetest::LogCapture log_;
};

TEST_F(StoreKill, KilledWriterLosesNothingReportedAndNeverDamagesTheFile) {
    ASSERT_EQ(threadCount(), 1) << "the writers are forked from this process";
    std::mt19937 random(20240607);
    // Drawn on a logarithmic scale, so that a delay between 50 and 500 us comes up as often as one
    // between 500 and 5000.
    std::uniform_real_distribution<double> logDelay(std::log(50.0), std::log(5000.0)); // 50 us .. 5 ms
    std::int32_t stored = 0;
    int roundsWithWrites = 0;

    for (int round = 0; round < kKillRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Now and then the kill lands while the store is still opening (or creating) the file.
        const bool waitUntilOpen = random() % 8 != 0;
        const auto delay = std::chrono::microseconds(static_cast<long>(std::exp(logDelay(random))));

        Pipe reports;
        ASSERT_GE(reports.read, 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0) << std::strerror(errno);
        if (child == 0) {
            reports.closeRead();
            // Never returns, so the child can't run on into the parent's checks or the next round.
            runCounterWriter(file(), reports.write);
        }
        // While the parent held a write end too, the loop that drains the pipe would never see end
        // of file and would wait out its five seconds.
        reports.closeWrite();

        // A writer killed before its first report says nothing, and then the last round's counter
        // is what must still be there.
        std::int32_t lastReported = stored;
        std::int32_t number = 0;
        if (waitUntilOpen) {
            ASSERT_TRUE(receiveNumber(reports.read, number, std::chrono::seconds(30)))
                << "the writer never opened";
            EXPECT_EQ(number, stored) << "the writer resumes from the saved counter";
        }
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself, status " << status;
        // Numbers sent before the kill stay in the pipe after the writer is dead. They are read to
        // the end, since the last one sets what the file must hold.
        while (receiveNumber(reports.read, number, std::chrono::seconds(5))) {
            lastReported = std::max(lastReported, number);
        }

        {
            storetest::RawDb raw(file());
            // An early kill can come before there is any file to check.
            if (raw.ok() && fs::exists(file())) {
                EXPECT_EQ(raw.query("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
            }
        }
        // Lives only to the end of the round: an open SQLite connection must not be carried across
        // the next fork.
        SqliteSettingsStore store(file());
        ASSERT_TRUE(store.persistent());
        ASSERT_FALSE(store.recoveredFromDamage()) << "a killed writer left a damaged file";
        const std::int32_t counter = store.GetInt("counter");
        const std::string echoText = store.GetString("echo");
        const std::int32_t echo = echoText.empty() ? 0 : std::stoi(echoText);
        const float half = store.GetFloat("half");

        // If 7 was the last number reported, the file holds 7 or already 8, because the writer
        // can't start on 9 before it has reported 8.
        EXPECT_GE(counter, lastReported) << "a write that returned was lost";
        EXPECT_LE(counter, lastReported + 1);
        EXPECT_GE(counter, stored);
        // Say the writer died during i = 8. After the first write counter is 8, echo 7 and half
        // 3.5; after the second echo is 8 with half still 3.5; after the third half is 4. Any
        // other mix means that writes were lost or reordered. On a new file the missing values
        // read as 0, which fits i = 0.
        const bool echoBehind = echo == counter - 1 && half == static_cast<float>(echo) * 0.5f;
        const bool halfBehind = echo == counter && (half == static_cast<float>(echo) * 0.5f ||
                                                    half == static_cast<float>(echo - 1) * 0.5f);
        EXPECT_TRUE(echoBehind || halfBehind)
            << "not a prefix of the writes: counter " << counter << ", echo " << echo << ", half " << half;
        roundsWithWrites += counter > stored ? 1 : 0;
        stored = counter;
        // A failed EXPECT doesn't leave the loop, and the next round would build on this round's
        // file.
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    EXPECT_THAT(log_.errors(), ::testing::IsEmpty());
    RecordProperty("rounds", kKillRounds);
    RecordProperty("rounds_with_writes", roundsWithWrites);
    RecordProperty("final_counter", stored);
}

// The very first start of the game, killed while it creates the save file.
[[noreturn]] void runFirstStart(const fs::path& file, int reportFd) {
    SqliteSettingsStore store(file);
    // This child may well finish before the kill, so the parent doesn't ask how it ended, only
    // whether the report arrived.
    store.SetInt("Once", 1);
    ::_exit(store.persistent() && sendNumber(reportFd, 1) ? 0 : 3);
}

TEST_F(StoreKill, KilledWhileCreatingTheSaveLeavesAUsableFile) {
    ASSERT_EQ(threadCount(), 1) << "the writers are forked from this process";
    std::mt19937 random(20240608);
    std::uniform_int_distribution<int> delayUs(0, 6000);
    int roundsCompleted = 0;

    for (int round = 0; round < kCreationRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // A folder of its own for each round, so that every child starts with neither folder nor
        // file.
        const fs::path file = dir_.path() / std::to_string(round) / "saves.db";
        const auto delay = std::chrono::microseconds(delayUs(random));
        Pipe reports;
        ASSERT_GE(reports.read, 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0) << std::strerror(errno);
        if (child == 0) {
            reports.closeRead();
            runFirstStart(file, reports.write);
        }
        reports.closeWrite();
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        std::int32_t reported = 0;
        // False if the child died before it could report. Its value may then be missing, but the
        // file must still open as undamaged.
        const bool written = receiveNumber(reports.read, reported, std::chrono::seconds(5));

        SqliteSettingsStore store(file);
        ASSERT_TRUE(store.persistent());
        ASSERT_FALSE(store.recoveredFromDamage()) << "a half-created file was taken for a damaged one";
        if (written) {
            EXPECT_EQ(store.GetInt("Once"), 1);
            ++roundsCompleted;
        }
        storetest::RawDb raw(file);
        EXPECT_EQ(raw.query("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    EXPECT_THAT(log_.errors(), ::testing::IsEmpty());
    RecordProperty("rounds", kCreationRounds);
    RecordProperty("rounds_completed_before_the_kill", roundsCompleted);
}

// Two copies of the game writing the same file at the same time: every write waits its turn, none
// fails, and each copy sees the other's progress only ever move forward.
[[noreturn]] void runRivalWriter(const fs::path& file, const std::string& mine, const std::string& theirs,
                                 int writes) {
    // The parent's capture can't see what is logged in the child, so problems are caught here and
    // turned into exit status 1.
    storetest::LogCapture log;
    SqliteSettingsStore store(file);
    std::int32_t seen = 0;
    for (std::int32_t i = 1; i <= writes; ++i) {
        store.SetInt(mine, i);
        store.SetString("last", mine);
        const std::int32_t now = store.GetInt(theirs);
        // The rival's number may repeat between two reads but not fall. The own key must be
        // exactly i, since the other process never writes it.
        if (now < seen || store.GetInt(mine) != i) {
            ::_exit(2);
        }
        seen = now;
    }
    ::_exit(log.errors().empty() && log.warnings().empty() && store.persistent() ? 0 : 1);
}

TEST_F(StoreKill, TwoProcessesWritingAtOnceBothSucceed) {
    ASSERT_EQ(threadCount(), 1) << "the writers are forked from this process";
    constexpr int kWrites = 150;
    { SqliteSettingsStore create(file()); }
    // The file was made and its store closed just before, so the children compete over writes
    // alone and inherit no open connection.
    pid_t children[2] = {};
    const char* names[2] = {"first", "second"};
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            runRivalWriter(file(), names[c], names[1 - c], kWrites);
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
    }
    SqliteSettingsStore store(file());
    EXPECT_EQ(store.GetInt("first"), kWrites);
    EXPECT_EQ(store.GetInt("second"), kWrites);
    // Both write this key, so either name is right, depending on who came last.
    EXPECT_THAT(store.GetString("last"), ::testing::AnyOf("first", "second"));
    storetest::RawDb raw(file());
    EXPECT_EQ(raw.query("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    EXPECT_THAT(log_.errors(), ::testing::IsEmpty());
}

} // namespace
