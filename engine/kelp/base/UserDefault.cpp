// The key-value store on SQLite.
//
// Durability: WAL journal with synchronous=FULL. Each set* is one autocommit
// statement, so it is one transaction. In WAL mode a commit is appended to
// the -wal file before sqlite3_step returns; a killed process loses nothing
// that was committed because the bytes are already in the kernel. FULL adds
// an fsync of the WAL on every commit, so a power cut or kernel crash does
// not roll back the last writes either (NORMAL would only guard against the
// process being killed). The cost is one fsync per write, which the game's
// write rate (a handful of keys per purchase, coins every 1.5 s) affords.
//
// Corruption is checked once at open (quick_check); a store that fails it is
// renamed aside with its -wal/-shm so it can still be inspected or salvaged.
#include "kelp/base/UserDefault.h"

#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"
#include "kelp/base/NumberText.h"

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kelp {
namespace {

std::unique_ptr<UserDefault>& sharedSlot() {
    static std::unique_ptr<UserDefault> instance;
    return instance;
}

bool pathExists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// Runs a statement without results; returns the SQLite code.
int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Why a store could not be used. Only a broken file is moved aside: a store
// that is merely locked by another process, or a full disk, is left alone.
struct OpenFailure {
    std::string reason;
    bool brokenFile = false;
};

bool isBrokenFileCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_CANTOPEN ||
           primary == SQLITE_FORMAT;
}

OpenFailure failure(sqlite3* db, int rc, const std::string& what) {
    return OpenFailure{what + sqlite3_errmsg(db), isBrokenFileCode(rc)};
}

// Checks the store and readies it; an empty reason means usable. Nothing is
// written before the checks pass, so a store that fails them is moved aside
// exactly as it was found.
OpenFailure checkAndPrepare(sqlite3* db, int busyTimeoutMs) {
    sqlite3_busy_timeout(db, busyTimeoutMs);
    // Closing a rejected store must not checkpoint into it or drop its WAL.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc != SQLITE_OK) return failure(db, rc, "");
    rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) {
        OpenFailure f = failure(db, rc, "quick_check: ");
        sqlite3_finalize(st);
        return f;
    }
    const unsigned char* t = sqlite3_column_text(st, 0);
    std::string verdict = t ? reinterpret_cast<const char*>(t) : "";
    sqlite3_finalize(st);
    if (verdict != "ok") return OpenFailure{"quick_check: " + verdict, true};

    // A database whose kv table has another shape is as useless as a corrupt one.
    st = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'kv'", -1, &st,
                            nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    bool hasTable = rc == SQLITE_ROW && sqlite3_column_int(st, 0) > 0;
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) return failure(db, rc, "");
    if (hasTable) {
        st = nullptr;
        rc = sqlite3_prepare_v2(db, "SELECT key, value FROM kv LIMIT 1", -1, &st, nullptr);
        bool shapeOk = rc == SQLITE_OK;
        if (shapeOk) rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (!shapeOk) return OpenFailure{std::string("table kv has another shape: ") + sqlite3_errmsg(db), true};
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failure(db, rc, "table kv: ");
    }

    st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &st, nullptr) == SQLITE_OK) {
        if (sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* m = sqlite3_column_text(st, 0);
            std::string mode = m ? reinterpret_cast<const char*>(m) : "";
            if (mode != "wal" && mode != "memory") log("UserDefault: journal mode is \"%s\", not WAL", mode.c_str());
        }
        sqlite3_finalize(st);
    }
    if ((rc = exec(db, "PRAGMA synchronous=FULL")) != SQLITE_OK) return failure(db, rc, "");
    if ((rc = exec(db, "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value)")) != SQLITE_OK)
        return failure(db, rc, "");
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return OpenFailure{};
}

sqlite3* openDb(const std::string& path, int busyTimeoutMs, OpenFailure& error) {
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        error = OpenFailure{db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), isBrokenFileCode(rc)};
        sqlite3_close(db);
        return nullptr;
    }
    error = checkAndPrepare(db, busyTimeoutMs);
    if (!error.reason.empty()) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// Renames the store and its side files to <path>.corrupt-<unix time>[-n].
std::string moveAside(const std::string& path) {
    std::string base = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string aside = base;
    for (int n = 1; pathExists(aside) && n < 1000; ++n) aside = base + "-" + std::to_string(n);
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        log("UserDefault: cannot move %s aside to %s: %s", path.c_str(), aside.c_str(), std::strerror(errno));
        return std::string();
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::string side = path + suffix;
        if (pathExists(side) && ::rename(side.c_str(), (aside + suffix).c_str()) != 0) {
            log("UserDefault: cannot move %s aside: %s; deleting it", side.c_str(), std::strerror(errno));
            ::unlink(side.c_str());
        }
    }
    return aside;
}

// A prepared statement that finalizes itself.
struct Stmt {
    sqlite3_stmt* st = nullptr;
    ~Stmt() { sqlite3_finalize(st); }
};

