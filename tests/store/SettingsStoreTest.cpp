/*
 * Checks the SQLite settings store through its public calls, mostly twice: in the store that wrote
 * and in a new one on the same file, so that memory and disk must agree. Tables drive the type
 * rules and the bit-exact floats; single tests cover odd keys and texts, two stores on one file,
 * and reads and writes that fail midway. The shared fixture gives each test its own folder and
 * fails it for any logged problem it did not announce. Raw SQLite connections inspect the file
 * from outside or get in the store's way.
 */
#include "StoreTestSupport.h"
#include "backends/store/SqliteSettingsStore.h"

#include <bit>
#include <cstdint>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace {

using backends::SqliteSettingsStore;
using ::testing::IsEmpty;
using Reading = std::variant<std::int32_t, float, std::string>;

// Must keep the order of the alternatives in Reading, because kindOf casts the variant's index to
// it: 0.7f has index 1, which is Float.
enum class Kind { Int, Float, String };

void write(game::SettingsStore& store, std::string_view key, const Reading& value) {
    // The type held by the variant picks the setter, and with it the type the key has from then
    // on.
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        store.SetInt(key, *number);
    } else if (const auto* real = std::get_if<float>(&value)) {
        store.SetFloat(key, *real);
    } else {
        store.SetString(key, std::get<std::string>(value));
    }
}

Reading read(game::SettingsStore& store, std::string_view key, Kind kind) {
    switch (kind) {
    case Kind::Int:
        return store.GetInt(key);
    case Kind::Float:
        return store.GetFloat(key);
    case Kind::String:
        return store.GetString(key);
    }
    // Not reached for the three kinds above. An empty Reading holds its first alternative, the int
    // 0.
    return {};
}

Kind kindOf(const Reading& value) {
    return static_cast<Kind>(value.index());
}

// What a getter answers for a missing key and also for a key that holds another type.
Reading defaultOf(Kind kind) {
    switch (kind) {
    case Kind::Int:
        return std::int32_t{0};
    case Kind::Float:
        return 0.0f;
    case Kind::String:
        return std::string();
    }
    return {};
}

constexpr Kind kAllKinds[] = {Kind::Int, Kind::Float, Kind::String};

// One save file per test, in its own folder; a test that does not expect problems fails on any logged.
class StoreTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return dir_.path() / "saves.db"; }
    // Held by pointer so that a test can close the store when it needs to, by leaving a scope or
    // calling reset(), and then open the file anew.
    std::unique_ptr<SqliteSettingsStore> open() { return std::make_unique<SqliteSettingsStore>(file()); }

    void TearDown() override {
        if (!expectProblems_) {
            EXPECT_THAT(log_.errors(), IsEmpty());
            EXPECT_THAT(log_.warnings(), IsEmpty());
        }
    }

    storetest::TempDir dir_;
    storetest::LogCapture log_;
    // Set by tests that provoke failures; they check the logged errors themselves.
    bool expectProblems_ = false;
};

// --- Type rules ------------------------------------------------------------------------------------

struct TypeRule {
    const char* name;
    Reading written;
    Kind readAs;
    // The written value if readAs is its own type, otherwise the default of readAs.
    Reading expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TypeRule& testCase, std::ostream* out) {
    *out << testCase.name;
}

