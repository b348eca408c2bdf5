/*
 * Opens the settings store on files that are damaged, foreign, locked, unwritable or edited by
 * hand, and checks its state flags, its log lines and what is left on disk. A file it can't read
 * as its own save is renamed and a new one started; a sound file that can't be used, or a damaged
 * one that can't be moved, stays where it is and the session runs in memory. A bad value inside a
 * sound file costs only that value. Stores are closed by scope where a later opening has to read
 * the disk.
 */
#include "StoreTestSupport.h"
#include "backends/store/SqliteSettingsStore.h"

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <ostream>
#include <random>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using backends::SqliteSettingsStore;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using ::testing::StartsWith;

// The same size and seed give the same bytes each time, so a test can build them again for
// comparison instead of keeping a copy.
std::string noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random() & 0xffu);
    }
    return bytes;
}

// A real save with enough in it to span many pages, closed so that everything is in the main file.
void writeRealSave(const fs::path& file) {
    SqliteSettingsStore store(file);
    // At least 200,000 bytes of values, far beyond the 32,768 that the OverwrittenPages case needs
    // for its replacement.
    for (int i = 0; i < 2000; ++i) {
        store.SetString("key" + std::to_string(i), noise(100, static_cast<unsigned>(i)));
    }
}

// Must give the same local time format as the store's own names for moved files, or the decoy
// files below wouldn't block them. Eight digits, a dash and six digits make 15 characters, which
// fit the buffer.
std::string timestamp(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// A directory iterator promises no order, so callers that compare two listings must sort them.
std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        found.push_back(entry.path());
    }
    return found;
}

class StoreFiles : public ::testing::Test {
protected:
    fs::path file() const { return dir_.path() / "saves.db"; }

    storetest::TempDir dir_;
    storetest::LogCapture log_;
};

// --- A file that cannot be used is set aside untouched ---------------------------------------------

struct DamageCase {
    const char* name;
    void (*make)(const fs::path& file);
    const char* problem; // what the log line says is wrong
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DamageCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

// The rows differ in how far the store gets: no database at all, a database with broken pages, a
// folder, and a sound database with other columns. The last must be refused as well, although
// SQLite opens it without complaint.
const DamageCase kDamage[] = {
    {"Garbage", [](const fs::path& file) { storetest::writeBytes(file, noise(8192, 1)); }, "not a database"},
    {"ShortText", [](const fs::path& file) { storetest::writeBytes(file, "cash=2000\n"); }, "not a database"},
    {"TruncatedDatabase",
     [](const fs::path& file) {
         writeRealSave(file);
         // Cutting the file at two fifths leaves a good header but pages missing.
         fs::resize_file(file, fs::file_size(file) * 2 / 5);
     },
     "damaged"},
    {"OverwrittenPages",
     [](const fs::path& file) {
         writeRealSave(file);
         std::string bytes = storetest::readBytes(file);
         const std::string junk = noise(3 * 4096, 2);
         // Replaces bytes 20,480 to 32,767 and keeps the size. The header at the start stays
         // whole, so the file still looks like a database and the damage has to be found further
         // in.
         bytes.replace(5 * 4096, junk.size(), junk);
         storetest::writeBytes(file, bytes);
     },
     "damaged"},
    {"FolderInItsPlace",
     [](const fs::path& file) {
         fs::create_directories(file);
         storetest::writeBytes(file / "note.txt", "kept");
     },
     "folder"},
    {"SomeoneElsesDatabase",
     [](const fs::path& file) {
         storetest::RawDb raw(file);
         raw.exec(
             "CREATE TABLE settings (name TEXT, colour TEXT); INSERT INTO settings VALUES ('bus', 'red');");
     },
     "not a save file of this game"},
};

class StoreDamagedFile : public StoreFiles, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(StoreDamagedFile, IsMovedAsideUntouchedAndANewSaveStarts) {
    GetParam().make(file());
    const bool folder = fs::is_directory(file());
    const std::string original = folder ? "" : storetest::readBytes(file());

    fs::path movedTo;
    {
        SqliteSettingsStore store(file());
        EXPECT_TRUE(store.recoveredFromDamage());
        EXPECT_TRUE(store.persistent());
        movedTo = store.damagedFileMovedTo();
        EXPECT_EQ(movedTo.parent_path(), file().parent_path());
        EXPECT_THAT(movedTo.filename().string(), StartsWith("saves.db.damaged-"));

        const auto errors = log_.errors();
        ASSERT_THAT(errors, SizeIs(1));
        EXPECT_THAT(errors[0], HasSubstr(storetest::quoted(file())));
        EXPECT_THAT(errors[0], HasSubstr(storetest::quoted(movedTo)));
        EXPECT_THAT(errors[0], HasSubstr(GetParam().problem));

        // key0 exists in the saves that two of the cases damage; finding it would mean old content
        // leaked into the new save.
        EXPECT_FALSE(store.HasKey("key0"));
        store.SetInt("cash", 500);
        EXPECT_EQ(store.GetInt("cash"), 500);
    }
    // Cleared so that the check below sees only what the second opening logs.
    log_.clear();
    SqliteSettingsStore reopened(file());
    EXPECT_FALSE(reopened.recoveredFromDamage());
    EXPECT_EQ(reopened.GetInt("cash"), 500);
    EXPECT_THAT(log_.errors(), IsEmpty());

