// Runs the built deepshot-econ for each command: headers, a few figures
// against the design numbers, the options, the save it must not write, and
// bad arguments.
#include "progress/GodData.h"
#include "progress/ProgressStore.h"

#include "kelp/base/UserDefault.h"

#include "core/BigNumInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string kTool = std::string(DEEPSHOT_BINARY_DIR) + "/deepshot-econ";
// The small set of tables the tool reads unless a test passes another resources folder to run().
const std::string kTable = std::string(DEEPSHOT_TEST_DATA) + "/econ";

// A status of -1 means the tool was not started or was ended by a signal, so a crash never looks
// like an ordinary exit code.
struct Result {
    int status = -1;
    std::vector<std::string> lines; // stdout
    std::string err;
};

// Arguments are passed through the shell, so the tests keep them plain.
Result run(const std::string& args, const std::string& resources = kTable) {
    // One file per process: the plain and sanitizer runs (and other
    // checkouts) may run this test at the same time in the same temp folder.
    const std::string errFile = ::testing::TempDir() + "/econ-stderr-" + std::to_string(::getpid()) + ".txt";
    // popen captures stdout only, so stderr goes through a file. The arguments are unquoted on
    // purpose: the shell splits them into words and removes the quotes callers put around paths.
    const std::string cmd = "DEEPSHOT_RESOURCES='" + resources + "' '" + kTool + "' " + args + " 2>'" + errFile + "'";
    Result r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // Output has been read to its end by now; closing earlier could kill the tool with a broken
    // pipe.
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::istringstream lines(out);
    // A final newline adds no empty line, so lines.size() is the number of rows printed, header
    // included.
    for (std::string l; std::getline(lines, l);) r.lines.push_back(l);
    if (FILE* e = std::fopen(errFile.c_str(), "r")) {
        while ((n = std::fread(buf, 1, sizeof buf, e)) > 0) r.err.append(buf, n);
        std::fclose(e);
    }
    std::remove(errFile.c_str());
    return r;
}

// Splits on each comma with no support for quoting. An empty field after a last comma is dropped,
// so "a,b," gives two fields.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> f;
    std::istringstream s(line);
    for (std::string x; std::getline(s, x, ',');) f.push_back(x);
    return f;
}

// "value:base" against an expected number, relative tolerance.
void expectBig(const std::string& field, float value, int base, float tol = 1e-4f) {
    // The form is a value and a power of 1000: "2.675:1" stands for 2675. A failed assertion here
    // leaves only this helper; the calling test goes on.
    const size_t colon = field.find(':');
    ASSERT_NE(colon, std::string::npos) << field;
    EXPECT_EQ(std::atoi(field.c_str() + colon + 1), base) << field;
    // The fixed 1e-6 matters when the expected value is 0, where the relative tolerance vanishes.
    EXPECT_NEAR(std::strtod(field.substr(0, colon).c_str(), nullptr), value, std::fabs(value) * tol + 1e-6) << field;
}

class EconTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (::access(kTool.c_str(), X_OK) != 0) GTEST_SKIP() << kTool << " is not built";
    }
};

TEST_F(EconTool, Stages) {
    const Result r = run("stages 1 31");
    ASSERT_EQ(r.status, 0) << r.err;
    // Both ends of the range are included: 31 stages and the header. With the header at index 0,
    // lines[n] is stage n.
    ASSERT_EQ(r.lines.size(), 32u);
    EXPECT_EQ(r.lines[0], "stage,base,div,stageHp,monsterHp,monsterHp1,bossHp,fishCoin,boxCoin,bossCoin,bossPercent,"
                          "buyCoin,offline86400");
    const auto s1 = fields(r.lines[1]);
    ASSERT_EQ(s1.size(), 13u);
    EXPECT_EQ(s1[0], "1");
    EXPECT_NEAR(std::strtod(s1[1].c_str(), nullptr), 1.57, 1e-6);
    EXPECT_EQ(s1[2], "1");
    // Stage 1 hit points are 185 x the base 1.57 = 290.45; the two monster columns are a tenth and
    // a hundredth of that.
    expectBig(s1[3], 290.45f, 0);
    expectBig(s1[4], 29.045f, 0);
    expectBig(s1[5], 2.9045f, 0);
    expectBig(s1[7], 20, 0);
    expectBig(s1[12], 0, 0); // no vice cannon, no offline award
    const auto s3 = fields(r.lines[3]);
    expectBig(s3[7], 24, 0);
    const auto s10 = fields(r.lines[10]);
    expectBig(s10[8], 342, 0);
    expectBig(s10[9], 380, 0);
    const auto s31 = fields(r.lines[31]);
    EXPECT_EQ(s31[2], "4");
}

