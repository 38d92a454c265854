// Crash points: a scripted session that earns, pays, levels up and moves on
// stages runs in a forked child whose every file write, truncate and sync goes
// through a counting SQLite VFS; the child kills itself with SIGKILL just
// before the K-th one. For every K the save is reopened and must pass its
// integrity check, be left where it is (nothing moved aside, no fallback
// line) and hold exactly the state after the last finished step or after the
// step that was under way: no group of keys torn, no coin or level lost.
//
// The VFS skips the real fsync: a killed process loses nothing the kernel
// already has, and skipping it keeps a few hundred sessions fast.
#include "support/ProgressTestSupport.h"

#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "progress/Purchase.h"

#include <sqlite3.h>

#include <csignal>
#include <functional>
#include <cstring>
#include <sstream>
#include <sys/wait.h>

namespace {

// ---- the counting VFS ----------------------------------------------------------

sqlite3_vfs* g_real = nullptr;
long long g_ops = 0;    // writes, truncates and syncs so far
long long g_killAt = 0; // 0 = never
bool g_registered = false;

struct CountingFile {
    sqlite3_file base;
    sqlite3_file* real; // follows this struct in the same allocation
};

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<CountingFile*>(f)->real; }

void countOp() {
    if (g_killAt > 0 && ++g_ops >= g_killAt) ::kill(::getpid(), SIGKILL);
    if (g_killAt == 0) ++g_ops;
}

int fClose(sqlite3_file* f) {
    sqlite3_file* r = realOf(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int fRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xRead(realOf(f), p, n, o); }
int fWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
    countOp();
    return realOf(f)->pMethods->xWrite(realOf(f), p, n, o);
}
int fTruncate(sqlite3_file* f, sqlite3_int64 size) {
    countOp();
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int fSync(sqlite3_file*, int) {
    countOp();
    return SQLITE_OK;
}
int fFileSize(sqlite3_file* f, sqlite3_int64* s) { return realOf(f)->pMethods->xFileSize(realOf(f), s); }
int fLock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int fUnlock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int fCheckReserved(sqlite3_file* f, int* r) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), r); }
int fFileControl(sqlite3_file* f, int op, void* a) { return realOf(f)->pMethods->xFileControl(realOf(f), op, a); }
int fSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int fDeviceChars(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int fShmMap(sqlite3_file* f, int i, int sz, int ext, void volatile** pp) {
    return realOf(f)->pMethods->xShmMap(realOf(f), i, sz, ext, pp);
}
int fShmLock(sqlite3_file* f, int o, int n, int fl) { return realOf(f)->pMethods->xShmLock(realOf(f), o, n, fl); }
void fShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int fShmUnmap(sqlite3_file* f, int del) { return realOf(f)->pMethods->xShmUnmap(realOf(f), del); }

const sqlite3_io_methods kMethods = {
    2,        fClose,      fRead,          fWrite,       fTruncate,   fSync,        fFileSize,
    fLock,    fUnlock,     fCheckReserved, fFileControl, fSectorSize, fDeviceChars, fShmMap,
    fShmLock, fShmBarrier, fShmUnmap,      nullptr,      nullptr};

int vOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* cf = reinterpret_cast<CountingFile*>(f);
    cf->real = reinterpret_cast<sqlite3_file*>(cf + 1);
    int rc = g_real->xOpen(g_real, name, cf->real, flags, outFlags);
    cf->base.pMethods = cf->real->pMethods ? &kMethods : nullptr;
    return rc;
}

sqlite3_vfs g_vfs;

void useCountingVfs(long long killAt) {
    g_killAt = killAt;
    g_ops = 0;
    if (g_registered) return;
    g_real = sqlite3_vfs_find(nullptr);
    g_vfs = *g_real;
    g_vfs.iVersion = g_real->iVersion;
    g_vfs.szOsFile = static_cast<int>(sizeof(CountingFile)) + g_real->szOsFile;
    g_vfs.zName = "counting";
    g_vfs.xOpen = vOpen;
    sqlite3_vfs_register(&g_vfs, 1);
    g_registered = true;
}

// ---- the session ------------------------------------------------------------------

// What must agree after a crash, read from the progress classes.
struct Snapshot {
    float coin = 0;
    int coinBase = 0;
    int main = 0;
    int vice[3] = {};
    int stage = 0;
    int crystals = 0;

    bool operator==(const Snapshot& o) const {
        return coin == o.coin && coinBase == o.coinBase && main == o.main && vice[0] == o.vice[0] &&
               vice[1] == o.vice[1] && vice[2] == o.vice[2] && stage == o.stage && crystals == o.crystals;
    }
    std::string text() const {
        std::ostringstream os;
        os << coin << ":" << coinBase << " main " << main << " vice " << vice[0] << "," << vice[1] << "," << vice[2]
           << " stage " << stage << " crystals " << crystals;
        return os.str();
    }
};

Snapshot snapshot() {
    Snapshot s;
    const BigNumInfo c = GameData::sharedGameData()->GetMyCoin();
    s.coin = c.value;
    s.coinBase = c.base;
    s.main = CannonData::getInstance()->getMainCannonInfo().level;
    for (int slot = 1; slot <= 3; ++slot) s.vice[slot - 1] = CannonData::getInstance()->getViceCannonLevel(slot);
    s.stage = GameData::sharedGameData()->GetStageId();
    s.crystals = GameData::sharedGameData()->GetCrystalNum();
    return s;
}

// Pays `price` for what `grant` gives, through the purchase every row makes: both or neither.
void buy(BigNumInfo price, const std::function<void()>& grant) { purchase::withCoins(price, grant); }

