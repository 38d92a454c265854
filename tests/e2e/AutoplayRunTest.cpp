// The whole game as a player's machine runs it: the real executable, started
// headless with the bot, for fifteen minutes of game time. It must finish on
// its own, print its summary line with fish caught, cannon levels bought and
// bosses caught, and leave a save whose keys hold what the game names, with
// well-formed JSON records.
//
// The run uses --no-render (the null renderer): the game logic is the same,
// and software GL would make fifteen minutes of game time take about as long
// in wall time. One process, a few seconds on two cores.
#include "support/GameRun.h"

#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

/// Every key of the save with its value as text ("" for blobs).
std::map<std::string, std::string> readSave(const std::string& file, bool& ok) {
    std::map<std::string, std::string> kv;
    sqlite3* db = nullptr;
    ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    if (ok) ok = sqlite3_prepare_v2(db, "SELECT key, value FROM kv", -1, &st, nullptr) == SQLITE_OK;
    while (ok && sqlite3_step(st) == SQLITE_ROW) {
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const bool blob = sqlite3_column_type(st, 1) == SQLITE_BLOB;
        const char* value = blob ? "" : reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        kv[key ? key : ""] = value ? value : "";
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return kv;
}

std::map<std::string, std::string> summaryFields(const std::string& line) {
    std::map<std::string, std::string> f;
    std::istringstream in(line.substr(line.find(':') + 1));
    std::string item;
    while (in >> item) {
        const size_t eq = item.find('=');
        if (eq != std::string::npos) f[item.substr(0, eq)] = item.substr(eq + 1);
    }
    return f;
}

class AutoplayRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(DEEPSHOT_BINARY_DIR) + "/deepshot")) GTEST_SKIP() << "the game is not built";
        if (!fs::exists(std::string(DEEPSHOT_RESOURCES_DIR) + "/Images/Game/BattleObject1.plist")) {
            GTEST_SKIP() << "content not generated";
        }
        char tmpl[] = "/tmp/deepshot-e2e-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_, ec);
    }
    std::string dir_;
};

TEST_F(AutoplayRun, FifteenMinutesOfAutoplayEndWithProgressAndAWellFormedSave) {
    // The game finds its content beside itself (or through $DEEPSHOT_RESOURCES).
    const RunResult run = runGame("--headless --no-render --autoplay --fixed-dt --seed 1 --seconds 900 --data-dir " +
                                  dir_ + " 2>" + dir_ + "/log.txt");
    ASSERT_EQ(run.exitCode, 0) << "log in " << dir_ << "/log.txt";

    // Exactly one line on stdout: the summary.
    std::string line = run.out;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    ASSERT_EQ(line.find('\n'), std::string::npos) << run.out;
    const std::regex form(R"(summary: stage=\d+ coins=\S+ crystals=\d+ main=\d+ vice=(\d+:\d+(,\d+:\d+)*)? fish=\d+ )"
                          R"(bosses_caught=\d+ bosses_escaped=\d+ skills=0:\d+,1:\d+,2:\d+,3:\d+ shots=\d+)");
    ASSERT_TRUE(std::regex_match(line, form)) << line;
    std::map<std::string, std::string> f = summaryFields(line);
    EXPECT_GT(std::stoi(f["fish"]), 100) << line;
    EXPECT_GT(std::stoi(f["main"]), 1) << line;
    ASSERT_FALSE(f["vice"].empty()) << line;
    EXPECT_GT(std::stoi(f["vice"].substr(f["vice"].find(':') + 1)), 1) << "vice levels bought: " << line;
    EXPECT_GE(std::stoi(f["bosses_caught"]), 3) << line;
    EXPECT_GE(std::stoi(f["stage"]), 4) << line;
    EXPECT_GE(std::stoi(f["skills"].substr(2)), 1) << "the snipe strike at a boss: " << line;

    bool ok = false;
    const std::map<std::string, std::string> save = readSave(dir_ + "/save.sqlite", ok);
    ASSERT_TRUE(ok);
    for (const char* key :
         {"Coin", "CoinBase", "StageId", "guideId", "CrystalNum", "MainCannonInfoLevel", "ViceCannonSkillInfo", "Time",
          "sound", "music", "firstrun", "guideId100", "MainCannonSkillClickTime"}) {
        EXPECT_EQ(save.count(key), 1u) << key;
    }
    // The summary and the save agree: nothing caught was lost at the end.
    EXPECT_EQ(save.at("StageId"), f["stage"]);
    EXPECT_EQ(save.at("MainCannonInfoLevel"), f["main"]);
    EXPECT_GT(std::stoll(save.at("Time")), 1600000000LL);

    for (const auto& [key, value] : save) {
        if (value.empty() || (value[0] != '{' && value[0] != '[')) continue;
        rapidjson::Document doc;
        doc.Parse(value.c_str());
        EXPECT_FALSE(doc.HasParseError()) << key << ": " << value;
    }
    rapidjson::Document vice;
    vice.Parse(save.at("ViceCannonSkillInfo").c_str());
    ASSERT_TRUE(vice.IsObject() && vice.HasMember("ViceCannonSkillInfo") && vice["ViceCannonSkillInfo"].IsArray());
    int builtLevels = 0;
    for (const auto& entry : vice["ViceCannonSkillInfo"].GetArray()) {
        ASSERT_TRUE(entry.HasMember("skillInfo"));
        const auto& info = entry["skillInfo"];
        for (const char* m : {"level", "skillIdx", "idx", "recast", "destroyTime"}) {
            EXPECT_TRUE(info.HasMember(m) && info[m].IsInt()) << m;
        }
        builtLevels += info["level"].GetInt();
    }
    EXPECT_GT(builtLevels, 1);
}

