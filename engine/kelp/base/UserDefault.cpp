// The key-value store on SQLite.
//
// Durability: WAL journal. Each set* outside a Transaction is one commit; a
// Transaction's writes are held in memory and written by one BEGIN IMMEDIATE
// ... COMMIT. In WAL mode a commit is appended to the -wal file before
// sqlite3_step returns; a killed process loses nothing that was committed
// because the bytes are already in the kernel. Against a power cut or kernel
// crash the WAL is fsynced after every commit, on a worker thread
// (synchronous=NORMAL for SQLite itself): a sync takes 3 to 13 ms on a busy
// disk, and a fast-forward run buys hundreds of times a second, so the frame
// must not wait for it. Syncs asked for while one runs or waits are done as
// one, and a background sync starts no sooner than kSyncPaceMs (50 ms) after
// the one before started: a fast-forward run's thousand commits a second
// share twenty syncs instead of each taking its own on the game's core,
// while a person, who buys a few times a second at most, gets the first
// sync at once. So a commit is durable within 50 ms plus one sync. Waiting
// for durability (syncAndWait, the close) skips the pause.
// Without threads (the browser) every commit syncs itself (FULL).
//
// Corruption is checked once at open (quick_check); a store that fails it is
// renamed aside with its -wal/-shm so it can still be inspected or salvaged.
//
// Locking: another process holding the file (a second copy of the game, a
// tool) must not stall the frame, so commits wait only kWriteTimeoutMs. A
// commit that fails keeps its values held; they are read from memory and
// retried once kRetryIntervalMs has passed, and the log says when the store
// was busy and when it took the held values.
#include "kelp/base/UserDefault.h"

#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"
#include "kelp/base/Product.h"
#include "kelp/base/NumberText.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
#ifdef __EMSCRIPTEN__
constexpr bool kSyncsItself = true;
#else
constexpr bool kSyncsItself = false;
#endif

void syncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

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

// Why a store could not be used. Only a file proven damaged is moved aside: a
// store that is merely locked by another process, in a read-only folder or on
// a full disk (SQLITE_CANTOPEN, SQLITE_READONLY, SQLITE_FULL, SQLITE_BUSY) is
// left alone and shown read-only.
struct OpenFailure {
    std::string reason;
    bool brokenFile = false;
    /// The file is a sound database whose kv table cannot take writes (no
    /// unique key, a view): its rows are copied into the fresh store.
    bool salvage = false;
};

bool isBrokenFileCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

