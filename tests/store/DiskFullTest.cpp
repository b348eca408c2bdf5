// A disk that fills up under the game: writes that no longer fit are logged and kept for the session,
// everything written before stays readable, and the save is never taken for damaged. Uses a small
// tmpfs of its own, so it runs where the tests may mount one (as root) and is skipped elsewhere.

#include "StoreTestSupport.h"
#include "backends/store/SqliteSettingsStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/mount.h>

namespace {

using backends::SqliteSettingsStore;

class SmallDisk : public ::testing::Test {
protected:
    void SetUp() override {
        if (::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, "size=160k") != 0) {
            GTEST_SKIP() << "no tmpfs can be mounted here (the tests run without root)";
        }
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) {
            ::umount(dir_.path().c_str());
        }
    }
    std::filesystem::path file() const { return dir_.path() / "saves.db"; }

    storetest::TempDir dir_;
    bool mounted_ = false;
};

TEST_F(SmallDisk, WritesThatDontFitAreKeptForTheSessionAndTheSaveStaysSound) {
    storetest::LogCapture log;
    int written = 0;
    {
        SqliteSettingsStore store(file());
        store.SetInt("cash", 4000);
        const std::string filler(2000, 'x');
        // Fill the disk: each key a new row; stop a little after the first write that fails.
        int failedAt = -1;
        for (int i = 0; i < 400 && (failedAt < 0 || i < failedAt + 5); ++i) {
            store.SetString("filler" + std::to_string(i), filler);
            if (failedAt < 0 && !log.errors().empty()) {
                failedAt = i;
            } else if (failedAt < 0) {
                written = i + 1;
            }
        }
        ASSERT_GE(failedAt, 0) << "the disk never filled";
        EXPECT_THAT(log.errors().front(), ::testing::HasSubstr(file().string()));
        // What didn't fit is still what the game reads this session.
        EXPECT_EQ(store.GetString("filler" + std::to_string(failedAt)), filler);
        EXPECT_EQ(store.GetInt("cash"), 4000);
    }
    SqliteSettingsStore reopened(file());
    EXPECT_FALSE(reopened.recoveredFromDamage()) << "a full disk is no damage";
    EXPECT_EQ(reopened.GetInt("cash"), 4000);
    for (int i = 0; i < written; ++i) {
        ASSERT_EQ(reopened.GetString("filler" + std::to_string(i)).size(), 2000u) << i;
    }
}

} // namespace
