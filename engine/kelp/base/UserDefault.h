#pragma once
// The key-value store: typed values under string keys in one SQLite table
// `kv(key TEXT PRIMARY KEY, value)` in the save folder ("save.sqlite"). Each
// write outside a Transaction is one commit; the writes inside one are a
// single commit, so a crash keeps all of them or none. A store proven damaged
// (corrupt, not a database, a kv table that cannot take writes) is moved
// aside with a log line and a fresh one starts. One that merely cannot be
// opened for writing (locked exclusively by another process, a read-only
// folder, a full disk) is shown from a read-only view, its writes are held,
// and opening it for writing is tried again with every retry.
//
// The store never makes the frame wait on another process: a write that
// finds the file locked is held in memory (and read back from there), one log
// line says so, and the held values are written by a later commit once the
// lock is gone.
#include "kelp/base/Value.h"
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kelp {

class UserDefault {
public:
    /// Wait for another process's lock at open (the loading screen), and per
    /// commit attempt while playing.
    static constexpr int kOpenTimeoutMs = 2000;
    static constexpr int kWriteTimeoutMs = 10;
    /// After a commit found the store locked, the next try waits this long.
    static constexpr int kRetryIntervalMs = 1000;

    /// The store in FileUtils' writable path, opened on first use.
    static UserDefault& getInstance();
    /// Closes the shared store so the next getInstance() reopens it (tests,
    /// --data-dir changes).
    static void destroyInstance();

    explicit UserDefault(const std::string& filePath) : UserDefault(filePath, kOpenTimeoutMs) {}
    /// `openTimeoutMs`: how long to wait for another process's lock at open;
    /// commits wait at most min(openTimeoutMs, kWriteTimeoutMs).
    UserDefault(const std::string& filePath, int openTimeoutMs);
    /// Writes what is still held (waiting up to openTimeoutMs for a lock).
    ~UserDefault();
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

    bool getBoolForKey(const char* key, bool defaultValue = false);
    int getIntegerForKey(const char* key, int defaultValue = 0);
    float getFloatForKey(const char* key, float defaultValue = 0.0f);
    double getDoubleForKey(const char* key, double defaultValue = 0.0);
    std::string getStringForKey(const char* key, const std::string& defaultValue = "");
    Data getDataForKey(const char* key, const Data& defaultValue = {});

    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setFloatForKey(const char* key, float value);
    void setDoubleForKey(const char* key, double value);
    void setStringForKey(const char* key, const std::string& value);
    void setDataForKey(const char* key, const Data& value);

    bool hasKey(const char* key);
    void deleteValueForKey(const char* key);

    /// Keys that must agree (the coin pair, a purchase's level and payment)
    /// are written inside one of these: they commit together when the
    /// outermost scope ends. Scopes nest. Reads inside see the new values.
    class Transaction {
    public:
        explicit Transaction(UserDefault& store) : store_(store) { store_.beginTransaction(); }
        ~Transaction() { store_.endTransaction(); }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        UserDefault& store_;
    };
    void beginTransaction();
    /// Closes the innermost scope; closing the outermost commits.
    void endTransaction();

    /// Tries to write held values now, even before the retry interval is
    /// over; true when nothing is held any more.
    bool flush();
    /// Values written but not committed yet (inside a scope, or held while
    /// the store was locked).
    size_t heldWrites() const { return held_.size(); }
    /// False while writes cannot reach the file: another process holds it,
    /// its folder is read-only or the disk is full. The writes are held
    /// meanwhile (and read back) and written once the store takes them.
    bool writesReachTheFile() const { return !readOnly_ && !busyLogged_; }
    /// True while the store is shown from a read-only view because it could
    /// not be opened for writing (each retry tries that again).
    bool isReadOnlyView() const { return readOnly_; }
    /// Commits inside one of these do not ask the worker for a sync: a
    /// killed process still keeps them (they are in the kernel already), a
    /// power cut keeps them once syncInBackground() or a later ordinary
    /// commit has synced. For writes repeated often, like the battle's coin
    /// save. Scopes nest; a Transaction ending inside one commits unsynced.
    class Unsynced {
    public:
        explicit Unsynced(UserDefault& store);
        ~Unsynced();
        Unsynced(const Unsynced&) = delete;
        Unsynced& operator=(const Unsynced&) = delete;

    private:
        UserDefault& store_;
    };
    /// Makes every commit so far durable on a worker thread; the caller does
    /// not wait. False (nothing started) while one still runs or waits for
    /// the pause between syncs, or where there are no threads (the browser,
    /// whose copy to storage is the write observer's).
    bool syncInBackground();
    /// Makes every commit so far durable before it returns, without the
    /// pause between background syncs; false where there is no worker (the
    /// browser syncs each commit itself) or the store is closing.
    bool syncAndWait();
    /// Syncs the worker has finished (tests wait on it).
    long syncsDone() const { return syncsDone_.load(); }
    /// A background sync starts no sooner than this after the one before
    /// started, so the commits of a fast-forward run share one fsync.
    static constexpr int kSyncPaceMs = 50;
    /// Tests: the pause and the clock the worker measures it with (steady
    /// milliseconds by default). Set before the first commit.
    void setSyncPacing(int paceMs, std::function<long long()> clockMs = {});
    /// Tests: called on the worker after each sync it finished.
    void setSyncObserver(std::function<void()> observer);

    /// Called after every commit that reached the file; the browser build
    /// copies the file system to persistent storage then. Null: none.
    static void setWriteObserver(std::function<void()> observer);
    /// Sets the wait between commit attempts on a locked store (tests).
    void setRetryIntervalMs(int ms) { retryIntervalMs_ = ms; }
    const std::string& getFilePath() const { return path_; }

    /// One stored value: an SQLite type (SQLITE_NULL = deleted) and its payload.
    struct Cell {
        int type = 0;
        long long integer = 0;
        double real = 0.0;
        std::string bytes;
    };
    /// Cell types, as SQLite numbers them.
    static constexpr int kInteger = 1, kReal = 2, kText = 3, kBlob = 4, kDeleted = 5;

    /// Every key with a value (stored or held), in byte order: for copying a
    /// whole save out and back.
    std::vector<std::string> keys();
    /// The value under `key` as stored; false when there is none.
    bool getCell(const std::string& key, Cell& out) { return read(key.c_str(), out); }
    /// Stores `cell` under `key` as it is (kDeleted deletes it).
    void setCell(const std::string& key, Cell cell) { put(key.c_str(), std::move(cell)); }
    /// Forgets the writes still held (a replacement that could not be
    /// committed must not be written later in part or whole).
    void dropHeld() { held_.clear(); }

private:
    void put(const char* key, Cell cell);
    bool read(const char* key, Cell& out);
    bool commitHeld(bool force);
    /// Opens the store for writing in place of the read-only view; true when
    /// it is writable now.
    bool reattach(int busyTimeoutMs);

    /// The statements every read and write runs, prepared once (parsing them
    /// cost more than running them); kept reset between uses.
    enum Statement { kSelectValue, kSelectKey, kUpsert, kDelete, kStatementCount };
    sqlite3_stmt* statement(Statement which);

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statements_[kStatementCount] = {};
    int openTimeoutMs_ = kOpenTimeoutMs;
    int retryIntervalMs_ = kRetryIntervalMs;
    int depth_ = 0;
    std::map<std::string, Cell> held_;
    /// Asks the worker for one more sync of everything committed so far.
    void requestSync();
    void syncLoop();

    int unsyncedDepth_ = 0;
    std::thread syncer_;
    std::mutex syncMutex_;
    std::condition_variable syncWake_;
    std::condition_variable syncFinished_;
    bool syncWanted_ = false;              ///< guarded by syncMutex_
    bool syncUrgent_ = false;              ///< guarded by syncMutex_: someone waits, skip the pause
    bool syncStop_ = false;                ///< guarded by syncMutex_
    long syncAsked_ = 0;                   ///< guarded by syncMutex_: requests so far
    long syncedUpTo_ = 0;                  ///< guarded by syncMutex_: requests the finished syncs covered
    int syncPaceMs_ = kSyncPaceMs;         ///< guarded by syncMutex_
    std::function<long long()> syncClock_; ///< guarded by syncMutex_; empty: steady clock
    std::function<void()> syncObserver_;   ///< guarded by syncMutex_
    std::atomic<bool> syncing_{false};     ///< a sync is wanted or running
    std::atomic<long> syncsDone_{0};
    bool busyLogged_ = false; ///< the "held" line was logged for this stretch
    long long retryAtMs_ = 0; ///< steady-clock time of the next attempt after a failure
    bool onDisk_ = false;     ///< a file, not ":memory:" or a URI
    bool readOnly_ = false;   ///< db_ is a view (or memory): writes stay held until reattach()
    std::string viewDir_;     ///< the view's private copy, removed at close
};

} // namespace kelp
