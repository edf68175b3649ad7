/*
 * Checks a preference store kept in an SQLite file, from ordinary reads and writes to damaged
 * files, locks held by other connections, read-only storage and killed processes. The fixture
 * gives each test a temporary folder; a test usually writes through a store, closes it, and then
 * looks at the file through a reopened store or a plain SQLite connection that knows nothing of
 * the store's memory. What the store prints to stderr is checked too, mostly as a number of lines,
 * so a change in its messages can fail these tests. Closing a store before its file is altered or
 * reopened matters throughout, because SQLite keeps recent commits in a journal beside the file.
 */
#include "platform/SqlitePreferenceStore.h"

#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/OrdinaryUser.h"
#include "support/SmallDisk.h"

namespace loopline {
namespace {

namespace fs = std::filesystem;

// The test of damaged files spells this name out again in a regular expression, so the two change
// together.
constexpr const char* kFileName = "prefs.sqlite3";

// A file that does not exist gives an empty string, the same as an empty file; callers that care
// test for existence themselves.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The temporary stream closes at the end of the statement, so the
// bytes are there for the next line to use.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The seed fixes the bytes, so a failure can be repeated, and different seeds give contents a test
// can tell apart.
std::string RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 engine(seed);
    // Draws int and narrows afterwards, because the standard does not allow character types in
    // this distribution.
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(byte(engine));
    return bytes;
}

// Runs SQL on the file through a plain connection, the way a tool would.
void Exec(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // ASSERT leaves this helper only; the calling test goes on and fails in its later checks.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    // SQLite allocates the message, so it is given back through sqlite3_free, which accepts null
    // when there was no error.
    sqlite3_free(error);
    sqlite3_close(db);
}

// Gives the first column of the first row as text. "(no row)" also stands for a file that would
// not open or SQL that would not compile, and a null value reads "NULL", so a failed query never
// looks like an empty text. The URI flag lets callers pass "file:...?immutable=1" in place of a
// plain path.
std::string QueryFirst(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string result = "(no row)";
    if (sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI,
                        nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            // Copied before the statement is finalized, because SQLite's text pointer dies with
            // the statement.
            result = text == nullptr ? "NULL" : text;
        }
        // Has to come before the close: sqlite3_close refuses a connection that still has a
        // statement. Finalizing null, after a failed prepare, does nothing.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

// Returns what the action wrote to stderr. The capture covers the whole process and gtest allows
// one at a time, so these calls must not be nested. Some tests call it just to keep expected
// messages out of the output.
template <class F>
std::string StderrOf(F&& action) {
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

// Counts line ends, so text after the last newline is not counted: "a\nb" gives 1.
long LineCount(const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
}

// Lets floats be compared bit for bit. With ==, 0.0f and -0.0f would pass as equal, though their
// bits are 0x00000000 and 0x80000000.
std::uint32_t Bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

// Compares only the field that the expected kind uses; the other one carries no meaning for that
// value.
void ExpectSameValue(const PrefValue& actual, const PrefValue& expected) {
    EXPECT_EQ(actual.kind, expected.kind);
    if (expected.kind == PrefValue::Kind::kInt) {
        EXPECT_EQ(actual.int_value, expected.int_value);
    } else {
        EXPECT_EQ(Bits(actual.float_value), Bits(expected.float_value))
            << actual.float_value << " vs " << expected.float_value;
    }
}

// Gives each test an empty folder and a path in it where no file exists yet. Tests that run a
// table of cases take one subfolder per case from CaseFile, so that BrokenFiles, which searches
// the file's folder, sees the leftovers of that case alone.
class SqlitePreferenceStoreTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::path(testing::TempDir()) / "loopline-prefs-XXXXXX").string();
        // mkdtemp replaces the X's inside the buffer it is given, so the string must be writable
        // and afterwards holds the real folder name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = dir_ / kFileName;
    }
    void TearDown() override {
        // With an error code, a folder that cannot be removed does not throw out of the teardown.
        std::error_code error;
        fs::remove_all(dir_, error);
    }

    // A folder of its own for one case of a table.
    fs::path CaseFile(int index) const {
        const fs::path folder = dir_ / ("case" + std::to_string(index));
        fs::create_directory(folder);
        return folder / kFileName;
    }