// Nothing is converted between types: the text "12" read as an int gives 0, and the int 2000 read
// as a float gives 0.0f. Variants compare equal only if they hold the same alternative, so an int
// 0 would not pass for an expected 0.0f.
const TypeRule kTypeRules[] = {
    {"IntAsInt", std::int32_t{2000}, Kind::Int, std::int32_t{2000}},
    {"IntAsFloat", std::int32_t{2000}, Kind::Float, 0.0f},
    {"IntAsString", std::int32_t{2000}, Kind::String, std::string()},
    {"ZeroIntAsInt", std::int32_t{0}, Kind::Int, std::int32_t{0}},
    {"LowestIntAsInt", std::numeric_limits<std::int32_t>::min(), Kind::Int,
     std::numeric_limits<std::int32_t>::min()},
    {"HighestIntAsInt", std::numeric_limits<std::int32_t>::max(), Kind::Int,
     std::numeric_limits<std::int32_t>::max()},
    {"FloatAsFloat", 0.7f, Kind::Float, 0.7f},
    // The click-sound gate reads the float "sound" as an int and must see 0.
    {"FloatAsInt", 0.7f, Kind::Int, std::int32_t{0}},
    {"WholeFloatAsInt", 3.0f, Kind::Int, std::int32_t{0}},
    {"FloatAsString", 0.7f, Kind::String, std::string()},
    {"StringAsString", std::string("Night"), Kind::String, std::string("Night")},
    {"DigitsAsInt", std::string("12"), Kind::Int, std::int32_t{0}},
    {"DigitsAsFloat", std::string("0.5"), Kind::Float, 0.0f},
    {"EmptyStringAsString", std::string(), Kind::String, std::string()},
    {"EmptyStringAsInt", std::string(), Kind::Int, std::int32_t{0}},
};

// StoreTest already derives from testing::Test, so the parameter comes from the bare interface;
// TestWithParam would bring in that base a second time.
class StoreTypeRules : public StoreTest, public ::testing::WithParamInterface<TypeRule> {};

TEST_P(StoreTypeRules, ReadsAsWrittenOrAsTheDefaultOfTheReadType) {
    const TypeRule& rule = GetParam();
    {
        auto store = open();
        write(*store, "sound", rule.written);
        EXPECT_EQ(read(*store, "sound", rule.readAs), rule.expected);
        // The key counts as present even when the read above gave a default, so HasKey tells a
        // value of another type from no value.
        EXPECT_TRUE(store->HasKey("sound"));
    }
    // The first store is closed by now, so these answers have to come from the file.
    auto reopened = open();
    EXPECT_EQ(read(*reopened, "sound", rule.readAs), rule.expected) << "after reopening";
    EXPECT_TRUE(reopened->HasKey("sound")) << "after reopening";
}

