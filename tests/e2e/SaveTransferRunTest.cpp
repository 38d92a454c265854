// --export-save and --import-save as a player uses them: progress played in
// one save folder moves to another through the file and plays on at the
// same stage; a damaged file is refused with exit status 1 and the save left
// as it was; exporting a folder without a save writes nothing.
#include "support/GameRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

/// Every key of the save with its type and value as text.
std::map<std::string, std::string> keysOf(const fs::path& save) {
    std::map<std::string, std::string> kv;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(save.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand out a handle even when opening fails, so it is closed here too. The
        // caller then gets an empty map, the same as for a save without keys.
        sqlite3_close(db);
        return kv;
    }
    sqlite3_stmt* st = nullptr;
    // The type is kept beside the quoted value so that a changed type counts as a difference: the
    // number 5 reads "integer 5" and the text 5 reads "text '5'". quote() also gives readable text
    // for NULL and blobs.
    if (sqlite3_prepare_v2(db, "SELECT key, typeof(value), quote(value) FROM kv", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            kv[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) + " " +
                reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        }
    }
    // The statement must go before the connection, because sqlite3_close refuses while one is
    // open. Finalizing a null statement does nothing.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return kv;
}

// Finds the first " name=value" in the output: "summary: stage=12 ..." gives "12" for stage. The
// leading space keeps a longer name that ends the same way from matching. An absent name gives an
// empty string.
std::string field(const std::string& out, const std::string& name) {
    std::smatch m;
    return std::regex_search(out, m, std::regex(" " + name + "=([^ \n]+)")) ? std::string(m[1]) : "";
}

// Googletest builds a new fixture for each test, so each has its own tmp_ and the folder names can
// repeat between tests.
class SaveTransferRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(DEEPSHOT_BINARY_DIR) + "/deepshot")) GTEST_SKIP() << "the game is not built";
        if (!fs::exists(std::string(DEEPSHOT_RESOURCES_DIR) + "/Images/Game/BattleObject1.plist"))
            GTEST_SKIP() << "content not generated";
    }
    // Only builds a path, for folders and files alike; nothing is created.
    std::string dir(const char* name) const { return (tmp_.path() / name).string(); }
    // Log and normal output both end up in out, where the tests look for messages.
    static RunResult game(const std::string& args) { return runGame(args + " 2>&1", "SDL_AUDIODRIVER=dummy"); }

    testsupport::TempDir tmp_;
};

TEST_F(SaveTransferRun, ProgressMovesToAnotherSaveFolderAndPlaysOnAtTheSameStage) {
    RunResult played =
        game("--no-render --fixed-dt --seed 1 --autoplay --seconds 240 --data-dir '" + dir("first") + "'");
    ASSERT_EQ(played.exitCode, 0) << played.out;
    const std::string stage = field(played.out, "stage");
    ASSERT_NE(stage, "");
    // A new save starts at stage 1, so a run that never left it could not tell a moved save from a
    // fresh one.
    ASSERT_NE(stage, "1") << "the bot should have passed a stage: " << played.out;

    const std::string file = dir("moved.json");
    RunResult exported = game("--data-dir '" + dir("first") + "' --export-save '" + file + "'");
    ASSERT_EQ(exported.exitCode, 0) << exported.out;
    EXPECT_NE(exported.out.find("exported "), std::string::npos) << exported.out;

    // Nothing has used the second folder yet, so this import also covers a target without a save.
    RunResult imported = game("--data-dir '" + dir("second") + "' --import-save '" + file + "'");
    ASSERT_EQ(imported.exitCode, 0) << imported.out;
    EXPECT_NE(imported.out.find("there was no save before"), std::string::npos) << imported.out;
    const auto firstKeys = keysOf(dir("first") + "/save.sqlite");
    // keysOf gives an empty map for a save it cannot read, and two empty maps would be equal; the
    // lower bound rules that out.
    EXPECT_GE(firstKeys.size(), 10u);
    EXPECT_EQ(keysOf(dir("second") + "/save.sqlite"), firstKeys);

    // Both saves go on from the same stage.
    for (const char* folder : {"first", "second"}) {
        // Two seconds without the bot, so that the stage reported is the one loaded and not one
        // reached by playing.
        RunResult on = game("--no-render --fixed-dt --seed 2 --seconds 2 --data-dir '" + dir(folder) + "'");
        ASSERT_EQ(on.exitCode, 0) << on.out;
        EXPECT_EQ(field(on.out, "stage"), stage) << folder;
    }
}