    // Finds the files moved aside from this one, their "-wal" and "-shm" companions included.
    // Sorting puts a moved file ahead of its companions, since its name is the beginning of
    // theirs, and callers take front() as the moved file itself.
    static std::vector<fs::path> BrokenFiles(const fs::path& file) {
        std::vector<fs::path> found;
        const std::string prefix = file.filename().string() + ".broken-";
        for (const auto& entry : fs::directory_iterator(file.parent_path())) {
            if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path dir_;
    fs::path path_;
};

TEST_F(SqlitePreferenceStoreTest, ReopenKeepsEachKeysKindAndValue) {
    // Kept in byte order of the keys, because the loop below compares entries by position.
    // Capitals come before small letters, the Cyrillic key comes last with its first byte 0xd0,
    // and the empty key is first. A new key has to go into its sorted place.
    const std::vector<std::pair<std::string, PrefValue>> written = {
        {"", PrefValue::Int(5)},
        {"CapasityUpgrade", PrefValue::Int(3)},
        {"Money", PrefValue::Int(1234567)},
        {"a b'c\"d", PrefValue::Float(-3.75f)},
        {"float denormal", PrefValue::Float(std::numeric_limits<float>::denorm_min())},
        {"float largest", PrefValue::Float(std::numeric_limits<float>::max())},
        {"float minus zero", PrefValue::Float(-0.0f)},
        {"float one tenth", PrefValue::Float(0.1f)},
        {"float one third", PrefValue::Float(1.0f / 3.0f)},
        {"float ten million", PrefValue::Float(1e7f)},
        {"float zero", PrefValue::Float(0.0f)},
        {"int largest", PrefValue::Int(std::numeric_limits<int>::max())},
        {"int minus one", PrefValue::Int(-1)},
        {"int smallest", PrefValue::Int(std::numeric_limits<int>::min())},
        {"int zero", PrefValue::Int(0)},
        {"\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87", PrefValue::Int(42)},
    };
    {
        const auto store = SqlitePreferenceStore::Open(path_.string());
        ASSERT_FALSE(store->in_memory());
        EXPECT_EQ(store->path(), path_.string());
        for (const auto& [key, value] : written) {
            if (value.kind == PrefValue::Kind::kInt) {
                store->SetInt(key, value.int_value);
            } else {
                store->SetFloat(key, value.float_value);
            }
        }
    }
    // Declared outside the lambda so the store outlives the capture. The writing store went out of
    // scope above, so these values come from the file.
    std::unique_ptr<SqlitePreferenceStore> reopened;
    EXPECT_EQ(StderrOf([&] { reopened = SqlitePreferenceStore::Open(path_.string()); }), "");
    const auto entries = reopened->Entries();
    ASSERT_EQ(entries.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(written[i].first);
        EXPECT_EQ(entries[i].first, written[i].first);
        ExpectSameValue(entries[i].second, written[i].second);
        ASSERT_TRUE(reopened->HasKey(written[i].first));
        ExpectSameValue(*reopened->Find(written[i].first), written[i].second);
    }
    EXPECT_EQ(reopened->GetInt("Money"), 1234567);
    // 0.1f is not exactly one tenth, but widening a float to SQLite's 8-byte real loses nothing,
    // so the same bits must come back.
    EXPECT_EQ(Bits(reopened->GetFloat("float one tenth")), Bits(0.1f));
    EXPECT_TRUE(BrokenFiles(path_).empty());
}

TEST_F(SqlitePreferenceStoreTest, OverwriteKeepsTheLastValueAndKind) {
    {
        const auto store = SqlitePreferenceStore::Open(path_.string());
        store->SetInt("Money", 10);
        store->SetInt("Money", 25);
        store->SetFloat("Speed", 1.5f);
        store->SetInt("Speed", 4);  // a key may change kind
        store->SetFloat("Volume", 0.5f);
        store->SetFloat("Volume", 0.25f);
        EXPECT_EQ(store->GetInt("Money"), 25);
        store->Save();
    }
    // Six writes to three keys leave three rows: an overwrite replaces the row, even when the kind
    // changes as it does for "Speed".
    EXPECT_EQ(QueryFirst(path_, "SELECT count(*) FROM prefs"), "3");
    // WAL mode is recorded in the database file, so a plain connection reports it after the store
    // has closed.
    EXPECT_EQ(QueryFirst(path_, "PRAGMA journal_mode"), "wal");
    const auto store = SqlitePreferenceStore::Open(path_.string());
    ExpectSameValue(*store->Find("Money"), PrefValue::Int(25));
    ExpectSameValue(*store->Find("Speed"), PrefValue::Int(4));
    ExpectSameValue(*store->Find("Volume"), PrefValue::Float(0.25f));
}

TEST_F(SqlitePreferenceStoreTest, AbsentKeysAndWrongKindsGiveTheFallback) {
    const auto store = SqlitePreferenceStore::Open(path_.string());
    store->SetFloat("Speed", 2.5f);
    store->SetInt("Money", 7);
    EXPECT_FALSE(store->HasKey("Nothing"));
    EXPECT_FALSE(store->Find("Nothing").has_value());
    EXPECT_FALSE(store->HasKey("money"));  // keys are case-sensitive
    EXPECT_EQ(store->GetInt("Nothing", 9), 9);
    EXPECT_EQ(store->GetFloat("Nothing", 1.25f), 1.25f);
    // Starts at a value other than the fallback, so the check shows that -1 came from the call. No
    // conversion takes place: "Speed" holds the float 2.5, and GetInt answers with the fallback
    // and one line on stderr.
    int as_int = 0;
    EXPECT_EQ(LineCount(StderrOf([&] { as_int = store->GetInt("Speed", -1); })), 1);
    EXPECT_EQ(as_int, -1);
    float as_float = 0.0f;
    EXPECT_EQ(LineCount(StderrOf([&] { as_float = store->GetFloat("Money", -2.0f); })), 1);
    EXPECT_EQ(as_float, -2.0f);
}

TEST_F(SqlitePreferenceStoreTest, NaNIsRefusedAndTheOldValueKept) {
    const auto store = SqlitePreferenceStore::Open(path_.string());
    store->SetFloat("Speed", 2.5f);
    // SQLite has no NaN and turns a bound one into NULL, which could not be read back as this
    // float.
    EXPECT_EQ(LineCount(StderrOf([&] { store->SetFloat("Speed", std::nanf("")); })), 1);
    EXPECT_EQ(store->GetFloat("Speed"), 2.5f);
    // Asks the file as well as the store, since the refused value must have reached neither.
    EXPECT_EQ(QueryFirst(path_, "SELECT value FROM prefs WHERE key = 'Speed'"), "2.5");
}

TEST_F(SqlitePreferenceStoreTest, DamagedFilesAreMovedAsideAndReplacedByAnEmptyStore) {
    struct Case {
        const char* name;
        // Called with a path where nothing exists yet; it creates the file and whatever is wrong
        // with it.
        std::function<void(const fs::path&)> damage;
    };
    const Case cases[] = {
        {"random bytes", [](const fs::path& file) { WriteBytes(file, RandomBytes(4096, 1)); }},
        {"random bytes with journal files",
         [](const fs::path& file) {
             WriteBytes(file, RandomBytes(8192, 2));
             WriteBytes(file.string() + "-wal", RandomBytes(1000, 3));
             WriteBytes(file.string() + "-shm", RandomBytes(32768, 4));
         }},
        {"table without the kind column",
         [](const fs::path& file) {
             // A sound database whose prefs table has the wrong shape is treated like random
             // bytes: moved aside whole, not altered in place.
             Exec(file, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value)");
         }},
        {"columns of the wrong type",
         [](const fs::path& file) {
             Exec(file, "CREATE TABLE prefs(key INTEGER PRIMARY KEY, kind TEXT NOT NULL, value)");
         }},
        {"prefs is a view",
         [](const fs::path& file) {
             Exec(file, "CREATE TABLE t(a, b, c); CREATE VIEW prefs AS SELECT a, b, c FROM t");
         }},
        {"truncated store",
         [](const fs::path& file) {
             {
                 // The inner scope closes the store before the file is cut. Closing the last
                 // connection folds the journal into the file, so the cut goes through stored
                 // rows.
                 const auto store = SqlitePreferenceStore::Open(file.string());
                 for (int i = 0; i < 3000; ++i) {
                     store->SetInt("key number " + std::to_string(i) + std::string(80, 'x'), i);
                 }
             }
             fs::resize_file(file, fs::file_size(file) / 2);
         }},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = CaseFile(index++);
        c.damage(file);
        // Has to be read before the store opens, because opening moves the file away and puts a
        // new one in its place.
        const std::string original = ReadBytes(file);
        const std::string original_wal = ReadBytes(file.string() + "-wal");
        const bool had_wal = fs::exists(file.string() + "-wal");

        std::unique_ptr<SqlitePreferenceStore> store;
        const std::string errors =
            StderrOf([&] { store = SqlitePreferenceStore::Open(file.string()); });

        // The journal files, when there are any, move along under the same new name.
        const auto broken = BrokenFiles(file);
        // An ASSERT, since front() on an empty vector below would be undefined.
        ASSERT_FALSE(broken.empty()) << errors;
        const fs::path& moved = broken.front();
        // The name ends in eight digits, a dash and six digits. No counter may follow, because in
        // a folder of its own the first name tried is free.
        EXPECT_TRUE(std::regex_match(moved.filename().string(),
                                     std::regex(R"(prefs\.sqlite3\.broken-\d{8}-\d{6})")))
            << moved;
        for (const fs::path& companion : broken) {
            EXPECT_TRUE(companion == moved || companion == moved.string() + "-wal" ||
                        companion == moved.string() + "-shm")
                << companion;
        }
        EXPECT_EQ(ReadBytes(moved), original);
        // A missing journal was read as an empty string above, so had_wal decides whether there
        // are bytes to compare.
        if (had_wal) {
            EXPECT_EQ(ReadBytes(moved.string() + "-wal"), original_wal);
        }
        // One line has to carry both names, the file that was asked for and where its old contents
        // went.
        EXPECT_EQ(LineCount(errors), 1) << errors;
        EXPECT_NE(errors.find(file.string()), std::string::npos) << errors;
        EXPECT_NE(errors.find(moved.string()), std::string::npos) << errors;

        ASSERT_NE(store, nullptr);
        EXPECT_FALSE(store->in_memory());
        EXPECT_TRUE(store->Entries().empty());
        store->SetInt("Money", 11);
        // Closes the first store before the next opens. A plain assignment would open the new one
        // while the old one still held the file.
        store.reset();
        EXPECT_EQ(StderrOf([&] { store = SqlitePreferenceStore::Open(file.string()); }), "");
        EXPECT_EQ(store->GetInt("Money"), 11);
        // The replacement is a proper store: opening it again moves nothing more aside.
        EXPECT_EQ(BrokenFiles(file).size(), broken.size());
    }
}

TEST_F(SqlitePreferenceStoreTest, UsableFilesAreKept) {
    struct Case {
        const char* name;
        const char* sql;  // run on the file before the store opens it; null for an empty file
        // The value after one increment through the store. An absent key reads as 0 and gives 1;
        // the hand-made table already holds 3 and gives 4.
        int money_after_one_more;
    };
    const Case cases[] = {
        {"empty file", nullptr, 1},
        {"database with another table", "CREATE TABLE notes(text); INSERT INTO notes VALUES('hi')",
         1},
        {"hand-made table with the same columns",
         "CREATE TABLE Prefs(Key text PRIMARY KEY, Kind text NOT NULL, Value NOT NULL);"
         "INSERT INTO Prefs VALUES('Money', 'int', 3)",
         4},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = CaseFile(index++);
        if (c.sql == nullptr) {
            // SQLite takes a file of zero bytes for an empty database, so this is a new store and
            // not a damaged one.
            WriteBytes(file, "");
        } else {
            Exec(file, c.sql);
        }
        const std::string tables_before =
            QueryFirst(file, "SELECT group_concat(name) FROM sqlite_schema");
        std::unique_ptr<SqlitePreferenceStore> store;
        EXPECT_EQ(StderrOf([&] { store = SqlitePreferenceStore::Open(file.string()); }), "");
        EXPECT_FALSE(store->in_memory());
        EXPECT_TRUE(BrokenFiles(file).empty());
        store->SetInt("Money", store->GetInt("Money") + 1);
        store.reset();
        if (c.sql != nullptr) {
            // The database with notes goes from "notes" to "notes,prefs,sqlite_autoindex_prefs_1",
            // the last being the index SQLite makes for the primary key. The hand-made table is
            // spelt "Prefs", which SQLite treats as the same name, so nothing may be added there.
            EXPECT_EQ(QueryFirst(file, "SELECT group_concat(name) FROM sqlite_schema"),
                      tables_before.find("Prefs") == std::string::npos
                          ? tables_before + ",prefs,sqlite_autoindex_prefs_1"
                          : tables_before);
        }
        EXPECT_EQ(SqlitePreferenceStore::Open(file.string())->GetInt("Money"),
                  c.money_after_one_more);
    }
}

TEST_F(SqlitePreferenceStoreTest, AnEarlierBrokenFileIsNeverOverwritten) {
    // Two seeds give two different contents, so the end of the test can tell whether both
    // survived.
    const std::string first = RandomBytes(3000, 10);
    const std::string second = RandomBytes(3000, 11);
    WriteBytes(path_, first);
    StderrOf([&] { SqlitePreferenceStore::Open(path_.string()); });
    // Overwrites the fresh store that the first opening left at this path. That store was a
    // temporary and closed at the end of its statement.
    WriteBytes(path_, second);
    StderrOf([&] { SqlitePreferenceStore::Open(path_.string()); });

    // Both moves usually land in the same second, so the second name gets a counter.
    const auto broken = BrokenFiles(path_);
    ASSERT_EQ(broken.size(), 2u);
    // Sorted on both sides, because the test does not care which name got which contents.
    std::vector<std::string> contents = {ReadBytes(broken[0]), ReadBytes(broken[1])};
    std::sort(contents.begin(), contents.end());
    std::vector<std::string> expected = {first, second};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(contents, expected);
}

TEST_F(SqlitePreferenceStoreTest, RowsOfTheWrongTypeAreAbsentWithOneLineEach) {
    // Opened and closed at once, just to have the store create its own table for the rows below.
    SqlitePreferenceStore::Open(path_.string());
    Exec(path_,
         "INSERT INTO prefs VALUES"
         "('int holding a real', 'int', 1.5),"
         "('int holding text', 'int', '12'),"
         "('int too large', 'int', 5000000000),"
         "('float holding text', 'float', 'abc'),"
         "('float holding a blob', 'float', x'00'),"
         "('float too large', 'float', 1e300),"
         "('Money', 'int', 7),"
         "('Speed', 'float', 2.5),"
         "('float holding an integer', 'float', 3)");
    std::unique_ptr<SqlitePreferenceStore> store;
    const std::string errors =
        StderrOf([&] { store = SqlitePreferenceStore::Open(path_.string()); });
    // Six of the nine rows are refused. Text '12' does not count as an int though it would parse,
    // 5000000000 is above the int limit of 2147483647, and 1e300 is beyond the largest float,
    // about 3.4e38.
    EXPECT_EQ(LineCount(errors), 6) << errors;
    for (const char* key : {"int holding a real", "int holding text", "int too large",
                            "float holding text", "float holding a blob", "float too large"}) {
        EXPECT_FALSE(store->HasKey(key)) << key;
        EXPECT_NE(errors.find(key), std::string::npos) << key;
    }
    ExpectSameValue(*store->Find("Money"), PrefValue::Int(7));
    ExpectSameValue(*store->Find("Speed"), PrefValue::Float(2.5f));
    // The one mismatch that is accepted: an integer in a float row reads as 3.0.
    ExpectSameValue(*store->Find("float holding an integer"), PrefValue::Float(3.0f));
    EXPECT_TRUE(BrokenFiles(path_).empty());

    // The odd rows stay in the file for whoever seeded them, until the game writes the key.
    store->SetInt("int holding a real", 2);
    // Still nine rows: the write replaced the odd row under its key, and reading had removed none
    // of the others.
    EXPECT_EQ(QueryFirst(path_, "SELECT count(*) FROM prefs"), "9");
    EXPECT_EQ(QueryFirst(path_, "SELECT value FROM prefs WHERE key = 'int holding a real'"), "2");
}

TEST_F(SqlitePreferenceStoreTest, FolderThatCannotHoldTheFileFallsBackToMemory) {
    const fs::path file = dir_ / "missing" / "deeper" / kFileName;
    std::unique_ptr<SqlitePreferenceStore> store;
    const std::string errors =
        StderrOf([&] { store = SqlitePreferenceStore::Open(file.string()); });
    EXPECT_EQ(LineCount(errors), 1) << errors;
    EXPECT_NE(errors.find(file.string()), std::string::npos) << errors;
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->in_memory());
    // The path stays the one asked for, although the values now live in memory.
    EXPECT_EQ(store->path(), file.string());
    store->SetInt("Money", 3);
    store->SetFloat("Speed", 1.5f);
    store->Save();
    EXPECT_EQ(store->GetInt("Money"), 3);
    EXPECT_EQ(store->GetFloat("Speed"), 1.5f);
    // The fallback must not create the missing folders on the way.
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(SqlitePreferenceStoreTest, TheSqliteShellReadsAndSeedsTheStore) {
    if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 shell";
    // Runs SQL through the command line tool and returns its standard output. The SQL stands in
    // double quotes and the path in single quotes, so the SQL must not contain double quotes,
    // dollar signs or backticks.
    const auto shell = [this](const std::string& sql) {
        const std::string command = "sqlite3 '" + path_.string() + "' \"" + sql + "\"";
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return output;
        char buffer[256];
        // A line longer than the buffer arrives in pieces, which joining them puts right.
        while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
            output += buffer;
        // Waits for the tool to finish, so a row it inserts is in the file before the next store
        // opens.
        pclose(pipe);
        return output;
    };
    {
        const auto store = SqlitePreferenceStore::Open(path_.string());
        store->SetInt("Money", 250);
        store->SetFloat("Speed", 2.5f);
        // No Save: every write is already committed where another program can see it.
        EXPECT_EQ(shell("SELECT key, kind, value, typeof(value) FROM prefs ORDER BY key"),
                  "Money|int|250|integer\nSpeed|float|2.5|real\n");
    }
    shell("INSERT INTO prefs VALUES('Seeded', 'int', 42)");
    const auto store = SqlitePreferenceStore::Open(path_.string());
    ExpectSameValue(*store->Find("Seeded"), PrefValue::Int(42));
    EXPECT_EQ(store->GetInt("Money"), 250);
}

TEST_F(SqlitePreferenceStoreTest, NonFiniteFloatsReadAsAbsentAndAreNeverWritten) {
    SqlitePreferenceStore::Open(path_.string());
    // Seeded by hand: an infinite balance made every price affordable for good.
    Exec(path_,
         "INSERT INTO prefs VALUES('Money', 'float', 9e999), ('Debt', 'float', -9e999),"
         "('Speed', 'float', 2.5)");
    std::unique_ptr<SqlitePreferenceStore> store;
    const std::string errors =
        StderrOf([&] { store = SqlitePreferenceStore::Open(path_.string()); });
    // Both infinite rows are reported, one line each; 9e999 is beyond the range of a double and
    // SQLite reads it as infinity.
    EXPECT_EQ(LineCount(errors), 2) << errors;
    EXPECT_NE(errors.find("\"Money\""), std::string::npos) << errors;
    EXPECT_NE(errors.find("not a finite number"), std::string::npos) << errors;
    EXPECT_FALSE(store->HasKey("Money"));
    EXPECT_FALSE(store->HasKey("Debt"));
    EXPECT_EQ(store->GetFloat("Money", 0.0f), 0.0f);

    for (const float bad : {std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), std::nanf("")}) {
        EXPECT_EQ(LineCount(StderrOf([&] { store->SetFloat("Speed", bad); })), 1);
        EXPECT_EQ(store->GetFloat("Speed"), 2.5f);
    }
    EXPECT_EQ(QueryFirst(path_, "SELECT value FROM prefs WHERE key = 'Speed'"), "2.5");
    // A refused value is not an unsaved one: it must not be left waiting for a later write.
    EXPECT_EQ(store->UnsavedReason(), "");
}

// Another program holds the write lock: no write waits for it, none is lost, and the next
// write or save after the lock goes lands them all.
TEST_F(SqlitePreferenceStoreTest, AWriteToABusyFileStaysPendingWithoutWaiting) {
    const auto store = SqlitePreferenceStore::Open(path_.string());
    // Committed before the lock is taken, so the file has a known old value, 1, to show while the
    // store is shut out.
    store->SetInt("Money", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // Takes the write lock and keeps it until the COMMIT below. In WAL mode readers are not
    // blocked, which is why QueryFirst can still look into the file meanwhile.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    std::chrono::nanoseconds longest{0};
    std::string errors = StderrOf([&] {
        // Keeps the longest single call, since one slow write would vanish in an average.
        const auto timed = [&longest](auto&& call) {
            const auto start = std::chrono::steady_clock::now();
            call();
            longest = std::max(longest, std::chrono::steady_clock::now() - start);
        };
        for (int i = 2; i <= 20; ++i) {
            timed([&] { store->SetInt("Money", i); });
            timed([&] { store->SetFloat("Speed", static_cast<float>(i)); });
            if (i == 10) timed([&] { store->Save(); });
        }
    });
    // A store that waited for the lock, even briefly, would go over this limit in one of the 39
    // timed calls.
    EXPECT_LT(longest, std::chrono::milliseconds(5)) << longest.count() << " ns";
    EXPECT_EQ(LineCount(errors), 1) << errors;  // once when the trouble starts
    // Pending changes are counted by key: 38 writes went to two keys, and the latest value of each
    // is what waits.
    EXPECT_EQ(store->pending_count(), 2u);
    EXPECT_EQ(store->GetInt("Money"), 20);
    EXPECT_NE(store->UnsavedReason().find("2 preference changes have not reached"),
              std::string::npos)
        << store->UnsavedReason();
    // The file still shows the value from before the lock, while the store itself already answers
    // 20.
    EXPECT_EQ(QueryFirst(path_, "SELECT value FROM prefs WHERE key = 'Money'"), "1");

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // A write to an unrelated key is enough to bring the two waiting ones along.
    errors = StderrOf([&] { store->SetInt("Vibration", 0); });
    EXPECT_EQ(LineCount(errors), 1) << errors;  // and once when it ends
    EXPECT_EQ(store->pending_count(), 0u);
    EXPECT_EQ(store->UnsavedReason(), "");
    EXPECT_EQ(QueryFirst(path_, "SELECT value FROM prefs WHERE key = 'Money'"), "20");
    EXPECT_EQ(QueryFirst(path_, "SELECT value FROM prefs WHERE key = 'Speed'"), "20.0");
    EXPECT_EQ(QueryFirst(path_, "SELECT value FROM prefs WHERE key = 'Vibration'"), "0");
}

// A tool reading the file while the game saves keeps the journal from starting over, but every
// write is in the file all the same: the save is done.
TEST_F(SqlitePreferenceStoreTest, AReaderDuringTheSaveDoesNotMakeItFail) {
    const auto store = SqlitePreferenceStore::Open(path_.string());
    // Written before the reader starts, so it belongs to what the reader sees and SQLite may copy
    // it into the file while the reader is still there.
    store->SetFloat("Money", 70.0f);
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &reader), SQLITE_OK);
    // The SELECT makes the transaction take its read snapshot, which BEGIN alone does not do. It
    // is held until the COMMIT, past the Save.
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM prefs", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(StderrOf([&] { store->Save(); }), "");
    EXPECT_EQ(store->UnsavedReason(), "");
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    // With immutable=1 SQLite ignores the journal, so the value must be in the main file. The path
    // goes into the URI as it is, so the temporary folder's name must not contain "?", "#" or "%".
    EXPECT_EQ(QueryFirst("file:" + path_.string() + "?immutable=1",
                         "SELECT value FROM prefs WHERE key = 'Money'"),
              "70.0");
}