// Without a screen the battle is a function of the seed: the order Box2D
// reports contacts in, the outline's own test and the save's background
// syncs must leave two runs alike.
TEST_F(AutoplayRun, TwoRunsOfOneSeedEndAlike) {
    std::string lines[2];
    for (int i = 0; i < 2; ++i) {
        const std::string dir = dir_ + "/run" + std::to_string(i);
        fs::create_directories(dir);
        const RunResult run =
            runGame("--headless --no-render --autoplay --fixed-dt --seed 3 --seconds 300 --data-dir " + dir + " 2>" +
                    dir + "/log.txt");
        ASSERT_EQ(run.exitCode, 0) << "log in " << dir << "/log.txt";
        lines[i] = run.out;
    }
    ASSERT_NE(lines[0].find("summary: stage="), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0], lines[1]);
}

// A fixed-dt run keeps game time on the game's clock too: cooldowns, timers
// and rewards fall due at the same frames however fast the wall clock runs
// or wherever it stands, so a slow machine (valgrind) or a sped-up clock
// reports the same run.
TEST_F(AutoplayRun, TheWallClockLeavesAFixedDtRunAlone) {
    if (std::system("command -v faketime >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "faketime is missing (scripts/install-deps.sh installs it)";
    }
    const char* asan = std::getenv("ASAN_OPTIONS");
    // libfaketime is preloaded ahead of the sanitizer's runtime.
    const std::string preload =
        "ASAN_OPTIONS=" + std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "verify_asan_link_order=0 ";
    std::string reference;
    for (const char* clock : {"", "+0 x1000", "+40d x20"}) {
        SCOPED_TRACE(*clock ? clock : "the wall clock");
        const std::string dir = dir_ + "/run" + std::to_string(std::hash<std::string>()(clock));
        fs::create_directories(dir);
        const std::string env = *clock ? preload + "faketime -f '" + clock + "'" : "";
        const RunResult run = runGame("--no-render --autoplay --fixed-dt --seed 1 --seconds 900 --data-dir " + dir +
                                          " 2>" + dir + "/log.txt",
                                      env);
        ASSERT_EQ(run.exitCode, 0) << "log in " << dir << "/log.txt";
        ASSERT_NE(run.out.find("summary: stage="), std::string::npos) << run.out;
        if (reference.empty()) reference = run.out;
        EXPECT_EQ(run.out, reference);
    }
}

// Only a rendered run has frame times to tell; the line keeps its form and
// adds them at the end.
TEST_F(AutoplayRun, ARenderedRunEndsItsSummaryWithItsFrameTimes) {
    const RunResult run =
        runGame("--headless --autoplay --fixed-dt --seed 1 --seconds 3 --data-dir " + dir_ + " 2>" + dir_ + "/log.txt");
    ASSERT_EQ(run.exitCode, 0) << "log in " << dir_ << "/log.txt";
    std::smatch m;
    const std::regex form(
        R"(summary: stage=\d+ .* bosses_escaped=\d+ skills=\S+ shots=\d+ frame_ms=(\d+\.\d\d)/(\d+\.\d\d)\n?)");
    ASSERT_TRUE(std::regex_match(run.out, m, form)) << run.out;
    const double median = std::stod(m[1]), p99 = std::stod(m[2]);
    EXPECT_GT(median, 0.0);
    EXPECT_GE(p99, median);
}

// A player's snipe strike keeps cooling across a restart of the game: the
// first run taps it, the second opens the battle with its cooldown going on
// and leaves the stored start time alone.
TEST_F(AutoplayRun, SkillStartTimesSurviveARestart) {
    const std::string taps = " --tap 480,152@3 --tap " + std::string("891,55@4.5");
    RunResult first = runGame("--headless --no-render --fixed-dt --seed 2 --seconds 6 --data-dir " + dir_ + taps +
                              " 2>" + dir_ + "/first.txt");
    ASSERT_EQ(first.exitCode, 0);
    bool ok = false;
    std::map<std::string, std::string> save = readSave(dir_ + "/save.sqlite", ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(save.count("MainCannonSkillClickTime"), 1u) << "the snipe strike was tapped";
    const long long started = std::stoll(save.at("MainCannonSkillClickTime"));
    EXPECT_GT(started, 1600000000LL);

    RunResult second =
        runGame("--headless --no-render --fixed-dt --seed 2 --seconds 4 --data-dir " + dir_ + " --tap 480,152@3 2>&1");
    ASSERT_EQ(second.exitCode, 0);
    const std::regex cooling(R"(skill 0 cooling, (\d+) s left)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(second.out, m, cooling)) << second.out.substr(0, 2000);
    EXPECT_GT(std::stoi(m[1]), 500);
    EXPECT_LE(std::stoi(m[1]), 600);
    save = readSave(dir_ + "/save.sqlite", ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::stoll(save.at("MainCannonSkillClickTime")), started);
}

} // namespace