TEST_F(EconTool, StagesWithOptions) {
    // God 20 at level 5 lowers boss hit points by 10 %.
    Result r = run("--god 20=5 stages 1 1");
    ASSERT_EQ(r.status, 0) << r.err;
    // Column 6 is bossHp: 185 x 1.57 = 290.45, less 10 % gives 261.405.
    expectBig(fields(r.lines[1])[6], 185.0f * 0.9f * 1.57f, 0);
    // A vice cannon earns offline: 20 coins x 4.2779 attack / 29.045 hit points a second.
    r = run("--vice 1=1 stages 1 1");
    ASSERT_EQ(r.status, 0) << r.err;
    // One day is 86400 seconds, written as 86.4 with base 1, so the expected field is about
    // 254.5:1. The tolerance is wider because the factors are rounded.
    expectBig(fields(r.lines[1])[12], 20.0f * 4.2779f / 29.045f * 86.4f, 1, 1e-3f);
    // --stage is taken with any command (only the stage figures depend on it).
    r = run("--stage 31 --vice 1=1 vice 1 1 1");
    ASSERT_EQ(r.status, 0) << r.err;
}

TEST_F(EconTool, ShownWritesEveryBigNumberAsThePlayerReadsIt) {
    // The same rows as value:base and as shown: each shown field is the
    // game's own text of that pair, far past zz too (stage 4000's hit points
    // are past what a double holds: 53wwwww, 1000^105), and never an exponent.
    const Result raw = run("stages 1 4000");
    const Result shown = run("--shown stages 1 4000");
    ASSERT_EQ(raw.status, 0) << raw.err;
    ASSERT_EQ(shown.status, 0) << shown.err;
    ASSERT_EQ(shown.lines.size(), raw.lines.size());
    EXPECT_EQ(shown.lines[0], raw.lines[0]);
    // Starts at 1 because the headers were compared above.
    for (size_t i = 1; i < raw.lines.size(); ++i) {
        const auto a = fields(raw.lines[i]), b = fields(shown.lines[i]);
        ASSERT_EQ(a.size(), b.size()) << raw.lines[i];
        for (size_t f = 0; f < a.size(); ++f) {
            const size_t colon = a[f].find(':');
            // Fields without a colon are plain numbers, which --shown must leave alone.
            if (colon == std::string::npos) {
                EXPECT_EQ(b[f], a[f]) << "stage " << i << " field " << f;
                continue;
            }
            // Rebuilds the pair from its printed text, so the expected string comes from the
            // game's own formatter and not from a copy of its rules.
            const BigNumInfo n{std::strtof(a[f].substr(0, colon).c_str(), nullptr),
                               std::atoi(a[f].c_str() + colon + 1)};
            EXPECT_EQ(b[f], GetBigNumInfoExp(n)) << "stage " << i << " field " << f;
            // Any one of these characters fails: E or + would be an exponent, a colon an
            // unconverted pair.
            EXPECT_EQ(b[f].find_first_of("E+:"), std::string::npos) << b[f];
        }
    }
    const auto last = fields(shown.lines.back());
    EXPECT_EQ(last[3], "53wwwww");
    const std::string dir = ::testing::TempDir() + "/econ-shown-" + std::to_string(::getpid());
    const Result prepared = run("--shown --coins 2.5:114 prepare --out '" + dir + "'");
    // Removed before the assertions, since a failing one would leave the test and the folder
    // behind. The output is already held in prepared.
    std::filesystem::remove_all(dir);
    ASSERT_EQ(prepared.status, 0) << prepared.err;
    ASSERT_FALSE(prepared.lines.empty());
    // The fraction of 2.5 is dropped in the shown form. The spaces on both sides pin the whole
    // field.
    EXPECT_NE(prepared.lines[0].find(" coins=2ffffff "), std::string::npos) << prepared.lines[0];
}

