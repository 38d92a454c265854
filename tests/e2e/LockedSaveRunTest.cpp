// The real game started on a save another program holds exclusively: it must
// show the saved stage (not start a new player), log that progress
// cannot be saved and leave the save where it is. (Writing the held progress
// once the save is free is the store's own test.)
#include "support/GameRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string readLogFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int storedStage(const std::string& file) {
    sqlite3* db = nullptr;
    int stage = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = 'StageId'", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            stage = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return stage;
}

} // namespace

TEST(LockedSaveRun, AnExclusivelyHeldSaveShowsItsStageAndIsLeftInPlace) {
    if (!fs::exists(std::string(DEEPSHOT_BINARY_DIR) + "/deepshot-econ")) GTEST_SKIP() << "the tools are not built";
    testsupport::TempDir dir;
    const std::string save = (dir.path() / "save").string();
    const std::string prepare =
        std::string(DEEPSHOT_BINARY_DIR) + "/deepshot-econ --stage 37 prepare --out '" + save + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(prepare.c_str()), 0);
    const std::string file = save + "/save.sqlite";
    ASSERT_EQ(storedStage(file), 37);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN IMMEDIATE; DELETE FROM kv WHERE key = 'x';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const std::string log = (dir.path() / "log.txt").string();
    const std::string args =
        "--headless --no-render --fixed-dt --seed 4 --autoplay --seconds 30 --data-dir '" + save + "' 2>'" + log + "'";
    RunResult held = runGame(args, "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
    ASSERT_EQ(held.exitCode, 0) << readLogFile(log);
    EXPECT_NE(held.out.find("summary: stage=3"), std::string::npos) << held.out; // 37 or past it, not 1
    EXPECT_EQ(held.out.find("summary: stage=1 "), std::string::npos) << held.out;
    EXPECT_NE(readLogFile(log).find("its progress is shown read-only"), std::string::npos) << readLogFile(log);
    EXPECT_EQ(readLogFile(log).find("unusable"), std::string::npos) << readLogFile(log);
    for (const auto& e : fs::directory_iterator(save))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(storedStage(file), 37); // nothing reached it while it was held
}