// Runs the session, calling `step` after each finished step.
template <class Step>
void runSession(Step step) {
    GameData* data = GameData::sharedGameData();
    CannonData* cannons = CannonData::getInstance();
    for (int round = 0; round < 24; ++round) {
        // Catches worth a few hundred coins, growing by thousands every few
        // rounds, so the total crosses bases both ways.
        data->AddMyCoinInMemory(173.25f + 91.0f * static_cast<float>(round % 5), round / 4);
        data->SaveCoin();
        step();
        buy(cannons->getMainTenUpgradeCost(), [&] { cannons->addMainCannonLevel(10); });
        step();
        const int slot = round % 3 + 1;
        if (cannons->getViceCannonLevel(slot) == 0)
            buy(cannons->getViceCannonCost(slot), [&] { cannons->AddViceCannonLevel(slot, 1); });
        else
            buy(cannons->getViceCannonCostByLevelAndIdx(cannons->getViceCannonLevel(slot), slot),
                [&] { cannons->AddViceCannonLevel(slot, 1); });
        step();
        if (round % 2 == 1) {
            data->SetStageId(data->GetStageId() + 1);
            step();
        }
    }
}

class CrashPointTest : public testsupport::ProgressTest {
protected:
    // The snapshots a session reports before it dies at `killAt` (0: never);
    // `ops` gets the count of file operations of a whole session.
    std::vector<Snapshot> runChild(long long killAt, long long* ops, int* status) {
        ProgressStore::releaseAll();
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            useCountingVfs(killAt);
            {
                kelp::UserDefault store(dir_ + "/save.sqlite");
                ProgressStore::use(&store);
                auto send = [&] {
                    Snapshot s = snapshot();
                    if (::write(fds[1], &s, sizeof s) != static_cast<ssize_t>(sizeof s)) ::_exit(3);
                };
                send(); // the state at start
                runSession(send);
                ProgressStore::releaseAll();
            }
            long long total = g_ops;
            if (::write(fds[1], &total, sizeof total) != static_cast<ssize_t>(sizeof total)) ::_exit(3);
            ::_exit(0);
        }
        ::close(fds[1]);
        std::vector<Snapshot> got;
        std::string bytes;
        char buf[4096];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<size_t>(n));
        ::close(fds[0]);
        ::waitpid(pid, status, 0);
        size_t at = 0;
        for (; at + sizeof(Snapshot) <= bytes.size(); at += sizeof(Snapshot)) {
            Snapshot s;
            std::memcpy(&s, bytes.data() + at, sizeof s);
            got.push_back(s);
        }
        if (ops && bytes.size() - at == sizeof(long long)) std::memcpy(ops, bytes.data() + at, sizeof(long long));
        return got;
    }

    void removeSave() {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            std::error_code ec;
            std::filesystem::remove(dir_ + "/save.sqlite" + suffix, ec);
        }
    }

    std::string integrity() {
        sqlite3* db = nullptr;
        std::string out;
        if (sqlite3_open_v2((dir_ + "/save.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return out;
    }
};

TEST_F(CrashPointTest, EveryKillPointKeepsACommittedState) {
    // The store the fixture opened is not the session's.
    ProgressStore::releaseAll();
    ProgressStore::use(nullptr);
    removeSave();

    long long total = 0;
    int status = 0;
    const std::vector<Snapshot> steps = runChild(0, &total, &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_GT(steps.size(), 60u);
    ASSERT_GT(total, 60);
    // The session is worth testing: it crosses coin bases, buys both kinds
    // of cannon and moves stages.
    EXPECT_GE(steps.back().main, 100);
    EXPECT_GT(steps.back().vice[2], 1);
    EXPECT_GE(steps.back().stage, 10);
    EXPECT_GE(steps.back().crystals, 1);
    bool crossedBase = false;
    for (size_t i = 1; i < steps.size(); ++i) crossedBase |= steps[i].coinBase != steps[i - 1].coinBase;
    EXPECT_TRUE(crossedBase);

    int checked = 0;
    for (long long k = 1; k <= total; ++k) {
        SCOPED_TRACE("kill at file operation " + std::to_string(k) + " of " + std::to_string(total));
        removeSave();
        const std::vector<Snapshot> before = runChild(k, nullptr, &status);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the session outlived its kill point";

        clearLog();
        auto store = std::make_unique<kelp::UserDefault>(dir_ + "/save.sqlite");
        ProgressStore::use(store.get());
        const Snapshot after = snapshot();
        ProgressStore::releaseAll();
        ProgressStore::use(nullptr);
        store.reset();

        // Killed while opening the first time, nothing was committed: the
        // state is a new player's, which is also the session's first.
        const size_t done = before.empty() ? 0 : before.size() - 1;
        ASSERT_LT(done, steps.size());
        if (!before.empty()) {
            ASSERT_TRUE(before.back() == steps[done]) << "the session is not deterministic";
        }
        const bool ok = after == steps[done] || (done + 1 < steps.size() && after == steps[done + 1]);
        EXPECT_TRUE(ok) << "found " << after.text() << "\nlast finished " << steps[done].text()
                        << (done + 1 < steps.size() ? "\nunder way " + steps[done + 1].text() : std::string());
        EXPECT_EQ(integrity(), "ok");
        // No store trouble and no damaged value falling back.
        EXPECT_FALSE(logged("UserDefault:") || logged("stored ")) << lines_.front();
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << e.path();
        ++checked;
        if (HasFailure()) break; // one clear report, not hundreds
    }
    EXPECT_EQ(checked, total);
    std::printf("crash points checked: %d\n", checked);
}

} // namespace