TEST_F(SqlitePreferenceStoreTest, AGroupOfWritesLandsWholeOrNotAtAll) {
    const auto store = SqlitePreferenceStore::Open(path_.string());
    store->SetFloat("Money", 500.0f);
    {
        // The group lasts as long as this object, so it needs a name; an unnamed temporary would
        // close at the end of the line.
        const PreferenceStore::Group purchase(*store);
        store->SetInt("speed_lvl", 2);
        {
            const PreferenceStore::Group inner(*store);
            store->SetFloat("Money", 400.0f);
        }
        // Nothing of the group is in the file before the outermost group closes.
        EXPECT_EQ(QueryFirst(path_, "SELECT count(*) FROM prefs WHERE key = 'speed_lvl'"), "0");
        EXPECT_EQ(QueryFirst(path_, "SELECT value FROM prefs WHERE key = 'Money'"), "500.0");
        // The store answers with the new value at once, although the file still says 500.0.
        EXPECT_EQ(store->GetFloat("Money"), 400.0f);
    }
    EXPECT_EQ(QueryFirst(path_, "SELECT value FROM prefs WHERE key = 'speed_lvl'"), "2");
    EXPECT_EQ(QueryFirst(path_, "SELECT value FROM prefs WHERE key = 'Money'"), "400.0");

    // A group that closes while the file is busy stays pending as a whole.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The lambda also sets the group's lifetime: it closes before the capture ends, so the message
    // about the busy file is swallowed here.
    StderrOf([&] {
        const PreferenceStore::Group purchase(*store);
        store->SetInt("OpenSpot1", 1);
        store->SetFloat("Money", 100.0f);
    });
    EXPECT_EQ(store->pending_count(), 2u);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // Letting go of the lock writes nothing by itself; the pending pair waits for the next write
    // or save.
    EXPECT_EQ(QueryFirst(path_, "SELECT count(*) FROM prefs WHERE key = 'OpenSpot1'"), "0");
    StderrOf([&] { store->Save(); });
    EXPECT_EQ(QueryFirst(path_, "SELECT value FROM prefs WHERE key = 'OpenSpot1'"), "1");
    EXPECT_EQ(QueryFirst(path_, "SELECT value FROM prefs WHERE key = 'Money'"), "100.0");
}