constexpr const char* kUpsertSql =
    "INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";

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
    rc = sqlite3_prepare_v2(db, "SELECT type FROM sqlite_master WHERE name = 'kv' ORDER BY type = 'table' DESC", -1,
                            &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    const unsigned char* kvType = rc == SQLITE_ROW ? sqlite3_column_text(st, 0) : nullptr;
    const std::string kind = kvType ? reinterpret_cast<const char*>(kvType) : "";
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failure(db, rc, "");
    if (!kind.empty() && kind != "table") {
        // A view (or an index) named kv passes every read and fails every
        // write, session after session.
        OpenFailure f{"kv is a " + kind + ", not a table", true};
        f.salvage = kind == "view";
        return f;
    }
    if (!kind.empty()) {
        st = nullptr;
        rc = sqlite3_prepare_v2(db, "SELECT key, value FROM kv LIMIT 1", -1, &st, nullptr);
        bool shapeOk = rc == SQLITE_OK;
        if (shapeOk) rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (!shapeOk) return OpenFailure{std::string("table kv has another shape: ") + sqlite3_errmsg(db), true};
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failure(db, rc, "table kv: ");
        // Every write is an upsert on the key: without a unique key on it the
        // statement does not even prepare. Preparing writes nothing.
        st = nullptr;
        rc = sqlite3_prepare_v2(db, kUpsertSql, -1, &st, nullptr);
        sqlite3_finalize(st);
        if (rc != SQLITE_OK) {
            OpenFailure f{std::string("table kv has no unique key: ") + sqlite3_errmsg(db), true};
            f.salvage = true;
            return f;
        }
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
    if ((rc = exec(db, kSyncsItself ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL")) != SQLITE_OK)
        return failure(db, rc, "");
    if ((rc = exec(db, "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value)")) != SQLITE_OK)
        return failure(db, rc, "");
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return OpenFailure{};
}

// `create`: make the file when it is absent. The save itself is only ever
// created by createFresh, so a failed first launch leaves no empty file.
sqlite3* openDb(const std::string& path, int busyTimeoutMs, OpenFailure& error, bool create = true) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(
        path.c_str(), &db, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_FULLMUTEX, nullptr);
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

// One use of a kept statement: reset when done, so no read stays open (an
// open read would hold back the WAL's checkpoints) and no binding lingers.
struct Use {
    sqlite3_stmt* st;
    explicit Use(sqlite3_stmt* s) : st(s) {}
    ~Use() {
        if (st) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
};

int clampToInt(long long v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v); }

int clampToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return static_cast<int>(v);
}

long long steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool isEmptyFile(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

// Builds a new store beside `path` and renames it into place, so a kill
// during the first launch leaves either no store or a whole one, never an
// empty file that would look like a lost save. A build that fails (a full
// disk, a read-only folder) leaves nothing behind; the reason is in `why`.
bool createFresh(const std::string& path, int busyTimeoutMs, std::string* why = nullptr) {
    const std::string tmp = path + ".new";
    auto removeTmp = [&tmp] {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((tmp + suffix).c_str());
    };
    removeTmp();
    OpenFailure error;
    sqlite3* db = openDb(tmp, busyTimeoutMs, error);
    // Back to a rollback journal for the rename: a WAL would stay named after
    // the temporary file. The real open switches it to WAL again.
    const bool built = db && exec(db, "PRAGMA journal_mode=DELETE") == SQLITE_OK;
    const std::string reason = db ? sqlite3_errmsg(db) : error.reason;
    if (db) sqlite3_close_v2(db);
    // A file without its schema (only what a full disk let through) must not
    // take the save's name.
    struct stat st;
    if (!built || ::stat(tmp.c_str(), &st) != 0 || st.st_size == 0) {
        if (why) *why = reason.empty() || reason == "not an error" ? "the new store could not be written" : reason;
        removeTmp();
        return false;
    }
    syncFile(tmp);
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        if (why) *why = std::strerror(errno);
        removeTmp();
        return false;
    }
    size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash ? slash : 1);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

bool copyFile(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    char buf[65536];
    while (ok) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n == 0) break;
        ok = n > 0 && ::write(out, buf, static_cast<size_t>(n)) == n;
    }
    ::close(in);
    if (out >= 0 && ::close(out) != 0) ok = false;
    return ok;
}

bool isRegularFile(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void removeView(const std::string& dir) {
    if (dir.empty()) return;
    for (const char* name : {"/save.sqlite", "/save.sqlite-wal", "/save.sqlite-shm", "/save.sqlite-journal"})
        ::unlink((dir + name).c_str());
    ::rmdir(dir.c_str());
}

// A view of a store this process may not write (another process holds it
// exclusively, its folder is read-only, the disk is full): its files copied
// into a private folder and opened there, so the progress shows; an
// unfinished journal or the WAL is applied to the copy, never to the store.
// Without room for a copy the main file is read into memory (the WAL's last
// commits are then not seen). `dir` is the folder to remove at close.
sqlite3* openView(const std::string& path, std::string& dir, std::string& why) {
    dir.clear();
    const char* tmpEnv = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmpEnv && *tmpEnv ? tmpEnv : "/tmp") + "/" + product().name + "-save-view-XXXXXX";
    if (::mkdtemp(tmpl.data())) {
        dir = tmpl;
        const std::string copy = dir + "/save.sqlite";
        bool ok = copyFile(path, copy);
        for (const char* suffix : {"-wal", "-journal"})
            if (ok && isRegularFile(path + suffix)) ok = copyFile(path + suffix, copy + suffix);
        OpenFailure error;
        sqlite3* db = ok ? openDb(copy, 100, error, false) : nullptr;
        if (db) return db;
        why = ok ? error.reason : "no room for a copy";
        removeView(dir);
        dir.clear();
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return nullptr;
    }
    std::string bytes;
    char buf[65536];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<size_t>(n));
    ::close(fd);
    sqlite3* db = nullptr;
    if (bytes.empty() ||
        sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        why = "cannot read it";
        return nullptr;
    }
    auto* image = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
    if (image) std::memcpy(image, bytes.data(), bytes.size());
    // A WAL-mode file says so in its header (bytes 18 and 19 are 2); a copy
    // in memory has no WAL, so it is read as a rollback-journal file.
    if (image && bytes.size() >= 20 && image[18] == 2) image[18] = image[19] = 1;
    if (!image || sqlite3_deserialize(db, "main", image, static_cast<sqlite3_int64>(bytes.size()),
                                      static_cast<sqlite3_int64>(bytes.size()),
                                      SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) != SQLITE_OK) {
        why = sqlite3_errmsg(db);
        sqlite3_close(db);
        return nullptr;
    }
    OpenFailure error = checkAndPrepare(db, 100);
    if (!error.reason.empty()) {
        why = error.reason;
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// Copies the rows of a store kept aside (its kv a view or without a unique
// key) into the fresh one: the later of two rows for one key wins.
int salvageRows(sqlite3* db, const std::string& aside) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS aside", -1, &st, nullptr) != SQLITE_OK) return -1;
    sqlite3_bind_text(st, 1, aside.c_str(), -1, SQLITE_TRANSIENT);
    const int attached = sqlite3_step(st);
    sqlite3_finalize(st);
    if (attached != SQLITE_DONE) return -1;
    int copied = -1;
    if (exec(db, "BEGIN IMMEDIATE") == SQLITE_OK) {
        if (exec(db, "INSERT OR REPLACE INTO kv(key, value) SELECT key, value FROM aside.kv WHERE key IS NOT NULL") ==
                SQLITE_OK &&
            exec(db, "COMMIT") == SQLITE_OK) {
            copied = sqlite3_changes(db);
        } else {
            exec(db, "ROLLBACK");
        }
    }
    exec(db, "DETACH DATABASE aside");
    return copied;
}

std::function<void()>& writeObserver() {
    static std::function<void()> observer;
    return observer;
}

using Cell = UserDefault::Cell;

Cell integerCell(long long v) {
    Cell c;
    c.type = SQLITE_INTEGER;
    c.integer = v;
    return c;
}

Cell realCell(double v) {
    Cell c;
    c.type = SQLITE_FLOAT;
    c.real = v;
    return c;
}

Cell bytesCell(int type, const void* p, size_t n) {
    Cell c;
    c.type = type;
    if (p && n) c.bytes.assign(static_cast<const char*>(p), n);
    return c;
}

// Binds a held value as parameter `index`.
void bindCell(sqlite3_stmt* st, int index, const Cell& c) {
    switch (c.type) {
    case SQLITE_INTEGER: sqlite3_bind_int64(st, index, c.integer); break;
    case SQLITE_FLOAT: sqlite3_bind_double(st, index, c.real); break;
    case SQLITE_TEXT:
        sqlite3_bind_text(st, index, c.bytes.data(), static_cast<int>(c.bytes.size()), SQLITE_TRANSIENT);
        break;
    default:
        // bind_blob with no bytes would store NULL; a zero-length blob keeps the type.
        if (c.bytes.empty())
            sqlite3_bind_zeroblob(st, index, 0);
        else
            sqlite3_bind_blob(st, index, c.bytes.data(), static_cast<int>(c.bytes.size()), SQLITE_TRANSIENT);
    }
}

// Writes one held value with the kept upsert or delete statement; the SQLite code.
int writeCell(sqlite3_stmt* st, const std::string& key, const Cell& c) {
    if (!st) return SQLITE_ERROR;
    Use s(st);
    sqlite3_bind_text(s.st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (c.type != SQLITE_NULL) bindCell(s.st, 2, c);
    const int rc = sqlite3_step(s.st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

} // namespace

UserDefault& UserDefault::getInstance() {
    auto& slot = sharedSlot();
    if (!slot) slot = std::make_unique<UserDefault>(FileUtils::getInstance().getWritablePath() + "save.sqlite");
    return *slot;
}

void UserDefault::destroyInstance() { sharedSlot().reset(); }

UserDefault::UserDefault(const std::string& filePath, int openTimeoutMs)
    : path_(filePath), openTimeoutMs_(openTimeoutMs) {
    size_t slash = path_.find_last_of('/');
    if (slash != std::string::npos && slash > 0) FileUtils::getInstance().createDirectory(path_.substr(0, slash));

    // An empty file opens as a new database, which would pass a lost save off
    // as a new player without a word; keep it aside like any damaged store.
    if (isEmptyFile(path_) && !(pathExists(path_ + "-wal") && !isEmptyFile(path_ + "-wal"))) {
        std::string aside = moveAside(path_);
        if (!aside.empty())
            log("UserDefault: save store %s is an empty file (0 bytes); moved it to %s and started a fresh store",
                path_.c_str(), aside.c_str());
    }

    onDisk_ = path_ != ":memory:" && path_.rfind("file:", 0) != 0;
    // Something else where the store belongs (a folder) is no store at all.
    struct stat st;
    const bool inTheWay = onDisk_ && ::lstat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode);
    std::string createWhy;
    if (onDisk_ && !pathExists(path_)) createFresh(path_, openTimeoutMs, &createWhy);
    OpenFailure error;
    if (inTheWay) {
        error = OpenFailure{"not a file", true};
    } else if (onDisk_ && !pathExists(path_)) {
        error = OpenFailure{createWhy.empty() ? "cannot create it" : createWhy, false};
    } else {
        db_ = openDb(path_, openTimeoutMs, error, !onDisk_);
    }
    if (!db_ && error.brokenFile && pathExists(path_)) {
        std::string aside = moveAside(path_);
        if (!aside.empty()) {
            log("UserDefault: save store %s is unusable (%s); moved it to %s and started a fresh store", path_.c_str(),
                error.reason.c_str(), aside.c_str());
            const bool salvage = error.salvage;
            if (onDisk_) createFresh(path_, openTimeoutMs, &createWhy);
            db_ = openDb(path_, openTimeoutMs, error, !onDisk_);
            if (db_ && salvage) {
                const int copied = salvageRows(db_, aside);
                if (copied >= 0)
                    log("UserDefault: %d values of %s copied into the fresh store", copied, aside.c_str());
                else
                    log("UserDefault: the values of %s could not be copied: %s", aside.c_str(), sqlite3_errmsg(db_));
            }
        }
    }
    if (!db_ && onDisk_) {
        // Not proven damaged: locked by another process, a read-only folder, a
        // full disk. The progress shows from a view of the file; the writes
        // are held and the store is opened for writing again at each retry.
        readOnly_ = true;
        busyLogged_ = true;
        std::string why = "there is no save yet";
        if (pathExists(path_)) db_ = openView(path_, viewDir_, why);
        const std::string shown =
            db_ ? "its progress is shown read-only" : "starting without its progress (" + why + ")";
        log("UserDefault: cannot write save store %s (%s); %s, changes are held in memory and the store is tried "
            "again every second",
            path_.c_str(), error.reason.c_str(), shown.c_str());
    }
    if (!db_) {
        // Keep the game playable; nothing will survive this run and the log says so.
        if (!onDisk_)
            log("UserDefault: cannot open save store %s (%s); progress of this run will not be saved", path_.c_str(),
                error.reason.c_str());
        db_ = openDb(":memory:", openTimeoutMs, error);
    }
    if (db_) sqlite3_busy_timeout(db_, openTimeoutMs < kWriteTimeoutMs ? openTimeoutMs : kWriteTimeoutMs);
}

bool UserDefault::reattach(int busyTimeoutMs) {
    if (!readOnly_ || !onDisk_) return !readOnly_;
    if (!pathExists(path_) && !createFresh(path_, busyTimeoutMs)) return false;
    OpenFailure error;
    sqlite3* db = openDb(path_, busyTimeoutMs, error, false);
    if (!db && error.brokenFile && pathExists(path_)) {
        // Damaged meanwhile (the view was taken before): as at open.
        std::string aside = moveAside(path_);
        if (aside.empty()) return false;
        log("UserDefault: save store %s is unusable (%s); moved it to %s and started a fresh store", path_.c_str(),
            error.reason.c_str(), aside.c_str());
        if (!createFresh(path_, busyTimeoutMs)) return false;
        db = openDb(path_, busyTimeoutMs, error, false);
    }
    if (!db) return false;
    for (sqlite3_stmt*& st : statements_) {
        sqlite3_finalize(st);
        st = nullptr;
    }
    sqlite3_close_v2(db_);
    removeView(viewDir_);
    viewDir_.clear();
    db_ = db;
    readOnly_ = false;
    sqlite3_busy_timeout(db_, openTimeoutMs_ < kWriteTimeoutMs ? openTimeoutMs_ : kWriteTimeoutMs);
    log("UserDefault: save store %s can be written again", path_.c_str());
    return true;
}

UserDefault::~UserDefault() {
    // A sync still wanted is done first, at once (not after the pause between
    // background syncs); what is committed from here on is synced by the
    // checkpoint of the close.
    {
        std::lock_guard<std::mutex> lock(syncMutex_);
        syncStop_ = true;
    }
    syncWake_.notify_one();
    if (syncer_.joinable()) syncer_.join();
    if (!db_) return;
    depth_ = 0;
    if (!held_.empty()) {
        // Quitting may wait as long as opening did.
        reattach(openTimeoutMs_);
        sqlite3_busy_timeout(db_, openTimeoutMs_);
        if (readOnly_ || !commitHeld(true)) {
            log("UserDefault: %zu values could not be written to %s before closing; they are lost", held_.size(),
                path_.c_str());
        } else if (!kSyncsItself) {
            syncFile(path_ + "-wal");
        }
    }
    for (sqlite3_stmt*& st : statements_) {
        sqlite3_finalize(st);
        st = nullptr;
    }
    sqlite3_close_v2(db_);
    removeView(viewDir_);
}

sqlite3_stmt* UserDefault::statement(Statement which) {
    static const char* const kSql[kStatementCount] = {
        "SELECT value FROM kv WHERE key = ?1",
        "SELECT 1 FROM kv WHERE key = ?1",
        kUpsertSql,
        "DELETE FROM kv WHERE key = ?1",
    };
    sqlite3_stmt*& st = statements_[which];
    if (!st && db_ && sqlite3_prepare_v3(db_, kSql[which], -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        st = nullptr;
    }
    return st;
}

// WAL commits with synchronous=NORMAL are written but not fsynced; the file
// stays consistent either way, only the last commits' durability waits.
UserDefault::Unsynced::Unsynced(UserDefault& store) : store_(store) {
    if (store_.unsyncedDepth_++ == 0 && store_.db_ && kSyncsItself) exec(store_.db_, "PRAGMA synchronous=NORMAL");
}

UserDefault::Unsynced::~Unsynced() {
    if (--store_.unsyncedDepth_ == 0 && store_.db_ && kSyncsItself) exec(store_.db_, "PRAGMA synchronous=FULL");
}

bool UserDefault::syncInBackground() {
    if (kSyncsItself || !db_ || syncing_.load()) return false;
    requestSync();
    return true;
}

void UserDefault::requestSync() {
    if (kSyncsItself || !db_) return;
    {
        std::lock_guard<std::mutex> lock(syncMutex_);
        if (syncStop_) return;
        syncWanted_ = true;
        ++syncAsked_;
        syncing_ = true;
    }
    if (!syncer_.joinable()) syncer_ = std::thread([this] { syncLoop(); });
    syncWake_.notify_one();
}

bool UserDefault::syncAndWait() {
    if (kSyncsItself || !db_) return false;
    std::unique_lock<std::mutex> lock(syncMutex_);
    if (syncStop_) return false;
    syncWanted_ = true;
    syncUrgent_ = true;
    const long target = ++syncAsked_;
    syncing_ = true;
    if (!syncer_.joinable()) syncer_ = std::thread([this] { syncLoop(); });
    syncWake_.notify_one();
    syncFinished_.wait(lock, [this, target] { return syncedUpTo_ >= target; });
    return true;
}

void UserDefault::setSyncPacing(int paceMs, std::function<long long()> clockMs) {
    std::lock_guard<std::mutex> lock(syncMutex_);
    syncPaceMs_ = paceMs;
    syncClock_ = std::move(clockMs);
}

void UserDefault::setSyncObserver(std::function<void()> observer) {
    std::lock_guard<std::mutex> lock(syncMutex_);
    syncObserver_ = std::move(observer);
}

void UserDefault::syncLoop() {
    // The commits are in the -wal file (checkpoints sync what they copy to
    // the main file themselves); an fsync through any descriptor of it
    // writes them out. A file gone meanwhile was checkpointed and synced.
    const std::string wal = path_ + "-wal";
    auto now = [this] { return syncClock_ ? syncClock_() : steadyMs(); };
    std::unique_lock<std::mutex> lock(syncMutex_);
    bool started = false;
    long long lastStartMs = 0;
    for (;;) {
        syncWake_.wait(lock, [this] { return syncWanted_ || syncStop_; });
        if (!syncWanted_) return;
        // Group commit: back-to-back syncs keep the pace apart, and what is
        // committed meanwhile shares the next one. A waiter or the close
        // does not wait for it.
        while (started && !syncStop_ && !syncUrgent_) {
            const long long waitMs = lastStartMs + syncPaceMs_ - now();
            if (waitMs <= 0) break;
            syncWake_.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return syncStop_ || syncUrgent_; });
        }
        syncWanted_ = false;
        syncUrgent_ = false;
        const long covered = syncAsked_;
        started = true;
        lastStartMs = now();
        lock.unlock();
        syncFile(wal);
        ++syncsDone_;
        lock.lock();
        syncedUpTo_ = covered;
        if (!syncWanted_) syncing_ = false;
        syncFinished_.notify_all();
        if (syncObserver_) syncObserver_();
    }
}

void UserDefault::beginTransaction() { ++depth_; }

void UserDefault::endTransaction() {
    if (depth_ == 0) {
        log("UserDefault: endTransaction without a transaction ignored");
        return;
    }
    if (--depth_ == 0) commitHeld(false);
}

bool UserDefault::flush() { return commitHeld(true); }

void UserDefault::put(const char* key, Cell cell) {
    if (!key) {
        log("UserDefault: write without a key ignored");
        return;
    }
    held_[key] = std::move(cell);
    if (depth_ == 0) commitHeld(false);
}

bool UserDefault::commitHeld(bool force) {
    if (held_.empty()) return true;
    if (depth_ > 0 || !db_) return false;
    const long long now = steadyMs();
    if (!force && retryAtMs_ != 0 && now < retryAtMs_) return false;
    if (readOnly_ && !reattach(openTimeoutMs_ < kWriteTimeoutMs ? openTimeoutMs_ : kWriteTimeoutMs)) {
        retryAtMs_ = now + retryIntervalMs_;
        return false;
    }

    int rc = exec(db_, "BEGIN IMMEDIATE");
    std::string failedKey;
    if (rc == SQLITE_OK) {
        for (const auto& [key, cell] : held_) {
            rc = writeCell(statement(cell.type == SQLITE_NULL ? kDelete : kUpsert), key, cell);
            if (rc != SQLITE_OK) {
                failedKey = key;
                break;
            }
        }
        if (rc == SQLITE_OK) rc = exec(db_, "COMMIT");
    }
    if (rc != SQLITE_OK) {
        std::string why = sqlite3_errmsg(db_);
        if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
        retryAtMs_ = now + retryIntervalMs_;
        if (!busyLogged_) {
            busyLogged_ = true;
            const int primary = rc & 0xff;
            log("UserDefault: cannot write %s (%s%s%s); %zu values held in memory and retried%s", path_.c_str(),
                why.c_str(), failedKey.empty() ? "" : ", at key ", failedKey.c_str(), held_.size(),
                primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? " while another process holds the store" : "");
        }
        return false;
    }
    if (busyLogged_) log("UserDefault: %s takes writes again; %zu held values written", path_.c_str(), held_.size());
    busyLogged_ = false;
    retryAtMs_ = 0;
    held_.clear();
    if (unsyncedDepth_ == 0) requestSync();
    if (writeObserver()) writeObserver()();
    return true;
}

bool UserDefault::read(const char* key, Cell& out) {
    if (!key) return false;
    auto it = held_.find(key);
    if (it != held_.end()) {
        if (it->second.type == SQLITE_NULL) return false;
        out = it->second;
        return true;
    }
    if (!db_) return false;
    Use s(statement(kSelectValue));
    if (!s.st) {
        log("UserDefault: read of \"%s\" failed: %s", key, sqlite3_errmsg(db_));
        return false;
    }
    sqlite3_bind_text(s.st, 1, key, -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(s.st);
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) log("UserDefault: read of \"%s\" failed: %s", key, sqlite3_errmsg(db_));
        return false;
    }
    switch (sqlite3_column_type(s.st, 0)) {
    case SQLITE_INTEGER: out = integerCell(sqlite3_column_int64(s.st, 0)); return true;
    case SQLITE_FLOAT: out = realCell(sqlite3_column_double(s.st, 0)); return true;
    case SQLITE_TEXT: {
        const unsigned char* t = sqlite3_column_text(s.st, 0);
        out = bytesCell(SQLITE_TEXT, t, static_cast<size_t>(sqlite3_column_bytes(s.st, 0)));
        return true;
    }
    case SQLITE_BLOB: {
        const void* p = sqlite3_column_blob(s.st, 0);
        out = bytesCell(SQLITE_BLOB, p, static_cast<size_t>(sqlite3_column_bytes(s.st, 0)));
        return true;
    }
    default: return false;
    }
}

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
    Cell c;
    if (!read(key, c)) return defaultValue;
    switch (c.type) {
    case SQLITE_INTEGER: return c.integer != 0;
    case SQLITE_FLOAT: return c.real != 0.0;
    case SQLITE_TEXT: return Value(c.bytes).asBool();
    default: return defaultValue;
    }
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
    Cell c;
    if (!read(key, c)) return defaultValue;
    switch (c.type) {
    case SQLITE_INTEGER: return clampToInt(c.integer);
    case SQLITE_FLOAT: return clampToInt(c.real);
    case SQLITE_TEXT: return Value(c.bytes).asInt();
    default: return defaultValue;
    }
}