INSTANTIATE_TEST_SUITE_P(Table, StoreTypeRules, ::testing::ValuesIn(kTypeRules),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(StoreTest, MissingKeyReadsDefaultsAndReadingDoesNotCreateIt) {
    {
        auto store = open();
        EXPECT_EQ(store->GetInt("cash"), 0);
        // -0.0f == 0.0f is true, so only the bits can tell them apart.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(store->GetFloat("cash")), 0u) << "+0.0, not -0.0";
        EXPECT_EQ(store->GetString("cash"), "");
        EXPECT_FALSE(store->HasKey("cash"));
        EXPECT_FALSE(store->HasKey(""));
        store->SetInt("Cash", 1);
        EXPECT_FALSE(store->HasKey("cash")) << "keys are case-sensitive";
    }
    EXPECT_FALSE(open()->HasKey("cash"));
}

TEST_F(StoreTest, WriteReplacesValueAndType) {
    const Reading firsts[] = {std::int32_t{7}, 1.5f, std::string("seven")};
    const Reading seconds[] = {std::int32_t{5}, 2.5f, std::string("five")};
    for (const Reading& first : firsts) {
        for (const Reading& second : seconds) {
            // The key names the pair of types by index. For key02 the int 7 is replaced by the
            // text "five", after which the int reads 0, the float 0.0f and the string "five". Nine
            // pairs give nine keys in one file, pairs of the same type included.
            const std::string key = "key" + std::to_string(first.index()) + std::to_string(second.index());
            SCOPED_TRACE(key);
            {
                auto store = open();
                write(*store, key, first);
                write(*store, key, second);
                for (const Kind kind : kAllKinds) {
                    EXPECT_EQ(read(*store, key, kind), kind == kindOf(second) ? second : defaultOf(kind));
                }
            }
            auto reopened = open();
            for (const Kind kind : kAllKinds) {
                EXPECT_EQ(read(*reopened, key, kind), kind == kindOf(second) ? second : defaultOf(kind))
                    << "after reopening";
            }
        }
    }
}

// Synced to the disk at each write or not (a run's throwaway folder), the database is the same: made on
// first use in the write-ahead log's mode, its values there for the next store and for other readers.
TEST_F(StoreTest, CreatesFolderAndDurableDatabaseOnFirstUse) {
    for (const bool sync : {true, false}) {
        SCOPED_TRACE(sync ? "synced each write" : "left to the system");
        // Neither the first folder nor "b" in it exists yet, so the store has to make both.
        const auto nested = dir_.path() / (sync ? "synced" : "unsynced") / "b" / "saves.db";
        backends::SqliteStoreOptions options;
        options.syncEachWrite = sync;
        {
            SqliteSettingsStore store(nested, options);
            EXPECT_TRUE(store.persistent());
            EXPECT_FALSE(store.recoveredFromDamage());
            store.SetInt("levels", 3);
            SqliteSettingsStore second(nested, options); // another copy of the game reads it at once
            EXPECT_EQ(second.GetInt("levels"), 3);
        }
        ASSERT_TRUE(std::filesystem::is_regular_file(nested));
        storetest::RawDb raw(nested);
        // SQLite keeps this mode in the database file, so a fresh connection that never set it
        // still reports it.
        EXPECT_EQ(raw.query("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
        EXPECT_EQ(raw.query("SELECT value FROM settings WHERE key = 'levels'"),
                  std::vector<std::string>{"3"});
    }
}

// --- Keys and values are data ----------------------------------------------------------------------

const std::string kOddKeys[] = {
    "",
    "'",
    "\"",
    "''",
    "'; DROP TABLE settings; --",
    "x'); DELETE FROM settings; --",
    "?1",
    "%",
    "_",
    "levels",
    "levels ",
    " levels",
    "LEVELS",
    "автобус",
    "バス停",
    "🚌 route 7",
    std::string("a\0b", 3),
    std::string("a\0c", 3),
    "a",
    std::string("\0", 1),
    "line\nbreak",
    "\xff\xfe not utf-8",
};

// "a", "a\0b" and "a\0c" would be one key if a zero byte ended them, and "levels", "levels " and
// "LEVELS" would merge if keys were trimmed or folded to one case.
TEST_F(StoreTest, OddKeysAreDistinctKeys) {
    {
        auto store = open();
        for (std::size_t i = 0; i < std::size(kOddKeys); ++i) {
            // One more than the index, so that no key expects 0, the answer for a missing key.
            store->SetInt(kOddKeys[i], static_cast<std::int32_t>(i) + 1);
        }
        for (std::size_t i = 0; i < std::size(kOddKeys); ++i) {
            EXPECT_EQ(store->GetInt(kOddKeys[i]), static_cast<std::int32_t>(i) + 1) << "key #" << i;
        }
    }
    auto reopened = open();
    for (std::size_t i = 0; i < std::size(kOddKeys); ++i) {
        EXPECT_EQ(reopened->GetInt(kOddKeys[i]), static_cast<std::int32_t>(i) + 1)
            << "key #" << i << " reopened";
        EXPECT_TRUE(reopened->HasKey(kOddKeys[i])) << "key #" << i;
    }
    EXPECT_FALSE(reopened->HasKey("b"));
    storetest::RawDb raw(file());
    // An equal count shows that no two keys shared a row and that the keys written like SQL
    // removed none.
    EXPECT_EQ(raw.query("SELECT count(*) FROM settings"),
              std::vector<std::string>{std::to_string(std::size(kOddKeys))});
}

TEST_F(StoreTest, OddStringValuesRoundTrip) {
    std::vector<std::string> values(std::begin(kOddKeys), std::end(kOddKeys));
    // Just over a mebibyte, with an ending that differs from the filler so that a cut-off value
    // shows.
    values.push_back(std::string(1 << 20, 'x') + "end");
    {
        auto store = open();
        for (std::size_t i = 0; i < values.size(); ++i) {
            store->SetString("value" + std::to_string(i), values[i]);
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(store->GetString("value" + std::to_string(i)), values[i]) << "value #" << i;
        }
    }
    auto reopened = open();
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(reopened->GetString("value" + std::to_string(i)), values[i])
            << "value #" << i << " reopened";
    }
}

// --- Floats read back bit for bit ------------------------------------------------------------------

struct FloatCase {
    const char* name;
    // Kept as bits because comparing floats won't do here: a NaN is unequal to itself, and 0.0f
    // equals -0.0f.
    std::uint32_t bits;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FloatCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

// The NaN rows are the hard ones. SQLite turns a NaN bound as a REAL into NULL, and widening a
// signalling NaN to double usually makes it quiet, so 0x7f800001 would come back as 0x7fc00001. A
// change to how floats are stored has to keep these rows passing.
const FloatCase kFloats[] = {
    {"PointOne", 0x3dcccccdu},
    {"PointSeven", 0x3f333333u},
    {"PositiveZero", 0x00000000u},
    {"NegativeZero", 0x80000000u},
    {"Max", 0x7f7fffffu},
    {"Lowest", 0xff7fffffu},
    {"SmallestNormal", 0x00800000u},
    {"SmallestDenormal", 0x00000001u},
    {"LargestDenormal", 0x007fffffu},
    {"NegativeDenormal", 0x80000005u},
    {"Infinity", 0x7f800000u},
    {"NegativeInfinity", 0xff800000u},
    {"QuietNaN", 0x7fc00000u},
    {"NaNWithPayload", 0xffc0beefu},
    {"SignallingNaN", 0x7f800001u},
};

class StoreFloats : public StoreTest, public ::testing::WithParamInterface<FloatCase> {};

TEST_P(StoreFloats, RoundTripBitExact) {
    const std::uint32_t bits = GetParam().bits;
    {
        auto store = open();
        store->SetFloat("sound", std::bit_cast<float>(bits));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(store->GetFloat("sound")), bits);
        EXPECT_EQ(store->GetInt("sound"), 0);
    }
    auto reopened = open();
    EXPECT_EQ(std::bit_cast<std::uint32_t>(reopened->GetFloat("sound")), bits) << "after reopening";
    EXPECT_EQ(reopened->GetString("sound"), "");
}

INSTANTIATE_TEST_SUITE_P(Table, StoreFloats, ::testing::ValuesIn(kFloats),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// --- Two running copies of the game on one file ----------------------------------------------------

TEST_F(StoreTest, TwoStoresOnOneFileSeeEachOthersWrites) {
    // Both stores stay open throughout, so neither may answer from what it remembers once the
    // other has written.
    auto first = open();
    auto second = open();
    first->SetInt("cash", 100);
    EXPECT_EQ(second->GetInt("cash"), 100);
    second->SetFloat("cash", 2.5f);
    EXPECT_EQ(first->GetInt("cash"), 0) << "the other copy changed its type";
    EXPECT_EQ(first->GetFloat("cash"), 2.5f);

    // Taking turns at a read-modify-write loses nothing.
    first->SetInt("levels", 0);
    // In the first turn one store goes from 0 to 1, and the other must read that 1 to write 2.
    // Each turn adds 2, so 50 turns make 100; a stale read would lose a step.
    for (int turn = 0; turn < 50; ++turn) {
        first->SetInt("levels", first->GetInt("levels") + 1);
        second->SetInt("levels", second->GetInt("levels") + 1);
    }
    EXPECT_EQ(first->GetInt("levels"), 100);
    EXPECT_EQ(second->GetInt("levels"), 100);
    first.reset();
    second.reset();
    EXPECT_EQ(open()->GetInt("levels"), 100);
}

// --- Writes that fail while the game runs ----------------------------------------------------------

TEST_F(StoreTest, WriteBlockedByAnotherProcessIsLoggedAndKeptForTheSession) {
    expectProblems_ = true;
    SqliteSettingsStore store(file(), backends::SqliteStoreOptions{std::chrono::milliseconds(20)});
    store.SetInt("cash", 1);
    storetest::RawDb other(file());
    // BEGIN IMMEDIATE takes SQLite's single write lock and holds it until the ROLLBACK, so the
    // store's writes in between can't get through. Readers are not blocked, and the uncommitted 9
    // is not visible to them.
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE; UPDATE settings SET value = 9 WHERE key = 'cash';"), SQLITE_OK);

    store.SetInt("cash", 2000);
    store.SetInt("cash", 2500);
    // The file still says 1, so this has to come from the value kept in memory. The next line
    // shows that kept values follow the type rules too.
    EXPECT_EQ(store.GetInt("cash"), 2500) << "the newest value stays readable";
    EXPECT_EQ(store.GetFloat("cash"), 0.0f);
    store.SetString("time", "Night");
    EXPECT_EQ(store.GetString("time"), "Night");

    const auto errors = log_.errors();
    // Two failed writes of cash and one of time make two lines.
    ASSERT_EQ(errors.size(), 2u) << "one line per key, not one per write";
    EXPECT_THAT(errors[0], ::testing::HasSubstr("\"cash\""));
    EXPECT_THAT(errors[0], ::testing::HasSubstr(file().string()));
    EXPECT_THAT(errors[1], ::testing::HasSubstr("\"time\""));

    ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);
    store.SetInt("levels", 4);
    EXPECT_EQ(store.GetInt("levels"), 4);
    // A successful write of another key doesn't end the fallback: cash goes on reading 2500 until
    // it is written again itself.
    EXPECT_EQ(store.GetInt("cash"), 2500);
    store.SetInt("cash", 3000);
    EXPECT_EQ(log_.errors().size(), 2u) << "writes work again";

    // A new store knows nothing of the first one's kept values and shows only what reached the
    // file.
    SqliteSettingsStore reopened(file());
    EXPECT_EQ(reopened.GetInt("levels"), 4);
    EXPECT_EQ(reopened.GetInt("cash"), 3000);
    EXPECT_FALSE(reopened.HasKey("time")) << "its write never reached the file";
}

TEST_F(StoreTest, ReadFailingMidSessionAnswersTheLastKnownValue) {
    expectProblems_ = true;
    SqliteSettingsStore store(file());
    store.SetInt("cash", 4000);
    store.SetString("time", "Snow");
    storetest::RawDb other(file());
    // With the table gone, later reads and writes of the store fail while its connection stays
    // open.
    ASSERT_EQ(other.exec("DROP TABLE settings"), SQLITE_OK);

    // Reading 0 here would let "cash + 2000" save over the real balance.
    EXPECT_EQ(store.GetInt("cash"), 4000);
    EXPECT_EQ(store.GetInt("cash"), 4000);
    EXPECT_TRUE(store.HasKey("cash"));
    EXPECT_EQ(store.GetString("time"), "Snow");
    EXPECT_EQ(store.GetInt("levels"), 0) << "never known in this session";
    // This write fails as well, yet 6000 replaces 4000 as the value kept for the session.
    store.SetInt("cash", 6000);
    EXPECT_EQ(store.GetInt("cash"), 6000);

    const auto errors = log_.errors();
    // Failed reads of cash, time and levels give three lines and the failed write of cash the
    // fourth. The second read of cash and the HasKey call add none.
    ASSERT_EQ(errors.size(), 4u) << "one line per key and failure, not one per read";
    EXPECT_THAT(errors[0], ::testing::HasSubstr("\"cash\""));
    EXPECT_THAT(errors[0], ::testing::HasSubstr(file().string()));
    EXPECT_THAT(errors[0], ::testing::HasSubstr("last known value"));
    EXPECT_THAT(errors[3], ::testing::HasSubstr("could not be saved"));
}

} // namespace

namespace {

// What a recording carries of the saves: every key with its type and value, saved or kept for the
// session, in key order; a second store on the same file lists the same.
TEST_F(StoreTest, EntriesListEveryKeyWithItsTypeInKeyOrder) {
    auto store = open();
    store->SetString("name", "Night \"drive\"");
    store->SetInt("cash", 2000);
    store->SetFloat("sound", 0.25f);
    store->SetInt("cash", 2500); // the last write counts, once
    using Value = std::variant<std::int32_t, float, std::string>;
    // Written as name, cash, sound but listed by key. The comparison covers the held type too, so
    // a cash of 2500.0f would not match.
    const std::vector<std::pair<std::string, Value>> expected = {
        {"cash", std::int32_t{2500}}, {"name", std::string("Night \"drive\"")}, {"sound", 0.25f}};
    EXPECT_EQ(store->entries(), expected);
    // Closes the store, so that the second listing comes from the file.
    store.reset();
    EXPECT_EQ(open()->entries(), expected);
}

} // namespace