TEST_F(SaveTransferRun, ADamagedFileIsRefusedWithExitStatusOneAndTheSaveUnchanged) {
    ASSERT_EQ(game("--no-render --fixed-dt --seed 1 --autoplay --seconds 30 --data-dir '" + dir("save") + "'").exitCode,
              0);
    const std::string file = dir("moved.json");
    ASSERT_EQ(game("--data-dir '" + dir("save") + "' --export-save '" + file + "'").exitCode, 0);
    // Taken after the export, so that the later comparison sees only what the refused import did.
    const auto before = keysOf(dir("save") + "/save.sqlite");

    std::ifstream in(file);
    std::stringstream whole;
    whole << in.rdbuf();
    // Keeps the first third, for example 300 of 900 bytes, so the file begins well but has no end.
    const std::string cut = whole.str().substr(0, whole.str().size() / 3);
    std::ofstream(dir("cut.json")) << cut;
    RunResult refused = game("--data-dir '" + dir("save") + "' --import-save '" + dir("cut.json") + "'");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.out.find("cut short"), std::string::npos) << refused.out;
    EXPECT_NE(refused.out.find("the save is unchanged"), std::string::npos) << refused.out;
    EXPECT_EQ(keysOf(dir("save") + "/save.sqlite"), before);
    // rfind with position 0 matches only at the start of the name, so npos means the entry is no
    // backup. A refused import must not leave one behind.
    for (const auto& e : fs::directory_iterator(dir("save")))
        EXPECT_EQ(e.path().filename().string().rfind("save-backup-", 0), std::string::npos) << e.path();

    // Asking for both transfers at once is a usage error with status 2, distinct from the 1 of a
    // refused transfer.
    RunResult both = game("--data-dir '" + dir("save") + "' --import-save '" + file + "' --export-save x.json");
    EXPECT_EQ(both.exitCode, 2) << both.out;

    // The folder "empty" was never created, so there is nothing to export and no output file may
    // appear.
    RunResult nothing = game("--data-dir '" + dir("empty") + "' --export-save '" + dir("empty.json") + "'");
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_NE(nothing.out.find("there is no save"), std::string::npos) << nothing.out;
    EXPECT_FALSE(fs::exists(dir("empty.json")));

    // The real import keeps the save it replaces beside it.
    RunResult again = game("--data-dir '" + dir("save") + "' --import-save '" + file + "'");
    ASSERT_EQ(again.exitCode, 0) << again.out;
    EXPECT_NE(again.out.find("save-backup-"), std::string::npos) << again.out;
}

TEST_F(SaveTransferRun, AnImportWaitsUntilNoGameIsPlayingOnThatSave) {
    ASSERT_EQ(game("--no-render --fixed-dt --seed 1 --seconds 5 --data-dir '" + dir("save") + "'").exitCode, 0);
    const std::string file = dir("moved.json");
    ASSERT_EQ(game("--data-dir '" + dir("save") + "' --export-save '" + file + "'").exitCode, 0);

    // A game playing on the save in real time, in the background.
    const std::string err = dir("playing.log"), pidFile = dir("playing.pid");
    // Without --fixed-dt the game runs in real time. The shell puts it in the background, writes
    // its process id and returns at once, so status 0 says nothing about whether the game came up;
    // the log is watched for that.
    ASSERT_EQ(std::system(("SDL_AUDIODRIVER=dummy '" + std::string(DEEPSHOT_BINARY_DIR) +
                           "/deepshot' --no-render --seconds 4 --data-dir '" + dir("save") + "' >/dev/null 2>'" + err +
                           "' & echo $! >'" + pidFile + "'")
                              .c_str()),
              0);
    // Opens the file anew on each call, so it sees what the game has written since the last look.
    auto logHas = [&](const char* text) {
        std::ifstream in(err);
        std::stringstream s;
        s << in.rdbuf();
        return s.str().find(text) != std::string::npos;
    };
    // Waits at most 200 x 50 ms = 10 s. Importing before this line is logged could find the save
    // not yet in use.
    for (int i = 0; i < 200 && !logHas("StartLogoScene init"); ++i) ::usleep(50 * 1000);
    ASSERT_TRUE(logHas("StartLogoScene init")) << "the background game did not start";
    const auto before = keysOf(dir("save") + "/save.sqlite");
    // This has to run within the four seconds the background game plays.
    RunResult busy = game("--data-dir '" + dir("save") + "' --import-save '" + file + "'");
    EXPECT_EQ(busy.exitCode, 1) << busy.out;
    EXPECT_NE(busy.out.find("in use by a running game"), std::string::npos) << busy.out;
    EXPECT_EQ(keysOf(dir("save") + "/save.sqlite"), before);

    long pid = 0;
    std::ifstream(pidFile) >> pid;
    // An unreadable pid file leaves 0, and kill with 0 would address this test's own process
    // group.
    ASSERT_GT(pid, 0);
    // Signal 0 sends nothing and only asks whether the process exists. The game is the child of a
    // shell that has already ended, so it cannot be waited for directly; the limit is 300 x 100 ms
    // = 30 s.
    for (int i = 0; i < 300 && ::kill(static_cast<pid_t>(pid), 0) == 0; ++i) ::usleep(100 * 1000);
    // The same command that was refused above, now that the save is free.
    RunResult after = game("--data-dir '" + dir("save") + "' --import-save '" + file + "'");
    EXPECT_EQ(after.exitCode, 0) << after.out;
}

} // namespace