TEST_F(EconTool, MainCannon) {
    const Result r = run("main 1 100");
    ASSERT_EQ(r.status, 0) << r.err;
    // Levels 1 to 100 and the header, so lines[n] is level n.
    ASSERT_EQ(r.lines.size(), 101u);
    EXPECT_EQ(r.lines[0], "level,baseAttack,upgradeCost,tenCost,hundredCost,nextAdded,critRate");
    const auto l1 = fields(r.lines[1]);
    expectBig(l1[1], 1.05f, 0);
    expectBig(l1[2], 8.4f, 0, 1e-3f);
    // Compared as text, so the printed form counts too: "2.50" would fail.
    EXPECT_EQ(l1[6], "2.5");
    // About 13150, printed with base 1.
    expectBig(fields(r.lines[100])[1], 13.150126f, 1);
}

TEST_F(EconTool, ViceCannon) {
    const Result r = run("vice 1 0 10");
    ASSERT_EQ(r.status, 0) << r.err;
    // A vice cannon has a level 0, not yet built, so the rows are levels 0 to 10 and lines[n] is
    // level n - 1.
    ASSERT_EQ(r.lines.size(), 12u);
    EXPECT_EQ(r.lines[0], "level,cost,tenCost,attack,nextAdded,skillCost,studySkill");
    const auto l0 = fields(r.lines[1]);
    expectBig(l0[1], 50.31f, 0, 1e-3f); // building it
    expectBig(l0[3], 0, 0);
    // What the next level adds at level 0 must equal the whole attack of level 1, checked two
    // lines below.
    expectBig(l0[4], 4.2779f, 0);
    EXPECT_EQ(l0[6], "-1");
    expectBig(fields(r.lines[2])[3], 4.2779f, 0);
    EXPECT_EQ(fields(r.lines[10])[6], "-1"); // level 9
    // The column holds -1 where a level brings no skill and the skill's number where it does.
    EXPECT_EQ(fields(r.lines[11])[6], "1");  // level 10
}

TEST_F(EconTool, ViceSkillsComeFromTheTable) {
    // The option reads slot=level:skills, here slot 2 at level 5 with one skill learnt. The attack
    // expected in the level 1 row is 4 x 4.2779 x 1.21, about 20.705.
    const Result learnt = run("--vice 2=5:1 vice 2 1 1");
    ASSERT_EQ(learnt.status, 0) << learnt.err;
    // Slot 2 has learnt a skill: its table's all-attack 10 % counts twice.
    expectBig(fields(learnt.lines[1])[3], 4.0f * 4.2779f * 1.1f * 1.1f, 0);

    // With a skill learnt the attack depends on the table, so the tool must fail and name the
    // file.
    const Result missing = run("--vice 2=5:1 vice 2 1 1", "/nonexistent-resources");
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.err.find("ViceCannonSkillInfo.plist"), std::string::npos) << missing.err;

    const Result unlearnt = run("vice 2 1 1", "/nonexistent-resources");
    EXPECT_EQ(unlearnt.status, 0); // nothing learnt: the figures do not need the table
    // The run succeeds but still names the missing file on stderr.
    EXPECT_NE(unlearnt.err.find("ViceCannonSkillInfo.plist"), std::string::npos);
}

TEST_F(EconTool, Gods) {
    const Result r = run("--god 17=5 --god 13=1 gods");
    ASSERT_EQ(r.status, 0) << r.err;
    // A header, gods 1 to 20 and a closing total, so lines[n] is god n and lines[21] the total.
    ASSERT_EQ(r.lines.size(), 22u);
    EXPECT_EQ(r.lines[0], "id,level,skill,attack,upgradeCost,maxLevel,weight");
    const auto g17 = fields(r.lines[17]);
    EXPECT_EQ(g17[0], "17");
    EXPECT_EQ(g17[1], "5");
    EXPECT_EQ(g17[2], "50");
    EXPECT_EQ(g17[5], "25");
    EXPECT_EQ(g17[6], "30");
    EXPECT_EQ(fields(r.lines[13])[4], "1");
    EXPECT_EQ(fields(r.lines[1])[1], "0");
    // A god not owned has level 0 and shows an upgrade cost of 0.
    EXPECT_EQ(fields(r.lines[1])[4], "0");
    const auto total = fields(r.lines[21]);
    // The total row has its own shape, a label and then the sum, so the column names of the header
    // do not apply to it.
    EXPECT_EQ(total[0], "totalAttack");
    EXPECT_NEAR(std::strtod(total[1].c_str(), nullptr), 4.48 + 0.45, 1e-5);
}