// A long session without a pause must not grow the journal until a nearly full disk refuses it.
TEST_F(SqlitePreferenceStoreTest, TheJournalStaysSmallAndASaveFoldsIt) {
    const auto store = SqlitePreferenceStore::Open(path_.string());
    const fs::path wal = path_.string() + "-wal";
    std::uintmax_t largest = 0;
    // Ten thousand separate commits. At one page of 4,096 bytes or more for each, a journal that
    // was never folded would pass 40 MB, against the limit of 614,400 bytes below.
    for (int i = 0; i < 5000; ++i) {
        store->SetFloat("Money", static_cast<float>(i));
        store->SetInt("k" + std::to_string(i % 40), i);
        // Sampled during the burst, because the size at the end would not show how far the journal
        // grew in between.
        if (i % 50 == 0) largest = std::max(largest, fs::file_size(wal));
    }
    EXPECT_LT(largest, 600u * 1024u) << largest;
    store->Save();
    EXPECT_EQ(store->UnsavedReason(), "");
    // Folded: the file alone holds everything, as a reader without the journal sees it.
    EXPECT_EQ(QueryFirst("file:" + path_.string() + "?immutable=1",
                         "SELECT value FROM prefs WHERE key = 'Money'"),
              "4999.0");
}

TEST_F(SqlitePreferenceStoreTest, AStoreThatCannotBeWrittenIsStillRead) {
    {
        const auto store = SqlitePreferenceStore::Open(path_.string());
        store->SetFloat("Money", 1670.0f);
        store->SetInt("speed_lvl", 6);
    }
    // Root writes through permissions, so a read-only mount stands in for them.
    SmallDisk disk("prefs-read-only", 4);
    fs::path file = path_;
    // With the small disk mounted, a copy of the store goes there and the mount turns read-only.
    // Without it, the folder loses write permission too, so that SQLite cannot create journal
    // files beside the store.
    if (disk.mounted()) {
        file = disk.folder() / kFileName;
        fs::copy_file(path_, file);
        ASSERT_TRUE(disk.SetReadOnly(true));
    } else {
        fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
        fs::permissions(path_, fs::perms::owner_read);
    }
    std::unique_ptr<SqlitePreferenceStore> store;
    const std::string errors =
        StderrOf([&] { store = SqlitePreferenceStore::Open(file.string()); });
    EXPECT_EQ(LineCount(errors), 1) << errors;
    EXPECT_NE(errors.find("cannot be written"), std::string::npos) << errors;
    EXPECT_FALSE(store->in_memory());
    EXPECT_EQ(store->GetFloat("Money"), 1670.0f);
    EXPECT_EQ(store->GetInt("speed_lvl"), 6);
    store->SetFloat("Money", 1700.0f);
    store->Save();
    // The new value holds for this run in memory; UnsavedReason tells that it did not reach the
    // file.
    EXPECT_EQ(store->GetFloat("Money"), 1700.0f);
    EXPECT_NE(store->UnsavedReason().find("cannot be written"), std::string::npos);
    // Closed while the file is still read-only. If it lived on past the next lines, it could write
    // 1700 after all and upset the last check.
    store.reset();
    if (disk.mounted()) disk.SetReadOnly(false);
    // Needed in either branch: the folder must be writable again for TearDown to remove it.
    fs::permissions(dir_, fs::perms::owner_all);
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(SqlitePreferenceStore::Open(file.string())->GetFloat("Money"), 1670.0f);
}

