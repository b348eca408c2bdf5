// The commit journal that crash tests read: what it says may be in the store after a kill.

#include "backends/store/CommitJournal.h"

#include "StoreTestSupport.h"
#include "backends/store/SqliteSettingsStore.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using backends::JournalingSettingsStore;
using backends::readCommitJournal;

class CommitJournalTest : public ::testing::Test {
protected:
    // The process id keeps test runs side by side out of each other's folder; SetUp still empties
    // it, as an id can come round again.
    fs::path dir = fs::temp_directory_path() / ("routeline-journal-" + std::to_string(::getpid()));
    fs::path journal = dir / "commits.journal";
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::unique_ptr<JournalingSettingsStore> open() {
        return std::make_unique<JournalingSettingsStore>(
            std::make_unique<backends::SqliteSettingsStore>(dir / "saves.db"), journal);
    }
};

TEST_F(CommitJournalTest, ReturnedWritesAreReadBackAsTheStoreHoldsThem) {
    {
        // The block closes the store before its journal is read and the database is opened a
        // second time.
        auto store = open();
        store->SetInt("cash", 2000);
        store->SetFloat("volume", 0.3f);
        store->SetString("name", "two words");
        store->SetString("empty", "");
        store->SetInt("cash", -5);
    }
    const auto reading = readCommitJournal(journal);
    EXPECT_TRUE(reading.problems.empty());
    EXPECT_EQ(reading.openings, 1u);
    // Five writes on four keys: cash was written twice, and its last value, -5, is the one
    // expected.
    EXPECT_EQ(reading.writesReturned, 5u);
    backends::SqliteSettingsStore store(dir / "saves.db");
    for (const char* key : {"cash", "volume", "name", "empty"}) {
        const auto& entry = reading.keys.at(key);
        ASSERT_TRUE(entry.returned) << key;
        EXPECT_TRUE(entry.unfinished.empty()) << key;
        EXPECT_EQ(backends::journalValue(store, key, entry.returned->type), entry.returned->value) << key;
    }
    EXPECT_EQ(reading.keys.at("cash").returned->value, "-5");
}

// A kill mid-write leaves a begun write without its end; a later opening may begin another one on the
// same key; a torn last line is no write at all.
TEST_F(CommitJournalTest, WritesCutShortStayPossibleUntilOneReturns) {
    // Numbers after B and D start again at each S, so B 1 under S 2 is a new write, not the one D
    // 1 ended. Cash thus has 100 returned and both 200 and 300 possible. The last line has no
    // newline, so it is dropped: levels is absent and the last kind is D.
    std::ofstream(journal) << "S 1\nB 1 int 63617368 100\nD 1\nB 2 int 63617368 200\n"
                              "S 2\nB 1 int 63617368 300\n"
                              "S 3\nB 1 string 6e616d65 6869\nD 1\nB 2 int 6c6576656c73 4";
    const auto reading = readCommitJournal(journal);
    EXPECT_TRUE(reading.problems.empty());
    EXPECT_EQ(reading.openings, 3u);
    const auto& cash = reading.keys.at("cash");
    ASSERT_TRUE(cash.returned);
    EXPECT_EQ(cash.returned->value, "100");
    ASSERT_EQ(cash.unfinished.size(), 2u);
    EXPECT_EQ(cash.unfinished[0].value, "200");
    EXPECT_EQ(cash.unfinished[1].value, "300");
    // String values stay in the hex form the journal uses.
    EXPECT_EQ(reading.keys.at("name").returned->value, "6869");
    EXPECT_FALSE(reading.keys.count("levels"));
    EXPECT_EQ(reading.lastKind, 'D');
}

TEST_F(CommitJournalTest, LinesThatCantBeReadAreReported) {
    // Four faulty lines: a number that isn't one, an end with no beginning, an unknown kind, and a
    // key that isn't hex. S 1 is sound. A missing journal reads as empty.
    std::ofstream(journal) << "S 1\nB x int 61 1\nD 9\nQ\nB 1 int zz 1\n";
    EXPECT_EQ(readCommitJournal(journal).problems.size(), 4u);
    EXPECT_TRUE(readCommitJournal(dir / "missing").keys.empty());
}

} // namespace
