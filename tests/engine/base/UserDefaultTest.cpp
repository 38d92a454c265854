/*
 * Tests a key-value store kept in an SQLite file, both through its own calls and from outside with
 * a plain SQLite connection. The tests cover typed values, broken files, locks held by others,
 * grouped writes, paced background syncs and a writer killed in mid-run. Locks come from a second
 * connection in the same process, and the pacing tests supply their own clock, so they do not
 * depend on how fast the machine is. For the kill test the binary executes itself again: a global
 * initialiser sees two environment variables and turns that process into the writer before gtest
 * starts.
 */
#include "kelp/base/UserDefault.h"

#include "kelp/base/FileUtils.h"
#include "BaseTestSupport.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <dirent.h>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using kelp::Data;
using kelp::UserDefault;

// POSIX leaves this declaration to the program. It stands outside the unnamed namespace, where it
// would name a different variable and not the C library's.
extern char** environ;

namespace {

bool exists(const std::string& p) {
    struct stat st;
    // stat finds folders as well as files and follows links, so this is true for whatever stands
    // at the path.
    return ::stat(p.c_str(), &st) == 0;
}

// Runs one query on the file with plain SQLite and returns the first column
// of the first row as text ("" when there is none).
std::string queryOne(const std::string& path, const std::string& sql, const char* key = nullptr) {
    sqlite3* db = nullptr;
    std::string out;
    // Opening read-only keeps a check from creating a database that is missing; the result is then
    // "" and the comparison fails.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            // The key fills the ?1 in the query. SQLITE_TRANSIENT makes SQLite take its own copy
            // of the text.
            if (key) sqlite3_bind_text(st, 1, key, -1, SQLITE_TRANSIENT);
            // The column text is null for an SQL NULL, and building a string from a null pointer
            // is undefined, hence the second condition.
            if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
                out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            sqlite3_finalize(st);
        } else {
            // The SQLite message becomes the result, so a failed comparison shows why the query
            // did not compile.
            out = std::string("error: ") + sqlite3_errmsg(db);
        }
    }
    // SQLite can hand out a handle even when opening fails, so the close runs on both paths;
    // closing a null handle does nothing.
    sqlite3_close(db);
    return out;
}

std::vector<std::string> filesStartingWith(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> out;
    std::string cmdDir = dir;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            // With a start position of 0, rfind can match only at the beginning of the name, which
            // makes this a prefix test.
            if (n.rfind(prefix, 0) == 0) out.push_back(n);
        }
        ::closedir(d);
    }
    // readdir gives no fixed order. After sorting, a moved database comes before its own -wal and
    // -shm files, because a name sorts ahead of longer names that begin with it. The corruption
    // test relies on this when it takes the first entry.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(UserDefault, DefaultsWhenAbsent) {
    basetest::TempDir tmp;
    UserDefault ud(tmp.file("save.sqlite"));
    EXPECT_FALSE(ud.hasKey("nothing"));
    EXPECT_EQ(ud.getBoolForKey("nothing", true), true);
    EXPECT_EQ(ud.getIntegerForKey("nothing", -5), -5);
    EXPECT_FLOAT_EQ(ud.getFloatForKey("nothing", 2.5f), 2.5f);
    EXPECT_DOUBLE_EQ(ud.getDoubleForKey("nothing", 3.25), 3.25);
    EXPECT_EQ(ud.getStringForKey("nothing", "dflt"), "dflt");
    EXPECT_EQ(ud.getDataForKey("nothing", Data{9}), Data{9});
    // A null key counts as an absent one and gives the default.
    EXPECT_EQ(ud.getIntegerForKey(nullptr, 4), 4);
}