// A 12,288-byte store cut to 9,816 bytes still gave all nine rows to the sqlite3 shell, but its
// check found a damaged index page, and the whole file went aside for a first run.
TEST_F(SqlitePreferenceStoreTest, ADamagedStoreKeepsEveryRowItStillGivesInAFreshStore) {
    // In byte order of the keys, because the whole list is compared with Entries() at once.
    const std::vector<std::pair<std::string, PrefValue>> progress = {
        {"ConsentAccept", PrefValue::Int(1)}, {"Money", PrefValue::Float(750.0f)},
        {"Obuch", PrefValue::Int(1)},         {"OpenSpot2", PrefValue::Int(1)},
        {"OpenSpot3", PrefValue::Int(1)},     {"Povorot1", PrefValue::Int(1)},
        {"capacity_lvl", PrefValue::Int(6)},  {"speed_lvl", PrefValue::Int(6)},
        {"wagon_lvl", PrefValue::Int(5)},
    };
    {
        const auto store = SqlitePreferenceStore::Open(path_.string());
        for (const auto& [key, value] : progress) {
            if (value.kind == PrefValue::Kind::kInt)
                store->SetInt(key, value.int_value);
            else
                store->SetFloat(key, value.float_value);
        }
    }
    // Three pages of 4,096 bytes. The cut at 9,816 leaves two whole pages and 1,624 bytes of the
    // third, so a change in the table's layout would make it hit something else; the ASSERT
    // catches that first.
    ASSERT_EQ(fs::file_size(path_), 12288u);
    fs::resize_file(path_, 9816);
    // Proves the cut did damage before asking how the store copes with it.
    ASSERT_NE(QueryFirst(path_, "PRAGMA quick_check"), "ok");

    std::unique_ptr<SqlitePreferenceStore> store;
    const std::string errors =
        StderrOf([&] { store = SqlitePreferenceStore::Open(path_.string()); });
    EXPECT_EQ(LineCount(errors), 1) << errors;
    EXPECT_NE(errors.find("kept the 9 keys"), std::string::npos) << errors;
    // The damaged file, with its journal files when it had any, under one new name.
    ASSERT_FALSE(BrokenFiles(path_).empty()) << errors;
    EXPECT_NE(errors.find(BrokenFiles(path_).front().string()), std::string::npos) << errors;
    EXPECT_EQ(store->Entries(), progress);
    EXPECT_EQ(store->UnsavedReason(), "");
    // Closed so that the check below reads the finished file, not one in use.
    store.reset();
    // In the fresh file, which passes its check.
    EXPECT_EQ(QueryFirst(path_, "PRAGMA quick_check"), "ok");
    EXPECT_EQ(StderrOf([&] { store = SqlitePreferenceStore::Open(path_.string()); }), "");
    EXPECT_EQ(store->Entries(), progress);
}