TEST_F(EconTool, Skills) {
    const Result r = run("--god 1=4 skills");
    ASSERT_EQ(r.status, 0) << r.err;
    // The header, skills 1 to 3, and then snipe, which has id 0 but is printed last.
    ASSERT_EQ(r.lines.size(), 5u);
    EXPECT_EQ(r.lines[0], "id,level,cost,cdTotal,continueTotal,effect");
    const auto s1 = fields(r.lines[1]);
    EXPECT_EQ(s1[0], "1");
    // Skill 1 keeps its full 600 although god 1 is set; only the snipe row below is lowered, 600
    // less 20 % = 480.
    EXPECT_EQ(s1[3], "600");
    EXPECT_EQ(s1[5], "70");
    expectBig(s1[2], 2.675f, 1);
    EXPECT_EQ(fields(r.lines[2])[4], "30");
    const auto snipe = fields(r.lines[4]);
    EXPECT_EQ(snipe[0], "0");
    EXPECT_EQ(snipe[1], "1");
    expectBig(snipe[2], 41.1346f, 4);
    EXPECT_EQ(snipe[3], "480"); // god 1 at 20 %
    EXPECT_EQ(snipe[4], "0");
    EXPECT_EQ(snipe[5], "210");
}

TEST_F(EconTool, DataDirIsReadButNeverWritten) {
    const std::string dir = ::testing::TempDir() + "/econ-save";
    // Clears what an aborted earlier run may have left, as the folder name is the same every time.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // The inner scope ends the store's life before the tool opens the same file.
        kelp::UserDefault save(dir + "/save.sqlite");
        save.setIntegerForKey("God9", 3);
        save.setIntegerForKey("StageId", 31);
    }
    const Result r = run("--data-dir '" + dir + "' --god 4=2 gods");
    ASSERT_EQ(r.status, 0) << r.err;
    // God 9 comes from the save and god 4 from the option, so both sources are combined in one
    // run.
    EXPECT_EQ(fields(r.lines[9])[1], "3");
    EXPECT_EQ(fields(r.lines[4])[1], "2");
    {
        kelp::UserDefault save(dir + "/save.sqlite");
        // The option must affect the printed figures only and never reach the store.
        EXPECT_FALSE(save.hasKey("God4"));
        EXPECT_EQ(save.getIntegerForKey("StageId"), 31);
    }
    // A folder without a save is an error; carrying on with defaults would print figures for the
    // wrong player.
    const Result missing = run("--data-dir /nonexistent-save-dir gods");
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.err.find("no save store"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST_F(EconTool, PrepareWritesASaveThatTheGameReads) {
    // One per process: other checkouts run this test on the same machine.
    const std::string dir = ::testing::TempDir() + "/econ-prepared-" + std::to_string(::getpid());
    // A leftover save here would make the first prepare refuse to run without --force.
    std::filesystem::remove_all(dir);
    const Result r = run("prepare --out '" + dir +
                         "' --stage 12 --main 420 --skill 1=3 --skill 0=2 --used 2=10 --coins 5:4 --crystals 7 "
                         "--vice 1=30 --god 2=1");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 1u);
    // Skills not named on the command line appear at level 1, and the guide is at 10 although no
    // --guide was given.
    EXPECT_NE(r.lines[0].find("stage=12 main=420 skills=0:2,1:3,2:1,3:1 coins=5:4 crystals=7 guide=10"),
              std::string::npos)
        << r.lines[0];
    {
        kelp::UserDefault save(dir + "/save.sqlite");
        // Read back through the store class under the game's own keys, so a renamed key fails
        // here.
        EXPECT_EQ(save.getIntegerForKey("StageId"), 12);
        EXPECT_EQ(save.getIntegerForKey("MainCannonInfoLevel"), 420);
        // Skill 0 has a key of its own, while the others sit together in one JSON text.
        EXPECT_EQ(save.getIntegerForKey("MainCannonSkillLevel"), 2);
        EXPECT_NE(save.getStringForKey("MainCannonSkillInfo").find(R"({"skillId":1,"level":3,)"), std::string::npos)
            << save.getStringForKey("MainCannonSkillInfo");
        const int used = save.getIntegerForKey("MainCannonSkillClickTime2");
        // --used 2=10 means started ten seconds ago, stored as a clock time. Five seconds of slack
        // cover the time between the tool's run and this check.
        EXPECT_NEAR(static_cast<double>(std::time(nullptr) - 10), used, 5.0);
        EXPECT_NEAR(static_cast<double>(std::time(nullptr)), save.getIntegerForKey("Time"), 5.0);
        EXPECT_EQ(save.getIntegerForKey("CrystalNum"), 7);
        EXPECT_EQ(save.getIntegerForKey("God2"), 1);
        EXPECT_EQ(save.getIntegerForKey("guideId"), 10);
        EXPECT_EQ(save.getIntegerForKey("CoinBase"), 4);
    }
    // A save already there is changed only when asked, and levels only grow.
    const Result again = run("prepare --out '" + dir + "' --stage 3");
    EXPECT_NE(again.status, 0);
    EXPECT_NE(again.err.find("--force"), std::string::npos) << again.err;
    // Skill 1 was saved at level 3, so level 2 is refused even with --force.
    const Result lower = run("prepare --force --out '" + dir + "' --skill 1=2");
    EXPECT_NE(lower.status, 0);
    EXPECT_NE(lower.err.find("levels only grow"), std::string::npos) << lower.err;
    const Result more = run("prepare --force --out '" + dir + "' --skill 3=4 --guide 0");
    ASSERT_EQ(more.status, 0) << more.err;
    {
        kelp::UserDefault save(dir + "/save.sqlite");
        // --force changes only what is named: the stage is still 12, which also shows that the
        // refused --stage 3 left no trace.
        EXPECT_EQ(save.getIntegerForKey("StageId"), 12);
        EXPECT_EQ(save.getIntegerForKey("guideId"), 0);
        EXPECT_NE(save.getStringForKey("MainCannonSkillInfo").find(R"({"skillId":3,"level":4,)"), std::string::npos);
    }
    std::filesystem::remove_all(dir);
}