TEST(UserDefault, ValuesSurviveCloseAndReopenWithSqliteTypes) {
    basetest::TempDir tmp;
    const std::string path = tmp.file("save.sqlite");
    {
        UserDefault ud(path);
        ud.setBoolForKey("b", true);
        ud.setIntegerForKey("i", -123456);
        ud.setFloatForKey("f", 0.1f);
        ud.setDoubleForKey("d", 1.0 / 3.0);
        // The length 28 takes in the nul at index 23 and the four characters after it, which a
        // plain C string would lose.
        ud.setStringForKey("s", std::string("text with 'quotes' and \0 nul", 28));
        ud.setDataForKey("blob", Data{0, 1, 2, 255});
        ud.setDataForKey("emptyblob", Data{});
        ud.setIntegerForKey("overwritten", 1);
        ud.setIntegerForKey("overwritten", 2);
        ud.setIntegerForKey("deleted", 1);
        ud.deleteValueForKey("deleted");
    }
    {
        UserDefault ud(path);
        EXPECT_TRUE(ud.getBoolForKey("b"));
        EXPECT_EQ(ud.getIntegerForKey("i"), -123456);
        // The comparison is exact on purpose: a float widened to SQLite's 8-byte real and narrowed
        // again gives the same float.
        EXPECT_EQ(ud.getFloatForKey("f"), 0.1f);
        EXPECT_EQ(ud.getDoubleForKey("d"), 1.0 / 3.0);
        EXPECT_EQ(ud.getStringForKey("s"), std::string("text with 'quotes' and \0 nul", 28));
        EXPECT_EQ(ud.getDataForKey("blob"), (Data{0, 1, 2, 255}));
        EXPECT_TRUE(ud.hasKey("emptyblob"));
        // The default differs from the stored value, so a stored empty blob cannot be confused
        // with a missing key.
        EXPECT_EQ(ud.getDataForKey("emptyblob", Data{7}), Data{});
        EXPECT_EQ(ud.getIntegerForKey("overwritten"), 2);
        EXPECT_FALSE(ud.hasKey("deleted"));
    }
    struct TypeCase {
        const char* key;
        const char* type;
    };
    // The value column has no declared type, so SQLite keeps the type that was bound. SQLite has
    // no boolean type, which is why the bool shows up as an integer.
    for (TypeCase c : {TypeCase{"b", "integer"}, TypeCase{"i", "integer"}, TypeCase{"f", "real"}, TypeCase{"d", "real"},
                       TypeCase{"s", "text"}, TypeCase{"blob", "blob"}, TypeCase{"emptyblob", "blob"}}) {
        EXPECT_EQ(queryOne(path, "SELECT typeof(value) FROM kv WHERE key = ?1", c.key), c.type) << c.key;
    }
    // WAL mode is recorded in the database file, so this separate connection sees it as well.
    EXPECT_EQ(queryOne(path, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(queryOne(path, "SELECT sql FROM sqlite_master WHERE name = 'kv'"),
              "CREATE TABLE kv(key TEXT PRIMARY KEY, value)");
}

TEST(UserDefault, ReadsAcrossTypesSensibly) {
    basetest::TempDir tmp;
    UserDefault ud(tmp.file("save.sqlite"));
    ud.setDoubleForKey("real", 2.75);
    ud.setIntegerForKey("int", 7);
    ud.setStringForKey("numtext", "12.5");
    ud.setStringForKey("word", "abc");
    ud.setStringForKey("falsetext", "false");
    ud.setBoolForKey("flag", true);
    ud.setDataForKey("blob", Data{'4', '2'});
    ud.setDoubleForKey("huge", 1e300);

    // The fraction is cut off and not rounded: 2.75 reads as 2, and further down the text "12.5"
    // reads as 12.
    EXPECT_EQ(ud.getIntegerForKey("real"), 2);
    EXPECT_EQ(ud.getStringForKey("real"), "2.75");
    EXPECT_TRUE(ud.getBoolForKey("real"));
    EXPECT_DOUBLE_EQ(ud.getDoubleForKey("int"), 7.0);
    EXPECT_EQ(ud.getStringForKey("int"), "7");
    EXPECT_EQ(ud.getIntegerForKey("numtext"), 12);
    EXPECT_FLOAT_EQ(ud.getFloatForKey("numtext"), 12.5f);
    // The key exists, so text that is no number reads as 0 and not as the default 5. A blob read
    // as an integer does give the default, as checked below.
    EXPECT_EQ(ud.getIntegerForKey("word", 5), 0);
    EXPECT_FALSE(ud.getBoolForKey("falsetext", true));
    EXPECT_EQ(ud.getIntegerForKey("flag"), 1);
    EXPECT_EQ(ud.getStringForKey("blob"), "42");
    EXPECT_EQ(ud.getIntegerForKey("blob", -1), -1);
    EXPECT_EQ(ud.getDataForKey("word"), (Data{'a', 'b', 'c'}));
    EXPECT_EQ(ud.getDataForKey("int", Data{1}), Data{1});
    // 1e300 does not fit in an int, so it is held at the largest one; a plain cast would be
    // undefined.
    EXPECT_EQ(ud.getIntegerForKey("huge"), 2147483647);
}

TEST(UserDefault, KeysAreDataNotSql) {
    basetest::TempDir tmp;
    const std::string path = tmp.file("save.sqlite");
    // Pasted into a statement, the first key would close it and drop the table. The empty key and
    // the UTF-8 one must get rows of their own too, so the count at the end is 5.
    const char* nasty[] = {"x'); DROP TABLE kv; --", "\" OR 1=1 --", "%s%n", "", "k\xc3\xa9y \xf0\x9f\x90\x9f"};
    {
        UserDefault ud(path);
        int n = 0;
        for (const char* k : nasty) ud.setIntegerForKey(k, ++n);
    }
    UserDefault ud(path);
    int n = 0;
    for (const char* k : nasty) EXPECT_EQ(ud.getIntegerForKey(k), ++n) << k;
    EXPECT_EQ(queryOne(path, "SELECT count(*) FROM kv"), "5");
}

TEST(UserDefault, SharedInstanceLivesInTheWritablePath) {
    basetest::TempDir tmp;
    kelp::FileUtils::getInstance().setWritablePath(tmp.file("data"));
    // An instance left from earlier would keep its old file, so it is removed after the path is
    // set and the next getInstance builds a new one.
    UserDefault::destroyInstance();
    UserDefault::getInstance().setStringForKey("who", "me");
    EXPECT_EQ(UserDefault::getInstance().getFilePath(), tmp.file("data") + "/save.sqlite");
    // Closing the store first means that the outside query, and then the next instance, read what
    // reached the file.
    UserDefault::destroyInstance();
    EXPECT_EQ(queryOne(tmp.file("data/save.sqlite"), "SELECT value FROM kv WHERE key='who'"), "me");
    EXPECT_EQ(UserDefault::getInstance().getStringForKey("who"), "me");
    // The instance goes before the temporary folder does, so a later user of the singleton does
    // not inherit a store in a deleted place.
    UserDefault::destroyInstance();
    kelp::FileUtils::getInstance().setWritablePath("");
}

struct CorruptCase {
    // The label becomes part of the test name, so it may hold only letters, digits and
    // underscores.
    const char* label;
    // Prepares a broken store at the path.
    void (*make)(const std::string& path);
};

// gtest finds this function through the argument's type; without it the case would be printed as
// raw bytes.
void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.label; }

void makeGarbage(const std::string& path) {
    // The seed is fixed, so every run gets the same 8192 bytes.
    std::mt19937 rng(42);
    std::string bytes(8192, '\0');
    for (char& ch : bytes) ch = static_cast<char>(rng());
    basetest::writeFile(path, bytes);
    // The two side files are there so that the test can check whether the write-ahead log moves
    // along with its database.
    basetest::writeFile(path + "-wal", "garbage wal");
    basetest::writeFile(path + "-shm", "garbage shm");
}

void makeTruncated(const std::string& path) {
    {
        UserDefault ud(path);
        std::string big(3000, 'z');
        // 200 values of 3000 bytes come to 600000, well above the 100000 that the size check below
        // asks for.
        for (int i = 0; i < 200; ++i) ud.setStringForKey(("key" + std::to_string(i)).c_str(), big);
    }
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    ASSERT_GT(st.st_size, 100000);
    // Cutting the file in half keeps a valid header at the front while many of the pages it
    // accounts for are gone, so the first bytes alone do not show the damage.
    ASSERT_EQ(::truncate(path.c_str(), st.st_size / 2), 0);
}

void makeHeaderOnly(const std::string& path) {
    // The 16-byte magic string, closing nul included, and 84 filler bytes make up exactly the 100
    // bytes of an SQLite header. It begins correctly and then makes no sense.
    basetest::writeFile(path, std::string("SQLite format 3\0", 16) + std::string(84, '\xff'));
}

void makeWrongSchema(const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // This is a sound database whose kv table has the wrong columns, so the damage shows only when
    // the schema is looked at or used.
    sqlite3_exec(db, "CREATE TABLE kv(a, b)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void makeDirectory(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0); }

class UserDefaultCorrupt : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(UserDefaultCorrupt, MovedAsideLoggedAndFreshStoreWorks) {
    basetest::TempDir tmp;
    const std::string path = tmp.file("save.sqlite");
    GetParam().make(path);
    // An ASSERT inside the helper leaves only the helper, so the test has to look for its failure
    // and stop by itself.
    if (::testing::Test::HasFatalFailure()) return;
    // The bytes are read before the store opens the path, to be compared later with the file that
    // was moved aside.
    const std::string originalBytes = basetest::readFile(path);
    bool hadWal = exists(path + "-wal");

    basetest::LogCapture capture;
    {
        UserDefault ud(path);
        // The truncated case did hold key0, so finding it here would mean that the damaged data is
        // still in use.
        EXPECT_FALSE(ud.hasKey("key0"));
        ud.setIntegerForKey("fresh", 11);
        EXPECT_EQ(ud.getIntegerForKey("fresh"), 11);
    }
    std::vector<std::string> aside = filesStartingWith(tmp.path(), "save.sqlite.corrupt-");
    ASSERT_FALSE(aside.empty()) << capture.dump();
    // The sorted list puts the database itself ahead of its side files.
    const std::string asidePath = tmp.file(aside.front());
    EXPECT_TRUE(basetest::readFile(asidePath) == originalBytes) << "the moved file was changed";
    if (hadWal) {
        EXPECT_TRUE(exists(asidePath + "-wal"));
    }
    EXPECT_TRUE(capture.has({path, asidePath})) << capture.dump();

    // A second open shows that the replacement is a real file on disk and not a store kept in
    // memory.
    UserDefault again(path);
    EXPECT_EQ(again.getIntegerForKey("fresh"), 11);
    EXPECT_EQ(queryOne(path, "PRAGMA integrity_check"), "ok");
}

INSTANTIATE_TEST_SUITE_P(Cases, UserDefaultCorrupt,
                         ::testing::Values(CorruptCase{"garbage_bytes", makeGarbage},
                                           CorruptCase{"truncated_database", makeTruncated},
                                           CorruptCase{"header_only", makeHeaderOnly},
                                           CorruptCase{"wrong_schema", makeWrongSchema},
                                           CorruptCase{"directory_in_the_way", makeDirectory}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(UserDefault, StoreLockedByAnotherProcessIsNotMovedAside) {
    basetest::TempDir tmp;
    const std::string path = tmp.file("save.sqlite");
    {
        UserDefault ud(path);
        ud.setIntegerForKey("coins", 5);
    }
    // Another holder takes an exclusive lock in rollback mode so even readers wait.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // SQLite can leave WAL mode only while no other connection has the file open, which holds
    // because the store above is already closed.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=DELETE; PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    basetest::LogCapture capture;
    {
        UserDefault ud(path, 100); // waits for the busy timeout, then shows a view of it
        EXPECT_TRUE(capture.has({path, "shown read-only"})) << capture.dump();
        EXPECT_EQ(ud.getIntegerForKey("coins"), 5);
    }
    // The lock has to go before the last open below, which checks that the original file is still
    // in place with its value.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(filesStartingWith(tmp.path(), "save.sqlite.corrupt-").empty()) << capture.dump();
    UserDefault ud(path);
    EXPECT_EQ(ud.getIntegerForKey("coins"), 5);
}

TEST(UserDefault, EmptyFileIsKeptAsideWithALogLine) {
    basetest::TempDir tmp;
    const std::string path = tmp.file("save.sqlite");
    // SQLite itself takes a file of no bytes as a new, valid database and reports no error, so the
    // store has to notice this case on its own.
    basetest::writeFile(path, "");
    basetest::LogCapture capture;
    UserDefault ud(path);
    ud.setIntegerForKey("k", 1);
    EXPECT_EQ(ud.getIntegerForKey("k"), 1);
    std::vector<std::string> aside = filesStartingWith(tmp.path(), "save.sqlite.corrupt-");
    ASSERT_EQ(aside.size(), 1u) << capture.dump();
    EXPECT_TRUE(capture.has({path, "empty file", aside.front()})) << capture.dump();
}

TEST(UserDefault, TransactionCommitsItsWritesTogether) {
    basetest::TempDir tmp;
    const std::string path = tmp.file("save.sqlite");
    UserDefault ud(path);
    ud.setIntegerForKey("level", 1);
    {
        UserDefault::Transaction outer(ud);
        ud.setFloatForKey("Coin", 47.92f);
        {
            // The inner scope ends without writing to the file; its two changes wait for the outer
            // one.
            UserDefault::Transaction inner(ud);
            ud.setIntegerForKey("CoinBase", 1);
            ud.deleteValueForKey("level");
        }
        // Nothing reaches the file before the outermost scope ends, but the
        // writer reads its own values.
        EXPECT_EQ(queryOne(path, "SELECT count(*) FROM kv"), "1");
        EXPECT_EQ(ud.getIntegerForKey("CoinBase"), 1);
        EXPECT_FALSE(ud.hasKey("level"));
        // The three are Coin, CoinBase and the removal of level, since a deletion is held in the
        // same way as a value.
        EXPECT_EQ(ud.heldWrites(), 3u);
    }
    EXPECT_EQ(ud.heldWrites(), 0u);
    EXPECT_EQ(queryOne(path, "SELECT value FROM kv WHERE key = 'CoinBase'"), "1");
    EXPECT_EQ(queryOne(path, "SELECT count(*) FROM kv WHERE key = 'level'"), "0");
    basetest::LogCapture capture;
    ud.endTransaction(); // unbalanced: logged, harmless
    EXPECT_TRUE(capture.has({"without a transaction"})) << capture.dump();
}

// Another process holds the write lock (a second copy of the game, a tool).
TEST(UserDefault, LockedStoreHoldsWritesWithoutStallingAndWritesThemOnceFree) {
    basetest::TempDir tmp;
    const std::string path = tmp.file("save.sqlite");
    UserDefault ud(path);
    ud.setIntegerForKey("coins", 1);
    // With no pause between attempts, the first write after the lock is released can already flush
    // what is held, without a wait in the test.
    ud.setRetryIntervalMs(0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, while readers of a WAL database can go on.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    basetest::LogCapture capture;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 2; i <= 40; ++i) ud.setIntegerForKey("coins", i);
    ud.setStringForKey("name", "held");
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // 40 commits at the old five-second timeout would take minutes; a frame
    // may lose a few milliseconds per attempt at most.
    EXPECT_LT(waited, 3.0);
    EXPECT_EQ(ud.getIntegerForKey("coins"), 40);
    EXPECT_EQ(ud.getStringForKey("name"), "held");
    // Held writes are kept per key: the 39 values for coins count as one, and name is the other.
    EXPECT_EQ(ud.heldWrites(), 2u);
    // Forty writes meet the lock, but it is reported once and not for each of them.
    EXPECT_EQ(std::count_if(capture.lines().begin(), capture.lines().end(),
                            [](const std::string& l) { return l.find("held in memory") != std::string::npos; }),
              1)
        << capture.dump();

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // This write triggers the flush. The log counts the two keys held until then, and the file
    // must end up with 41 and not the held 40.
    ud.setIntegerForKey("coins", 41);
    EXPECT_EQ(ud.heldWrites(), 0u);
    EXPECT_TRUE(capture.has({"takes writes again", "2 held"})) << capture.dump();
    EXPECT_EQ(queryOne(path, "SELECT value FROM kv WHERE key = 'coins'"), "41");
    EXPECT_EQ(queryOne(path, "SELECT value FROM kv WHERE key = 'name'"), "held");
}

TEST(UserDefault, ValuesHeldAtCloseAreWrittenOnceTheLockGoes) {
    basetest::TempDir tmp;
    const std::string path = tmp.file("save.sqlite");
    sqlite3* other = nullptr;
    // The thread is declared outside the block because it still runs while the store's destructor
    // waits for the lock.
    std::thread release;
    basetest::LogCapture capture;
    {
        // The 3000 ms timeout leaves ample room for the lock that is released after 200 ms.
        UserDefault ud(path, 3000);
        ud.setIntegerForKey("coins", 1);
        ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        ud.setIntegerForKey("coins", 2);
        EXPECT_EQ(ud.heldWrites(), 1u);
        // The other holder lets go while the store closes.
        release = std::thread([other] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        });
    }
    // The join comes before the close, because the thread still uses that connection for its
    // COMMIT.
    release.join();
    sqlite3_close(other);
    EXPECT_EQ(queryOne(path, "SELECT value FROM kv WHERE key = 'coins'"), "2");
}

TEST(UserDefault, UnopenablePathFallsBackToMemoryWithLogLine) {
    basetest::TempDir tmp;
    basetest::writeFile(tmp.file("file"), "x");
    basetest::LogCapture capture;
    UserDefault ud(tmp.file("file/save.sqlite")); // parent is a file
    ud.setIntegerForKey("k", 3);
    EXPECT_EQ(ud.getIntegerForKey("k"), 3);
    EXPECT_TRUE(capture.has({"cannot write save store", "there is no save yet"})) << capture.dump();
}

TEST(UserDefault, UnsyncedCommitsAreWrittenAndSyncedInTheBackground) {
    basetest::TempDir tmp;
    const std::string path = tmp.file("save.sqlite");
    {
        UserDefault ud(path);
        {
            UserDefault::Unsynced outer(ud);
            {
                UserDefault::Unsynced inner(ud);
                // The inner guard ends right after this write, and the outer one must go on
                // covering the next.
                ud.setIntegerForKey("coin", 5);
            }
            ud.setIntegerForKey("base", 2);
        }
        // Committed, not merely held: another reader of the file sees them.
        EXPECT_EQ(queryOne(path, "SELECT value FROM kv WHERE key = ?1", "coin"), "5");
        EXPECT_EQ(queryOne(path, "SELECT value FROM kv WHERE key = ?1", "base"), "2");
        EXPECT_TRUE(ud.syncInBackground());
        ud.setIntegerForKey("after", 1);
    } // the store waits for its worker before closing
    UserDefault ud(path);
    EXPECT_EQ(ud.getIntegerForKey("coin"), 5);
    EXPECT_EQ(ud.getIntegerForKey("after"), 1);
    EXPECT_TRUE(ud.syncInBackground());
    EXPECT_EQ(queryOne(path, "PRAGMA integrity_check"), "ok");
}

// Ordinary commits are synced by the worker without the caller waiting;
// the coin save's unsynced ones do not ask for it.
TEST(UserDefault, OrdinaryCommitsAreSyncedByTheWorker) {
    basetest::TempDir tmp;
    const std::string path = tmp.file("save.sqlite");
    UserDefault ud(path);
    {
        UserDefault::Unsynced relaxed(ud);
        for (int i = 0; i < 20; ++i) ud.setIntegerForKey("coin", i);
    }
    // Twenty commits have gone through by now, so a worker that synced on each commit would
    // already show here.
    EXPECT_EQ(ud.syncsDone(), 0) << "nothing asked for a sync";
    for (int i = 0; i < 200; ++i) {
        UserDefault::Transaction purchase(ud);
        ud.setIntegerForKey("level", i);
        ud.setIntegerForKey("coin", 1000 - i);
    }
    EXPECT_EQ(queryOne(path, "SELECT value FROM kv WHERE key = ?1", "level"), "199") << "committed on return";
    // The worker finishes in its own time, so the test polls up to a deadline and does not sleep
    // for a fixed span.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ud.syncsDone() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(ud.syncsDone(), 1);
    // The exact number depends on how the two threads interleave, so only the bounds are fixed: at
    // least one, and no more than one per transaction.
    EXPECT_LE(ud.syncsDone(), 200) << "syncs asked for while one runs are done as one";
}

// Waits (at most 10 s) until the worker has finished `n` syncs.
bool waitForSyncs(const UserDefault& ud, long n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ud.syncsDone() < n && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The count is read once more, so a sync that finishes just as the deadline passes still
    // counts.
    return ud.syncsDone() >= n;
}

// Group commit: the worker's clock is the test's, so "within the pause" and
// "after it" do not depend on how fast the machine runs.
TEST(UserDefault, CommitsWithinThePauseShareOneSync) {
    struct Case {
        const char* name;
        int commits;
    };
    const Case cases[] = {{"one", 1}, {"a few", 5}, {"a fast-forward second", 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        basetest::TempDir tmp;
        UserDefault ud(tmp.file("save.sqlite"));
        // The clock stands at 0, so even a slow run cannot step out of the pause.
        ud.setSyncPacing(UserDefault::kSyncPaceMs, [] { return 0LL; }); // the pause never ends by itself
        for (int i = 0; i < c.commits; ++i) ud.setIntegerForKey("level", i);
        // The first sync starts at once; the rest wait for the pause or for
        // someone who needs them durable now.
        EXPECT_TRUE(ud.syncAndWait());
        EXPECT_GE(ud.syncsDone(), 1);
        // One sync may start with the first commit and one more serves the waiter, so the bound is
        // 2 for a single commit and for a thousand alike.
        EXPECT_LE(ud.syncsDone(), 2) << "not one sync per commit";
    }
}

TEST(UserDefault, ACommitWithinThePauseIsSyncedOnceItEnds) {
    basetest::TempDir tmp;
    // The worker thread reads the clock while the test sets it, so it is atomic. It is declared
    // before the store, so it is destroyed after the store and its worker.
    std::atomic<long long> clockMs{1000};
    UserDefault ud(tmp.file("save.sqlite"));
    ud.setSyncPacing(UserDefault::kSyncPaceMs, [&clockMs] { return clockMs.load(); });
    ud.setIntegerForKey("level", 1);
    ASSERT_TRUE(waitForSyncs(ud, 1)) << "the first sync does not wait";
    // Only 10 ms have passed on this clock since the first sync at 1000, which is less than the
    // pause.
    clockMs = 1010;
    for (int i = 2; i < 100; ++i) ud.setIntegerForKey("level", i);
    EXPECT_EQ(ud.syncsDone(), 1) << "still within the pause";
    EXPECT_FALSE(ud.syncInBackground()) << "one is wanted already";
    // No further commit: the pause ending alone starts the sync.
    clockMs = 1000 + UserDefault::kSyncPaceMs;
    ASSERT_TRUE(waitForSyncs(ud, 2));
    // Long after: the next commit syncs at once.
    clockMs = 5000;
    ud.setIntegerForKey("level", 100);
    ASSERT_TRUE(waitForSyncs(ud, 3));
    // The clock has not moved since the third sync, so this one runs inside the pause.
    EXPECT_TRUE(ud.syncAndWait());
    EXPECT_EQ(ud.syncsDone(), 4) << "a waiter gets its own sync, without the pause";
}

// Quitting right after a purchase: the close syncs what waits for the pause.
TEST(UserDefault, TheCloseSyncsACommitThatWaitsForThePause) {
    basetest::TempDir tmp;
    const std::string path = tmp.file("save.sqlite");
    // The counter lives outside the block, because syncsDone cannot be asked once the store is
    // destroyed.
    std::atomic<int> syncs{0};
    {
        UserDefault ud(path);
        // The pause is 3600000 ms on a clock that stands still, so the second commit can be synced
        // only by the close.
        ud.setSyncPacing(60 * 60 * 1000, [] { return 0LL; });
        ud.setSyncObserver([&syncs] { ++syncs; });
        ud.setIntegerForKey("level", 1);
        ASSERT_TRUE(waitForSyncs(ud, 1));
        ud.setIntegerForKey("level", 2);
        EXPECT_EQ(ud.syncsDone(), 1);
    } // an hour's pause, yet the close does not wait for it
    // The first sync followed the first commit, and the second one can have come only from the
    // destructor.
    EXPECT_EQ(syncs.load(), 2);
    EXPECT_EQ(queryOne(path, "SELECT value FROM kv WHERE key = ?1", "level"), "2");
}

// The writer: counters committed one write at a time, each acknowledged on a
// pipe only after the set call returned. It runs in a fresh exec of this test
// binary, so no lock held by another thread of the parent at fork time can
// hang it.
// The child takes over during static initialisation, before gtest starts.
int runKillChildIfAsked() {
    const char* path = std::getenv("KELP_KILL_CHILD_PATH");
    const char* fdText = std::getenv("KELP_KILL_CHILD_FD");
    // An ordinary test run has neither variable and goes on to gtest from here.
    if (!path || !fdText) return 0;
    int ackFd = std::atoi(fdText);
    kelp::setLogToStderr(false);
    UserDefault ud(path);
    // Counting goes on from the stored value, so the numbers keep rising from one round to the
    // next, which the parent's checks depend on.
    int start = ud.getIntegerForKey("counter", 0);
    for (int i = start + 1; i < start + 1000000; ++i) {
        // Every other round without its own fsync, as the coin save writes,
        // and now and then a sync on the worker thread: a killed writer
        // keeps those commits as well.
        std::optional<UserDefault::Unsynced> unsynced;
        // Odd rounds hold the guard for all four writes; it is released at the end of the loop
        // body, and even rounds run without it.
        if (i % 2) unsynced.emplace(ud);
        if (i % 50 == 0) ud.syncInBackground();
        ud.setIntegerForKey("counter", i);
        ud.setStringForKey("text", std::string("v").append(std::to_string(i)));
        ud.setDoubleForKey("half", i + 0.5);
        ud.setIntegerForKey(("slot" + std::to_string(i % 4)).c_str(), i);
        // Writing the number only after the four set calls means that the parent never counts a
        // round still in progress. Writes this small to a pipe are not split, so the parent reads
        // whole ints.
        if (::write(ackFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) break;
    }
    ::_exit(0);
}
// Initialising this global is what makes the call before main. In the writer process the call does
// not return, because it ends in _exit.
const int g_killChild = runKillChildIfAsked();

// Reads one acknowledgement, waiting at most `ms`; false on timeout or EOF.
bool readAck(int fd, int& value, int ms) {
    pollfd p{fd, POLLIN, 0};
    // With 0 ms this only looks at what is already there. At the end of the pipe poll returns at
    // once and the read gives 0 bytes, so the result is false.
    if (::poll(&p, 1, ms) <= 0) return false;
    return ::read(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
}

TEST(UserDefault, SurvivesTheWriterBeingKilled) {
    basetest::TempDir tmp;
    const std::string path = tmp.file("save.sqlite");
    std::mt19937 rng(20240611);
    int lastAcked = 0;
    // A slot is rewritten every fourth counter, but a round killed between the
    // counter and the slot write skips that slot until a later round reaches
    // it again, so the only safe bound is that no slot ever goes backwards.
    int lastSlot[4] = {-1, -1, -1, -1};
    // All rounds use the same file, so each one also starts from whatever state the last kill
    // left.
    for (int round = 0; round < 4; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // Everything the child needs is built before fork: after it only
        // async-signal-safe calls are allowed.
        std::string envPath = "KELP_KILL_CHILD_PATH=" + path;
        // A descriptor made by pipe stays open across execve under the same number, so the number
        // can be handed over as text.
        std::string envFd = "KELP_KILL_CHILD_FD=" + std::to_string(fds[1]);
        std::vector<char*> envp;
        // Only pointers are collected, so the two strings above have to stay alive until execve,
        // and the list must end with a null.
        for (char** e = environ; *e; ++e) envp.push_back(*e);
        envp.push_back(envPath.data());
        envp.push_back(envFd.data());
        envp.push_back(nullptr);
        // argv takes pointers to writable characters, so the path is an array and not a literal.
        char exe[] = "/proc/self/exe";
        char* argv[] = {exe, nullptr};
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            ::execve(exe, argv, envp.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        int v = 0;
        // Wait for the first committed write, then kill at a seeded moment.
        bool started = readAck(fds[0], v, 30000);
        if (started) {
            lastAcked = v;
            ::usleep(std::uniform_int_distribution<int>(1000, 30000)(rng));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // This is checked only after the kill and the wait, so a failure here leaves no writer
        // running.
        ASSERT_TRUE(started) << "the writer never acknowledged a write";
        // Being ended by a signal shows that the writer was still at work and had not left its
        // loop by itself.
        EXPECT_TRUE(WIFSIGNALED(status));
        while (readAck(fds[0], v, 0)) lastAcked = v;
        ::close(fds[0]);

        basetest::LogCapture capture;
        UserDefault ud(path);
        int counter = ud.getIntegerForKey("counter", -1);
        // Every acknowledged write is there; at most the one in flight beyond it.
        EXPECT_GE(counter, lastAcked) << "round " << round;
        EXPECT_LE(counter, lastAcked + 1) << "round " << round;
        std::string text = ud.getStringForKey("text");
        // The four values of a round are separate commits. A kill between the first two leaves
        // counter at 121 and text at "v120", and half can lag in the same way.
        EXPECT_TRUE(text == "v" + std::to_string(counter) || text == "v" + std::to_string(counter - 1)) << text;
        double half = ud.getDoubleForKey("half");
        EXPECT_TRUE(half == counter + 0.5 || half == counter - 0.5) << half;
        for (int s = 0; s < 4; ++s) {
            int slot = ud.getIntegerForKey(("slot" + std::to_string(s)).c_str(), -1);
            if (slot == -1) continue; // not written yet
            // The remainder of a negative number is negative in C++, so 4 is added before the
            // second remainder; a corrupt slot of -7 would give 1 and not -3.
            EXPECT_EQ(((slot % 4) + 4) % 4, s);
            EXPECT_LE(slot, counter);
            EXPECT_GE(slot, lastSlot[s]) << "slot " << s << " lost a committed write";
            lastSlot[s] = slot;
        }
        EXPECT_TRUE(filesStartingWith(tmp.path(), "save.sqlite.corrupt-").empty()) << capture.dump();
        // The store is still open here, which a second connection can read beside in WAL mode.
        EXPECT_EQ(queryOne(path, "PRAGMA integrity_check"), "ok");
        // The stored counter may be one above the last acknowledgement. Taking it over makes the
        // next round prove that this commit was kept as well.
        lastAcked = counter;
    }
    // Four rounds give at least one acknowledged write each, so a value above 4 shows that writers
    // got beyond their first.
    EXPECT_GT(lastAcked, 4);
    (void)g_killChild;
}

} // namespace