// The rows behind a damaged page of the table itself are lost; those before and after it stay.
TEST_F(SqlitePreferenceStoreTest, RowsBeyondADamagedTablePageAreStillFound) {
    {
        const auto store = SqlitePreferenceStore::Open(path_.string());
        // One group turns the 2,000 writes into a single commit, which keeps the setup quick.
        const PreferenceStore::Group all(*store);
        for (int i = 0; i < 2000; ++i)
            store->SetInt("key " + std::to_string(i) + std::string(60, 'x'), i);
    }
    // A leaf page in the middle of the table, found from its first row.
    const std::string page =
        QueryFirst(path_,
                   "SELECT pageno FROM dbstat WHERE name = 'prefs' AND pagetype = 'leaf' "
                   "ORDER BY pageno LIMIT 1 OFFSET 10");
    // Without dbstat the query does not compile, and QueryFirst answers "(no row)".
    if (page == "(no row)") GTEST_SKIP() << "this SQLite has no dbstat table";
    std::string bytes = ReadBytes(path_);
    // SQLite numbers pages from 1, so page 12 starts at 11 * 4096 = 45,056. This counts on pages
    // of 4,096 bytes.
    const std::size_t at = (std::stoul(page) - 1) * 4096;
    ASSERT_LT(at + 4096, bytes.size());
    // Wipes the whole page, its header included, so nothing on it can be read as a row.
    std::fill(bytes.begin() + at, bytes.begin() + at + 4096, '\xee');
    WriteBytes(path_, bytes);

    std::unique_ptr<SqlitePreferenceStore> store;
    const std::string errors =
        StderrOf([&] { store = SqlitePreferenceStore::Open(path_.string()); });
    EXPECT_EQ(LineCount(errors), 1) << errors;
    const std::size_t kept = store->Entries().size();
    // One ruined page has to cost something, but fewer than 200 of the 2,000 rows; stopping at the
    // bad page would lose far more.
    EXPECT_GT(kept, 1800u) << errors;
    EXPECT_LT(kept, 2000u) << errors;
    // The first and the last key written lie on either side of the bad page, so both present means
    // reading went on beyond it.
    EXPECT_TRUE(store->HasKey("key 0" + std::string(60, 'x')));
    EXPECT_TRUE(store->HasKey("key 1999" + std::string(60, 'x')));
    EXPECT_NE(errors.find("kept the " + std::to_string(kept) + " keys"), std::string::npos)
        << errors;
}

