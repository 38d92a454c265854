#pragma once
// The key-value store: typed values under string keys in one SQLite table
// `kv(key TEXT PRIMARY KEY, value)`, one transaction per write, in the save
// folder ("save.sqlite"). A store that cannot be opened or is corrupt is moved
// aside with a log line and a fresh one starts.
#include "kelp/base/Value.h"
#include <atomic>
#include <functional>
#include <string>
#include <thread>

struct sqlite3;

namespace kelp {

class UserDefault {
public:
    /// The store in FileUtils' writable path, opened on first use.
    static UserDefault& getInstance();
    /// Closes the shared store so the next getInstance() reopens it (tests,
    /// --data-dir changes).
    static void destroyInstance();

    explicit UserDefault(const std::string& filePath) : UserDefault(filePath, 5000) {}
    /// `busyTimeoutMs`: how long to wait for another process's lock at open
    /// and on each statement.
    UserDefault(const std::string& filePath, int busyTimeoutMs);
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
    /// Writes are already durable; kept for callers that flush explicitly.
    void flush() {}
    /// Called after every write or delete that reached the file; the browser
    /// build copies the file system to persistent storage then. Null: none.
    static void setWriteObserver(std::function<void()> observer);
    const std::string& getFilePath() const { return path_; }

    /// Commits inside one of these skip their own fsync: a killed process
    /// still keeps them (they are in the kernel already), a power cut keeps
    /// them once syncInBackground() or a later ordinary commit has synced.
    /// For writes repeated often, like the battle's coin save. Scopes nest.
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
    /// not wait. False (nothing started) while the last one still runs, or
    /// where there are no threads (the browser, whose copy to storage is the
    /// write observer's).
    bool syncInBackground();

private:
    std::string path_;
    sqlite3* db_ = nullptr;
    int unsyncedDepth_ = 0;
    std::thread syncer_;
    std::atomic<bool> syncing_{false};
};

} // namespace kelp