TEST_F(EconTool, BadArgumentsFail) {
    const char* bad[] = {
        "",                // no command
        "fly 1 2",         // unknown command
        "stages",          // missing numbers
        "stages 5 1",      // TO below FROM
        "stages 0 3",      // no stage 0
        "stages 1 x",      // not a number
        "main 1",          // one number short
        "main 0 3",        // no level 0
        "vice 11 1 2",     // no slot 11
        "vice 1 1",        // missing TO
        "gods 3",          // takes no numbers
        "--god 21=1 gods", // no god 21
        "--god 3 gods",    // no level
        "--vice 1=abc vice 1 1 2",
        "--vice 1=5:9 vice 1 1 2", // at most 7 skills
        "--stage 0 stages 1 1",
        "--frobnicate gods",
        "--data-dir",
        "prepare",            // no --out
        "--out /tmp/x gods",  // --out without prepare
        "--skill 4=1 skills", // no skill 4
        "--used 1=-5 skills", // started in the future
        "--coins 1:x skills", // base not a number
        "--main 0 skills",    // no level 0
    };
    for (const char* args : bad) {
        // Adds the arguments to any failure message, since all cases share the same checks.
        SCOPED_TRACE(args);
        const Result r = run(args);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find("usage: deepshot-econ"), std::string::npos) << r.err;
        // Nothing may reach stdout, so a script reading the table never takes an error for data.
        EXPECT_TRUE(r.lines.empty());
    }
    // Asked for, the usage text is normal output: it goes to stdout with status 0, not to stderr
    // as above.
    const Result help = run("--help");
    EXPECT_EQ(help.status, 0);
    ASSERT_FALSE(help.lines.empty());
    EXPECT_EQ(help.lines[0], "usage: deepshot-econ [options] COMMAND [ARGS]");
}

} // namespace