// After a run on a read-only store, its -wal and -shm stayed read-only (SQLite gives them the
// file's mode), and the file, writable again, refused every write from then on. Root writes
// through modes, so the store is opened in a child process as an ordinary user.
TEST_F(SqlitePreferenceStoreTest, ReadOnlyJournalFilesBesideAWritableFileAreRepaired) {
    const std::optional<OrdinaryUser> user = FindOrdinaryUser();
    if (!user) GTEST_SKIP() << "runs as root and finds no ordinary user to open the store as";
    GiveTo(dir_, *user);
    // A child as the user commits rows into the journal and dies before any checkpoint, so the
    // journal holds rows the file does not.
    const auto as_user = [&user](const std::function<int()>& body) {
        const pid_t child = fork();
        if (child == 0) _exit(BecomeUser(*user) ? body() : 90);
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(as_user([this] {
                  const auto store = SqlitePreferenceStore::Open(path_.string());
                  store->SetFloat("Money", 1940.0f);
                  // Folds 1940 into the file, so the two writes after it are left in the journal
                  // alone.
                  store->Save();
                  store->SetFloat("Money", 440820.0f);
                  store->SetInt("speed_lvl", 10);
                  // Leaves with the store still open, so its destructor cannot fold the journal.
                  // The code is 0 if the journal holds something and 91 if not; the return after
                  // it is never reached and just gives the lambda its type.
                  _exit(fs::file_size(path_.string() + "-wal") > 0 ? 0 : 91);
                  return 92;
              }),
              0);
    const fs::perms read_only =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    for (const char* suffix : {"-wal", "-shm"})
        fs::permissions(path_.string() + suffix, read_only);

    // Parent and child share no memory after the fork, so the child's messages come back through a
    // file.
    const fs::path log = dir_ / "errors.txt";
    const int outcome = as_user([this, &log] {
        std::string errors;
        std::unique_ptr<SqlitePreferenceStore> store;
        errors = StderrOf([&] { store = SqlitePreferenceStore::Open(path_.string()); });
        // The newer values exist in the journal alone, so reading them shows that it was used and
        // not thrown away. On this path the log is not written and the parent sees an empty text.
        if (store->GetFloat("Money") != 440820.0f || store->GetInt("speed_lvl") != 10) return 1;
        store->SetInt("wagon_lvl", 3);
        store->Save();
        // Messages and unsaved reason go into one text; the single line expected below means the
        // repair was reported and nothing stayed unsaved.
        WriteBytes(log, errors + store->UnsavedReason());
        return store->UnsavedReason().empty() ? 0 : 2;
    });
    const std::string errors = ReadBytes(log);
    EXPECT_EQ(outcome, 0) << errors;
    EXPECT_EQ(LineCount(errors), 1) << errors;
    EXPECT_NE(errors.find("made them writable again"), std::string::npos) << errors;
    EXPECT_EQ(QueryFirst(path_, "SELECT value FROM prefs WHERE key = 'wagon_lvl'"), "3");
    EXPECT_EQ(QueryFirst(path_, "SELECT value FROM prefs WHERE key = 'Money'"), "440820.0");
}

// A child writes a burst of keys forever and is killed mid-write; the file must open as it
// was after some prefix of those writes, never damaged and never with a lost earlier write.
// Each round starts from a store with progress in it, as a player's later runs do.
TEST_F(SqlitePreferenceStoreTest, KillMidBurstLeavesTheLastCommittedWrites) {
    constexpr int kKeys = 50;
    constexpr int kRounds = 3;
    {
        // Closed again before the first fork, since an SQLite connection must not be carried into
        // a child process.
        const auto store = SqlitePreferenceStore::Open(path_.string());
        store->SetFloat("Money", 440820.0f);
        store->SetInt("speed_lvl", 10);
    }
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Rounds start at 0, 1,000,000 and 2,000,000. Halves are exact in a float below 8,388,608,
        // so there is room to spare. Each start is a multiple of kKeys, so a round begins at k0.
        const int first = round * 1'000'000;  // stays exact as a float plus one half
        // The child sends one byte through this pipe once its first writes are done.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            const auto store = SqlitePreferenceStore::Open(path_.string());
            if (store->in_memory()) _exit(2);
            for (int counter = first;; ++counter) {
                const int index = counter % kKeys;
                const std::string key = "k" + std::to_string(index);
                if (index % 2 == 0) {
                    store->SetInt(key, counter);
                } else {
                    store->SetFloat(key, static_cast<float>(counter) + 0.5f);
                }
                // By now 101 writes have returned, so each of the 50 keys has had at least two
                // from this round and none still shows a value of an earlier one.
                if (counter == first + 2 * kKeys) {
                    const char byte = 1;
                    if (write(ready[1], &byte, 1) != 1) _exit(3);
                }
            }
        }
        // The parent gives up its copy of the writing end, so if the child dies early, poll
        // reports the hang-up at once and does not sit out the 1.5 seconds.
        close(ready[1]);
        pollfd wait_for{ready[0], POLLIN, 0};
        const bool child_ready = poll(&wait_for, 1, 1500) == 1 && (wait_for.revents & POLLIN);
        close(ready[0]);
        // Lets the burst run on a little, so the kill falls among writes and not right after the
        // signal byte.
        if (child_ready) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Killed and reaped whether it was ready or not; an ASSERT before this would leave the
        // endless child running.
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(child_ready) << "the child never got its first writes done";
        // Rules out a child that ended by itself with code 2 or 3.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        // The first connection after the kill, so SQLite recovers the journal here, before the
        // store opens.
        EXPECT_EQ(QueryFirst(path_, "PRAGMA integrity_check"), "ok");
        std::unique_ptr<SqlitePreferenceStore> store;
        EXPECT_EQ(StderrOf([&] { store = SqlitePreferenceStore::Open(path_.string()); }), "");
        EXPECT_FALSE(store->in_memory());
        EXPECT_TRUE(BrokenFiles(path_).empty());
        const auto entries = store->Entries();
        // The 50 keys of the burst plus "Money" and "speed_lvl", which the child never touches.
        ASSERT_EQ(entries.size(), static_cast<std::size_t>(kKeys) + 2);
        EXPECT_EQ(store->GetFloat("Money"), 440820.0f);
        EXPECT_EQ(store->GetInt("speed_lvl"), 10);

        std::vector<long> counters(kKeys, -1);
        for (const auto& [key, value] : entries) {
            if (key == "Money" || key == "speed_lvl") continue;
            const int index = std::stoi(key.substr(1));
            ASSERT_EQ(value.kind, index % 2 == 0 ? PrefValue::Kind::kInt : PrefValue::Kind::kFloat)
                << key;
            // Turns each value back into the counter it was written from, taking the half off the
            // floats: 1000017.5 gives 1000017.
            counters[index] = value.kind == PrefValue::Kind::kInt
                                  ? value.int_value
                                  : static_cast<long>(value.float_value - 0.5f);
            if (value.kind == PrefValue::Kind::kFloat) {
                EXPECT_EQ(value.float_value, static_cast<float>(counters[index]) + 0.5f) << key;
            }
        }
        // Writes commit in order, so each key holds the last counter of its own up to the latest.
        const long latest = *std::max_element(counters.begin(), counters.end());
        // The child reported this counter only after its write had returned, and a write that
        // returned must survive the kill.
        EXPECT_GE(latest, first + 2 * kKeys);
        for (int index = 0; index < kKeys; ++index) {
            // Steps back from the latest counter to the last one that fell on this key. With
            // latest 1000123, k23 holds 1000123 itself, and k7 holds 1000123 - 16 = 1000107. A
            // write lost from the last 50, or one kept out of order, breaks the equality.
            EXPECT_EQ(counters[index], latest - ((latest - index) % kKeys)) << "k" << index;
        }
    }
}

}  // namespace
}  // namespace loopline