float UserDefault::getFloatForKey(const char* key, float defaultValue) {
    return static_cast<float>(getDoubleForKey(key, defaultValue));
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue) {
    Cell c;
    if (!read(key, c)) return defaultValue;
    switch (c.type) {
    case SQLITE_INTEGER: return static_cast<double>(c.integer);
    case SQLITE_FLOAT: return c.real;
    case SQLITE_TEXT: return Value(c.bytes).asDouble();
    default: return defaultValue;
    }
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
    Cell c;
    if (!read(key, c)) return defaultValue;
    switch (c.type) {
    case SQLITE_INTEGER: return std::to_string(c.integer);
    case SQLITE_FLOAT: return shortestText(c.real);
    case SQLITE_TEXT:
    case SQLITE_BLOB: return c.bytes;
    default: return defaultValue;
    }
}

Data UserDefault::getDataForKey(const char* key, const Data& defaultValue) {
    Cell c;
    if (!read(key, c)) return defaultValue;
    if (c.type == SQLITE_BLOB || c.type == SQLITE_TEXT) return Data(c.bytes.begin(), c.bytes.end());
    return defaultValue;
}

void UserDefault::setBoolForKey(const char* key, bool value) { put(key, integerCell(value ? 1 : 0)); }

void UserDefault::setIntegerForKey(const char* key, int value) { put(key, integerCell(value)); }