    if (folder) {
        EXPECT_EQ(storetest::readBytes(movedTo / "note.txt"), "kept");
    } else {
        EXPECT_TRUE(storetest::holdsBytes(movedTo, original)) << "the damaged file is kept byte for byte";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StoreDamagedFile, ::testing::ValuesIn(kDamage),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(StoreFiles, DamagedFileTakesItsWriteAheadLogAlong) {
    const std::string mainBytes = noise(4096, 3);
    const std::string logBytes = noise(20000, 4);
    storetest::writeBytes(file(), mainBytes);
    // SQLite finds a write-ahead log by the database's name plus -wal. Left behind, it would lie
    // beside the new save under that save's name; moved along under the new name, it stays with
    // its database.
    storetest::writeBytes(file().string() + "-wal", logBytes);

    SqliteSettingsStore store(file());
    ASSERT_TRUE(store.recoveredFromDamage());
    const fs::path movedTo = store.damagedFileMovedTo();
    EXPECT_TRUE(storetest::holdsBytes(movedTo, mainBytes));
    EXPECT_TRUE(storetest::holdsBytes(movedTo.string() + "-wal", logBytes));
    store.SetInt("cash", 1);
    EXPECT_EQ(store.GetInt("cash"), 1);
}

TEST_F(StoreFiles, NamesAlreadyTakenAreNeverOverwritten) {
    // Whatever second the store reads its clock in, the plain name is taken.
    const std::time_t now = std::time(nullptr);
    std::vector<fs::path> decoys;
    // Three names, for this second and the two after it, allow for a clock that moves on before
    // the store looks.
    for (std::time_t second = now; second <= now + 2; ++second) {
        decoys.push_back(dir_.path() / ("saves.db.damaged-" + timestamp(second)));
        storetest::writeBytes(decoys.back(), "earlier damaged save");
    }
    storetest::writeBytes(file(), noise(4096, 5));

    fs::path first;
    {
        SqliteSettingsStore store(file());
        ASSERT_TRUE(store.recoveredFromDamage());
        first = store.damagedFileMovedTo();
        // The plain name is a decoy, so the first free one ends in -2.
        EXPECT_THAT(first.string(), ::testing::EndsWith("-2"));
    }
    storetest::writeBytes(file(), noise(4096, 6));
    SqliteSettingsStore again(file());
    ASSERT_TRUE(again.recoveredFromDamage());
    // In the same second -2 is now taken too, and in a later one the time differs, so the names
    // differ either way.
    EXPECT_NE(again.damagedFileMovedTo(), first);

    for (const auto& decoy : decoys) {
        EXPECT_EQ(storetest::readBytes(decoy), "earlier damaged save");
    }
    EXPECT_TRUE(storetest::holdsBytes(first, noise(4096, 5)));
    EXPECT_TRUE(storetest::holdsBytes(again.damagedFileMovedTo(), noise(4096, 6)));
}

TEST_F(StoreFiles, DamagedFileThatCannotBeMovedStaysAndTheSessionRunsInMemory) {
    const std::time_t now = std::time(nullptr);
    for (std::time_t second = now; second <= now + 2; ++second) {
        const std::string base = (dir_.path() / ("saves.db.damaged-" + timestamp(second))).string();
        storetest::writeBytes(base, "");
        // The plain name and -2 to -1000 make 1000 taken names for each of three seconds, so the
        // store runs out of names to try and has to give up.
        for (int n = 2; n <= 1000; ++n) {
            storetest::writeBytes(base + "-" + std::to_string(n), "");
        }
    }
    const std::string original = noise(4096, 7);
    storetest::writeBytes(file(), original);

    SqliteSettingsStore store(file());
    // Nothing was moved, so this isn't a recovery; the original stays in place and must not be
    // written over.
    EXPECT_FALSE(store.recoveredFromDamage());
    EXPECT_FALSE(store.persistent());
    const auto errors = log_.errors();
    ASSERT_THAT(errors, SizeIs(1));
    EXPECT_THAT(errors[0], HasSubstr(file().string()));
    EXPECT_THAT(errors[0], HasSubstr("could not be moved aside"));
    EXPECT_THAT(errors[0], HasSubstr("will not be kept"));
    EXPECT_TRUE(storetest::holdsBytes(file(), original));

    store.SetInt("cash", 2000);
    store.SetFloat("sound", 0.5f);
    EXPECT_EQ(store.GetInt("cash"), 2000);
    // A value read as another type gives that type's default: 0.5 kept as a float isn't converted
    // to an int.
    EXPECT_EQ(store.GetInt("sound"), 0);
    EXPECT_EQ(store.GetFloat("sound"), 0.5f);
    EXPECT_TRUE(store.HasKey("cash"));
    EXPECT_FALSE(store.HasKey("levels"));
}

// --- A sound save the game can't write -------------------------------------------------------------

// Makes a folder unwritable for this process, and back: by its mode for a user, by the immutable flag
// for root (whom modes don't stop). False when neither holds here.
class UnwritableFolder {
public:
    explicit UnwritableFolder(fs::path folder) : folder_(std::move(folder)) {
        if (::geteuid() != 0) {
            held_ = ::chmod(folder_.c_str(), 0555) == 0;
        } else {
            held_ = setImmutable(true);
        }
        // A call that succeeded isn't proof enough: access confirms that writing is refused for
        // this process.
        held_ = held_ && ::access(folder_.c_str(), W_OK) != 0;
    }
    // Undoes the lock even when held_ is false, as the folder must be writable again for its files
    // to be removed.
    ~UnwritableFolder() {
        if (::geteuid() != 0) {
            ::chmod(folder_.c_str(), 0755);
        } else {
            setImmutable(false);
        }
    }
    // A copy's destructor would unlock the folder while the first object still counts on it.
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;
    bool held() const { return held_; }

private:
    bool setImmutable(bool on) {
        const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            // Only the one bit is changed; the flags read just before keep the folder's other
            // attributes.
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }
    fs::path folder_;
    bool held_ = false;
};

TEST_F(StoreFiles, SoundSaveInAFolderThatCantBeWrittenIsReadAndTheSessionSaysSoOnce) {
    const fs::path folder = dir_.path() / "saves";
    const fs::path save = folder / "saves.db";
    {
        SqliteSettingsStore writer(save);
        writer.SetInt("cash", 4200);
        writer.SetString("time", "Snow");
    }
    auto before = filesIn(folder);
    std::sort(before.begin(), before.end());
    {
        // Declared before the store, so it is destroyed after it: the store also closes while the
        // folder is locked. On a skip the destructor still runs.
        UnwritableFolder locked(folder);
        if (!locked.held()) {
            GTEST_SKIP() << "this file system can't make a folder unwritable";
        }
        SqliteSettingsStore store(save);
        EXPECT_FALSE(store.persistent());
        EXPECT_FALSE(store.recoveredFromDamage());
        EXPECT_EQ(store.GetInt("cash"), 4200) << "the player's progress is shown";
        EXPECT_EQ(store.GetString("time"), "Snow");
        store.SetInt("cash", 4300);
        store.SetInt("levels", 3);
        EXPECT_EQ(store.GetInt("cash"), 4300) << "the session goes on in memory";
        EXPECT_EQ(store.GetInt("levels"), 3);
        const auto errors = log_.errors();
        ASSERT_THAT(errors, SizeIs(1)) << "said once, whatever the session writes";
        EXPECT_THAT(errors[0], HasSubstr(save.string()));
        EXPECT_THAT(errors[0], HasSubstr("cannot be written"));
        EXPECT_THAT(errors[0], HasSubstr("saved progress is shown"));
        EXPECT_THAT(errors[0], HasSubstr("will not be kept"));
    }
    auto now = filesIn(folder);
    std::sort(now.begin(), now.end());
    EXPECT_EQ(now, before) << "nothing was moved aside or added";
    // The session wrote 4300 and levels, but only in memory: the file still gives 4200 and no
    // levels.
    SqliteSettingsStore after(save);
    EXPECT_EQ(after.GetInt("cash"), 4200) << "the file is as it was";
    EXPECT_FALSE(after.HasKey("levels"));
}

// --- No usable file at all -------------------------------------------------------------------------

TEST_F(StoreFiles, NoFolderForTheFileKeepsTheSessionInMemory) {
    const fs::path blocker = dir_.path() / "blocker";
    storetest::writeBytes(blocker, "a file where a folder should be");
    // A folder can't be made below a regular file, whoever runs the test, root included.
    const fs::path unreachable = blocker / "routeline" / "saves.db";

    SqliteSettingsStore store(unreachable);
    EXPECT_FALSE(store.persistent());
    EXPECT_FALSE(store.recoveredFromDamage());
    const auto errors = log_.errors();
    ASSERT_THAT(errors, SizeIs(1));
    EXPECT_THAT(errors[0], HasSubstr(unreachable.string()));
    EXPECT_THAT(errors[0], HasSubstr("will not be kept"));

    store.SetString("time", "Snow");
    // Writing an int replaces the string under the same key, so a read as a string gives the empty
    // default and HasKey stays true.
    store.SetInt("time", 3);
    EXPECT_EQ(store.GetInt("time"), 3);
    EXPECT_EQ(store.GetString("time"), "") << "the type rules hold in memory too";
    EXPECT_TRUE(store.HasKey("time"));
    EXPECT_EQ(storetest::readBytes(blocker), "a file where a folder should be");
    EXPECT_THAT(log_.errors(), SizeIs(1)) << "writes in memory log nothing more";
}

TEST_F(StoreFiles, SoundFileLockedByAnotherProcessIsLeftAlone) {
    {
        SqliteSettingsStore first(file());
        first.SetInt("cash", 42);
    }
    storetest::RawDb other(file());
    // Exclusive locking mode keeps the lock after the update has been committed, for as long as
    // this connection is open, so the store below finds the file locked.
    ASSERT_EQ(other.exec("PRAGMA locking_mode=EXCLUSIVE; UPDATE settings SET value = 43 WHERE key = 'cash';"),
              SQLITE_OK);

    {
        SqliteSettingsStore store(file(), backends::SqliteStoreOptions{std::chrono::milliseconds(20)});
        EXPECT_FALSE(store.persistent());
        EXPECT_FALSE(store.recoveredFromDamage());
        const auto errors = log_.errors();
        ASSERT_THAT(errors, SizeIs(1));
        EXPECT_THAT(errors[0], HasSubstr("locked"));
        EXPECT_THAT(errors[0], HasSubstr(file().string()));
        store.SetInt("cash", 7);
        EXPECT_EQ(store.GetInt("cash"), 7);
    }
    for (const auto& path : filesIn(dir_.path())) {
        EXPECT_THAT(path.filename().string(), ::testing::Not(HasSubstr("damaged")));
    }
    // 43 is the other connection's value: the store's 7 stayed in memory and did not reach the
    // file.
    EXPECT_EQ(other.query("SELECT value FROM settings WHERE key = 'cash'"), std::vector<std::string>{"43"});
}

// --- Values the game did not write -----------------------------------------------------------------

struct HandEdit {
    const char* name;
    const char* row; // type and value columns
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const HandEdit& testCase, std::ostream* out) {
    *out << testCase.name;
}

// Each row pairs a type and a value that the store can't accept. 1099511627776 is 2 to the 40th
// and doesn't fit a 32-bit int; 1e300 is beyond the largest float, about 3.4e38.
const HandEdit kHandEdits[] = {
    {"TextUnderInt", "'int', 'lots'"},     {"IntOutOfRange", "'int', 1099511627776"},
    {"FloatOutOfRange", "'float', 1e300"}, {"UnknownType", "'bool', 1"},
    {"NullString", "'string', NULL"},      {"IntUnderString", "'string', 5"},
};

class StoreHandEditedValue : public StoreFiles, public ::testing::WithParamInterface<HandEdit> {};

TEST_P(StoreHandEditedValue, ReadsAsDefaultWithOneWarningAndCanBeOverwritten) {
    { SqliteSettingsStore store(file()); }
    {
        // The block above creates a sound file with its table; the row is then added behind the
        // store's back with a plain connection, closed before the store opens again.
        storetest::RawDb raw(file());
        ASSERT_EQ(raw.exec(std::string("INSERT INTO settings VALUES ('cash', ") + GetParam().row + ")"),
                  SQLITE_OK);
    }
    SqliteSettingsStore store(file());
    EXPECT_EQ(store.GetInt("cash"), 0);
    EXPECT_EQ(store.GetFloat("cash"), 0.0f);
    EXPECT_EQ(store.GetString("cash"), "");
    EXPECT_TRUE(store.HasKey("cash"));
    EXPECT_THAT(log_.errors(), IsEmpty());
    const auto warnings = log_.warnings();
    ASSERT_THAT(warnings, SizeIs(1)) << "once per key, not once per read";
    EXPECT_THAT(warnings[0], HasSubstr("\"cash\""));

    // A normal write replaces the bad row, so the key isn't lost for good.
    store.SetInt("cash", 10);
    EXPECT_EQ(store.GetInt("cash"), 10);
}

INSTANTIATE_TEST_SUITE_P(Table, StoreHandEditedValue, ::testing::ValuesIn(kHandEdits),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