int clampToInt(long long v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v); }

int clampToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return static_cast<int>(v);
}

std::string columnText(sqlite3_stmt* st) {
    const unsigned char* t = sqlite3_column_text(st, 0);
    int n = sqlite3_column_bytes(st, 0);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n)) : std::string();
}

} // namespace

UserDefault& UserDefault::getInstance() {
    auto& slot = sharedSlot();
    if (!slot) slot = std::make_unique<UserDefault>(FileUtils::getInstance().getWritablePath() + "save.sqlite");
    return *slot;
}

void UserDefault::destroyInstance() { sharedSlot().reset(); }

UserDefault::UserDefault(const std::string& filePath, int busyTimeoutMs) : path_(filePath) {
    size_t slash = path_.find_last_of('/');
    if (slash != std::string::npos && slash > 0) FileUtils::getInstance().createDirectory(path_.substr(0, slash));

    OpenFailure error;
    db_ = openDb(path_, busyTimeoutMs, error);
    if (!db_ && error.brokenFile && pathExists(path_)) {
        std::string aside = moveAside(path_);
        if (!aside.empty()) {
            log("UserDefault: save store %s is unusable (%s); moved it to %s and started a fresh store", path_.c_str(),
                error.reason.c_str(), aside.c_str());
            db_ = openDb(path_, busyTimeoutMs, error);
        }
    }
    if (!db_) {
        // Keep the game playable; nothing will survive this run and the log says so.
        log("UserDefault: cannot open save store %s (%s); progress of this run will not be saved", path_.c_str(),
            error.reason.c_str());
        db_ = openDb(":memory:", busyTimeoutMs, error);
    }
}

UserDefault::~UserDefault() {
    if (syncer_.joinable()) syncer_.join();
    if (db_) sqlite3_close_v2(db_);
}

// WAL commits with synchronous=NORMAL are written but not fsynced; the file
// stays consistent either way, only the last commits' durability waits.
UserDefault::Unsynced::Unsynced(UserDefault& store) : store_(store) {
    if (store_.unsyncedDepth_++ == 0 && store_.db_) exec(store_.db_, "PRAGMA synchronous=NORMAL");
}

UserDefault::Unsynced::~Unsynced() {
    if (--store_.unsyncedDepth_ == 0 && store_.db_) exec(store_.db_, "PRAGMA synchronous=FULL");
}

bool UserDefault::syncInBackground() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    if (!db_ || syncing_.load()) return false;
    if (syncer_.joinable()) syncer_.join();
    syncing_ = true;
    // The commits are in the -wal file (checkpoints sync what they copy to
    // the main file themselves); an fsync through any descriptor of it
    // writes them out. A file gone meanwhile was checkpointed and synced.
    syncer_ = std::thread([this, wal = path_ + "-wal"] {
        const int fd = ::open(wal.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
        syncing_ = false;
    });
    return true;
#endif
}

namespace {

// Looks the key up; true with the statement positioned on the row when found.
bool lookUp(sqlite3* db, const char* key, Stmt& s) {
    if (!db || !key) return false;
    if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?1", -1, &s.st, nullptr) != SQLITE_OK) {
        log("UserDefault: read of \"%s\" failed: %s", key, sqlite3_errmsg(db));
        return false;
    }
    sqlite3_bind_text(s.st, 1, key, -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(s.st);
    if (rc == SQLITE_ROW) return sqlite3_column_type(s.st, 0) != SQLITE_NULL;
    if (rc != SQLITE_DONE) log("UserDefault: read of \"%s\" failed: %s", key, sqlite3_errmsg(db));
    return false;
}

std::function<void()>& writeObserver() {
    static std::function<void()> observer;
    return observer;
}

void notifyWritten() {
    if (writeObserver()) writeObserver()();
}

// Binds the value as parameter 2 through `bind` and runs the upsert.
template <class Bind>
void store(sqlite3* db, const char* key, Bind bind) {
    if (!db || !key) {
        log("UserDefault: write without a key ignored");
        return;
    }
    Stmt s;
    int rc = sqlite3_prepare_v2(db,
                                "INSERT INTO kv(key, value) VALUES(?1, ?2) "
                                "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                -1, &s.st, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(s.st, 1, key, -1, SQLITE_TRANSIENT);
        bind(s.st);
        rc = sqlite3_step(s.st);
    }
    if (rc != SQLITE_DONE && rc != SQLITE_OK)
        log("UserDefault: write of \"%s\" failed: %s", key, sqlite3_errmsg(db));
    else
        notifyWritten();
}

} // namespace

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
    Stmt s;
    if (!lookUp(db_, key, s)) return defaultValue;
    switch (sqlite3_column_type(s.st, 0)) {
    case SQLITE_INTEGER: return sqlite3_column_int64(s.st, 0) != 0;
    case SQLITE_FLOAT: return sqlite3_column_double(s.st, 0) != 0.0;
    case SQLITE_TEXT: return Value(columnText(s.st)).asBool();
    default: return defaultValue;
    }
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
    Stmt s;
    if (!lookUp(db_, key, s)) return defaultValue;
    switch (sqlite3_column_type(s.st, 0)) {
    case SQLITE_INTEGER: return clampToInt(static_cast<long long>(sqlite3_column_int64(s.st, 0)));
    case SQLITE_FLOAT: return clampToInt(sqlite3_column_double(s.st, 0));
    case SQLITE_TEXT: return Value(columnText(s.st)).asInt();
    default: return defaultValue;
    }
}