void UserDefault::setFloatForKey(const char* key, float value) { put(key, realCell(value)); }

void UserDefault::setDoubleForKey(const char* key, double value) { put(key, realCell(value)); }

void UserDefault::setStringForKey(const char* key, const std::string& value) {
    put(key, bytesCell(SQLITE_TEXT, value.data(), value.size()));
}

void UserDefault::setDataForKey(const char* key, const Data& value) {
    put(key, bytesCell(SQLITE_BLOB, value.data(), value.size()));
}

bool UserDefault::hasKey(const char* key) {
    if (!key) return false;
    auto it = held_.find(key);
    if (it != held_.end()) return it->second.type != SQLITE_NULL;
    if (!db_) return false;
    Use s(statement(kSelectKey));
    if (!s.st) return false;
    sqlite3_bind_text(s.st, 1, key, -1, SQLITE_TRANSIENT);
    return sqlite3_step(s.st) == SQLITE_ROW;
}

std::vector<std::string> UserDefault::keys() {
    std::vector<std::string> out;
    if (db_) {
        Stmt s;
        if (sqlite3_prepare_v2(db_, "SELECT key FROM kv ORDER BY key", -1, &s.st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(s.st) == SQLITE_ROW) {
                const unsigned char* t = sqlite3_column_text(s.st, 0);
                if (t)
                    out.emplace_back(reinterpret_cast<const char*>(t),
                                     static_cast<size_t>(sqlite3_column_bytes(s.st, 0)));
            }
        } else {
            log("UserDefault: cannot list the keys of %s: %s", path_.c_str(), sqlite3_errmsg(db_));
        }
    }
    for (const auto& [key, cell] : held_) {
        auto at = std::lower_bound(out.begin(), out.end(), key);
        const bool stored = at != out.end() && *at == key;
        if (cell.type == SQLITE_NULL && stored) out.erase(at);
        if (cell.type != SQLITE_NULL && !stored) out.insert(at, key);
    }
    return out;
}

void UserDefault::deleteValueForKey(const char* key) {
    Cell gone;
    gone.type = SQLITE_NULL;
    put(key, std::move(gone));
}

void UserDefault::setWriteObserver(std::function<void()> observer) { writeObserver() = std::move(observer); }

static_assert(UserDefault::kInteger == SQLITE_INTEGER && UserDefault::kReal == SQLITE_FLOAT &&
              UserDefault::kText == SQLITE_TEXT && UserDefault::kBlob == SQLITE_BLOB &&
              UserDefault::kDeleted == SQLITE_NULL);

} // namespace kelp