float UserDefault::getFloatForKey(const char* key, float defaultValue) {
    return static_cast<float>(getDoubleForKey(key, defaultValue));
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue) {
    Stmt s;
    if (!lookUp(db_, key, s)) return defaultValue;
    switch (sqlite3_column_type(s.st, 0)) {
    case SQLITE_INTEGER: return static_cast<double>(sqlite3_column_int64(s.st, 0));
    case SQLITE_FLOAT: return sqlite3_column_double(s.st, 0);
    case SQLITE_TEXT: return Value(columnText(s.st)).asDouble();
    default: return defaultValue;
    }
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
    Stmt s;
    if (!lookUp(db_, key, s)) return defaultValue;
    switch (sqlite3_column_type(s.st, 0)) {
    case SQLITE_INTEGER: return std::to_string(static_cast<long long>(sqlite3_column_int64(s.st, 0)));
    case SQLITE_FLOAT: return shortestText(sqlite3_column_double(s.st, 0));
    case SQLITE_TEXT: return columnText(s.st);
    case SQLITE_BLOB: {
        const void* p = sqlite3_column_blob(s.st, 0);
        int n = sqlite3_column_bytes(s.st, 0);
        return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
    }
    default: return defaultValue;
    }
}

Data UserDefault::getDataForKey(const char* key, const Data& defaultValue) {
    Stmt s;
    if (!lookUp(db_, key, s)) return defaultValue;
    int type = sqlite3_column_type(s.st, 0);
    if (type == SQLITE_BLOB) {
        const uint8_t* p = static_cast<const uint8_t*>(sqlite3_column_blob(s.st, 0));
        int n = sqlite3_column_bytes(s.st, 0);
        return p ? Data(p, p + n) : Data();
    }
    if (type == SQLITE_TEXT) {
        std::string t = columnText(s.st);
        return Data(t.begin(), t.end());
    }
    return defaultValue;
}

void UserDefault::setBoolForKey(const char* key, bool value) {
    store(db_, key, [&](sqlite3_stmt* st) { sqlite3_bind_int(st, 2, value ? 1 : 0); });
}

void UserDefault::setIntegerForKey(const char* key, int value) {
    store(db_, key, [&](sqlite3_stmt* st) { sqlite3_bind_int(st, 2, value); });
}

void UserDefault::setFloatForKey(const char* key, float value) {
    store(db_, key, [&](sqlite3_stmt* st) { sqlite3_bind_double(st, 2, value); });
}

void UserDefault::setDoubleForKey(const char* key, double value) {
    store(db_, key, [&](sqlite3_stmt* st) { sqlite3_bind_double(st, 2, value); });
}

void UserDefault::setStringForKey(const char* key, const std::string& value) {
    store(db_, key, [&](sqlite3_stmt* st) {
        sqlite3_bind_text(st, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

void UserDefault::setDataForKey(const char* key, const Data& value) {
    store(db_, key, [&](sqlite3_stmt* st) {
        // bind_blob with no bytes would store NULL; a zero-length blob keeps the type.
        if (value.empty())
            sqlite3_bind_zeroblob(st, 2, 0);
        else
            sqlite3_bind_blob(st, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

bool UserDefault::hasKey(const char* key) {
    Stmt s;
    if (!db_ || !key) return false;
    if (sqlite3_prepare_v2(db_, "SELECT 1 FROM kv WHERE key = ?1", -1, &s.st, nullptr) != SQLITE_OK) return false;
    sqlite3_bind_text(s.st, 1, key, -1, SQLITE_TRANSIENT);
    return sqlite3_step(s.st) == SQLITE_ROW;
}

void UserDefault::deleteValueForKey(const char* key) {
    if (!db_ || !key) return;
    Stmt s;
    int rc = sqlite3_prepare_v2(db_, "DELETE FROM kv WHERE key = ?1", -1, &s.st, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(s.st, 1, key, -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(s.st);
    }
    if (rc != SQLITE_DONE && rc != SQLITE_OK)
        log("UserDefault: delete of \"%s\" failed: %s", key, sqlite3_errmsg(db_));
    else
        notifyWritten();
}

void UserDefault::setWriteObserver(std::function<void()> observer) { writeObserver() = std::move(observer); }

} // namespace kelp
