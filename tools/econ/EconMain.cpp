// deepshot-econ: the economy's formulas as CSV, for designers balancing the
// game and for checking the numbers by hand. It runs the game's own progress
// code on a throw-away save store, so what it prints is what the game computes.
#include "EconOptions.h"

#include "progress/BattleProgress.h"
#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "progress/GodData.h"
#include "progress/ProgressStore.h"
#include "progress/StageData.h"

#include "core/BigNumInfo.h"
#include "core/TextUtil.h"

#include "defs/ViceCannonSkillInfoCache.h"

#include "app/GameProduct.h"
#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"
#include "kelp/base/UserDefault.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kViceSkillTable = "TrackPlist/ViceCannonSkillInfo.plist";
/// The tutorial step a prepared save starts at: every tutorial step is behind it.
constexpr int kPastTutorial = 10;

/// --shown: big numbers in the player's text instead of value:base.
bool gShown = false;

// Formats a big number for one CSV field. A value of 1.5 with base 2 prints as "1.5:2", or in the
// game's own notation when gShown is set. Nine significant digits are enough to tell any two
// floats apart.
std::string big(BigNumInfo n) {
    if (gShown) return GetBigNumInfoExp(n);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g:%d", static_cast<double>(n.value), n.base);
    return buf;
}

// Plain numbers get the same nine digits, so a float holding 0.1 prints as 0.100000001.
std::string num(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// A folder that removes itself.
struct TempDir {
    // Stays empty when the folder could not be made. That is the one sign of failure, and run
    // tests it before using the folder.
    std::string path;
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        // mkdtemp replaces the six X's in place, so it needs a writable buffer and not a literal.
        // A TMPDIR that is set but empty falls back to /tmp as an unset one does.
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/deepshot-econ-XXXXXX";
        if (char* made = ::mkdtemp(tmpl.data())) path = made;
    }
    ~TempDir() {
        if (path.empty()) return;
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Copies the save of `dir` so the tool can change levels freely without
// ever writing to a player's or designer's save.
bool copySave(const std::string& dir, const std::string& to, std::string& error) {
    const fs::path from = fs::path(dir) / "save.sqlite";
    std::error_code ec;
    if (!fs::is_regular_file(from, ec)) {
        error = "no save store at " + from.string();
        return false;
    }
    // SQLite's write-ahead log can hold committed changes that are not yet in the main file, so
    // copying save.sqlite alone could lose the latest progress. The -shm file is left behind
    // because SQLite rebuilds it from the log.
    for (const char* suffix : {"", "-wal"}) {
        const fs::path src = fs::path(from.string() + suffix);
        if (!fs::exists(src, ec)) continue;
        fs::copy_file(src, fs::path(to) / ("save.sqlite" + std::string(suffix)), fs::copy_options::overwrite_existing,
                      ec);
        if (ec) {
            error = "cannot copy " + src.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

// Prints one row per stage, both ends included: 3 to 5 gives three rows. It leaves the store at
// the last stage, which is harmless to the source because run works on a copy.
void cmdStages(int from, int to) {
    std::printf("stage,base,div,stageHp,monsterHp,monsterHp1,bossHp,fishCoin,boxCoin,bossCoin,bossPercent,buyCoin,"
                "offline86400\n");
    StageData* sd = StageData::getInstance();
    for (int s = from; s <= to; ++s) {
        // Most getters below take no stage and answer for the current one, so the stage has to be
        // set before the row is computed.
        GameData::sharedGameData()->SetStageId(s);
        // The thirteen values follow the header's column order, so a change to one needs the same
        // change in the other. The strings are temporaries that live until the printf call ends,
        // which keeps their c_str pointers valid.
        std::printf("%d,%s,%d,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s\n", s, num(sd->getBase(s)).c_str(), sd->getDiv(),
                    big(sd->getCurrentStageHp()).c_str(), big(sd->getCurrentStageMonsterHp(-1)).c_str(),
                    big(sd->getCurrentStageMonsterHp(1)).c_str(), big(sd->getCurrentBossHp()).c_str(),
                    big(sd->getFishCoin(-1)).c_str(), big(sd->getStageBoxCoin()).c_str(),
                    big(sd->getBossCoin()).c_str(), num(sd->getBossPercent()).c_str(),
                    big(sd->getCurrentBuyCoinNum()).c_str(), big(sd->getOfflineTimeAward(86400.0f)).c_str());
    }
}

// Walks the main cannon through the levels and prints its attack and prices. The attack getter is
// given the level, while the cost getters read it from the cannon's state, so the cannon itself
// has to be moved for each row.
void cmdMain(int from, int to) {
    std::printf("level,baseAttack,upgradeCost,tenCost,hundredCost,nextAdded,critRate\n");
    CannonData* cd = CannonData::getInstance();
    for (int level = from; level <= to; ++level) {
        // The level is set through a difference: with the save at 10 and FROM at 12 the first row
        // adds 2 and each later row adds 1.
        cd->addMainCannonLevel(level - cd->getMainCannonLevel());
        std::printf("%d,%s,%s,%s,%s,%s,%s\n", level, big(cd->getMainCannonBaseAttack(level)).c_str(),
                    big(cd->getMainUpgradeCost()).c_str(), big(cd->getMainTenUpgradeCost()).c_str(),
                    big(cd->getMainHundredUpgradeCost()).c_str(), big(cd->getMainCannonNextAttackAdded()).c_str(),
                    num(cd->getMainCannonCritRate()).c_str());
    }
}

// Rewrites the slot's record at each level and reads the figures back by slot, so the rows differ
// only through the level.
void cmdVice(int slot, int from, int to) {
    std::printf("level,cost,tenCost,attack,nextAdded,skillCost,studySkill\n");
    CannonData* cd = CannonData::getInstance();
    // Stands when the slot is not in the list; otherwise the slot's own skillIdx is carried into
    // each row unchanged.
    int skills = -1;
    for (const CannonInfo& c : cd->getCannonInfoList())
        if (c.idx == slot) skills = c.skillIdx;
    for (int level = from; level <= to; ++level) {
        cd->SetViceCannonRecord(slot, level, skills);
        std::printf("%d,%s,%s,%s,%s,%s,%d\n", level, big(cd->getViceCannonCost(slot)).c_str(),
                    big(cd->getViceTenCannonCost(slot)).c_str(), big(cd->getViceCannonAttack(slot)).c_str(),
                    big(cd->getNextViceCannonAddedAttack(slot)).c_str(), big(cd->getViceCannonSkillCost(slot)).c_str(),
                    cd->GetStudySkillId(slot));
    }
}

void cmdGods() {
    std::printf("id,level,skill,attack,upgradeCost,maxLevel,weight\n");
    GodData* gods = GodData::sharedCache();
    for (int id = 1; id <= 20; ++id) {
        // The pointer is tested before weight is read, so an id without an entry prints a weight
        // of 0.
        const GodInfo* g = gods->getGodInfoById(id);
        std::printf("%d,%d,%s,%s,%d,%d,%d\n", id, gods->getGodLevel(id), num(gods->getSkillTimeByIdx(id)).c_str(),
                    num(gods->getAttackAdded(id)).c_str(), gods->getUpgradeCost(id), gods->getGodMaxLevel(id),
                    g ? g->weight : 0);
    }
    // This closing line has two fields under a seven-column header, so a reader of the CSV must
    // treat it apart from the id rows.
    std::printf("totalAttack,%s\n", num(gods->getTotalAttackAdded()).c_str());
}

void cmdSkills() {
    std::printf("id,level,cost,cdTotal,continueTotal,effect\n");
    CannonData* cd = CannonData::getInstance();
    // Both arrays are indexed by id - 1, and the numbers in the getter names do not match the ids:
    // row 2 pairs GetSkill3TotalCDTime with getMainSkill4CritRate. The continue time below is
    // asked for by the id itself.
    const float cdTotal[3] = {cd->GetSkill1TotalCDTime(), cd->GetSkill3TotalCDTime(), cd->GetSkill4TotalCDTime()};
    const int effect[3] = {cd->getSkill2Mul(), cd->getMainSkill4CritRate(), cd->getMainSkill5CoinRate()};
    for (int id = 1; id <= 3; ++id) {
        std::printf("%d,%d,%s,%s,%s,%d\n", id, cd->GetMainSkillLevel(id), big(cd->getMainSkillCostByIdx(id)).c_str(),
                    num(cdTotal[id - 1]).c_str(), num(cd->GetSkillTotalContinueTime(id)).c_str(), effect[id - 1]);
    }
    // Id 0 has its own set of getters and comes after the loop; its continueTotal is printed as a
    // constant 0.
    std::printf("0,%d,%s,%s,0,%d\n", cd->GetMainCannonPurchaseSkillLevel(), big(cd->getMainCannonSKill1Cost()).c_str(),
                num(cd->GetSkill0TotalCDTime()).c_str(), cd->getMainCannonSkillAttackMul());
}

// prepare: the folder the save is written in. A save already there is
// changed only when asked (--force); --data-dir starts from a copy of another.
bool prepareFolder(const econ::Options& opt, std::string& error) {
    std::error_code ec;
    // The result is judged by is_directory below and not by this call's error, so a folder that
    // already exists is accepted too.
    fs::create_directories(opt.outDir, ec);
    if (!fs::is_directory(opt.outDir, ec)) {
        error = "cannot create the folder " + opt.outDir;
        return false;
    }
    const fs::path save = fs::path(opt.outDir) / "save.sqlite";
    if (fs::exists(save, ec) && !opt.force) {
        error = opt.outDir + " already holds a save; --force changes it";
        return false;
    }
    // Without --data-dir a save already present is kept and changed in place. The same holds when
    // both options name one folder: going on would delete the save that is about to be copied.
    if (opt.dataDir.empty() || fs::equivalent(opt.dataDir, opt.outDir, ec)) return true;
    // A log left from the old save must not stay beside the new main file. The copy overwrites
    // -wal only if the source has one, so all three are removed first.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(fs::path(save.string() + suffix), ec);
    return copySave(opt.dataDir, opt.outDir, error);
}

// The options that describe progress, in the order play would reach it:
// the main cannon's level grants the skills before they are raised further.
bool applyProgress(const econ::Options& opt, std::string& error) {
    GameData* data = GameData::sharedGameData();
    CannonData* cd = CannonData::getInstance();
    // The parser accepts stages from 1 up, so a value that is not above 0 means the option was not
    // given. The main level is tested the same way below.
    if (opt.stage > 0) data->SetStageId(opt.stage);
    for (const econ::GodSetting& g : opt.gods) GodData::sharedCache()->SetGodLevel(g.id, g.level);
    for (const econ::ViceSetting& v : opt.vices) cd->SetViceCannonRecord(v.slot, v.level, v.skills);
    if (opt.mainLevel > 0) {
        if (opt.mainLevel < cd->getMainCannonLevel()) {
            error = "--main: the save's main cannon is at level " + std::to_string(cd->getMainCannonLevel()) +
                    " already; levels only grow";
            return false;
        }
        // With the save at 5, --main 30 adds 25; asking for the level it already has adds 0.
        cd->addMainCannonLevel(opt.mainLevel - cd->getMainCannonLevel());
    }
    for (const econ::SkillSetting& s : opt.skills) {
        // Read after --main has been applied and anew for each entry, so a repeated --skill is
        // measured against the level the earlier one left.
        const int now = s.id == 0 ? cd->GetMainCannonPurchaseSkillLevel() : cd->GetMainSkillLevel(s.id);
        if (s.level < now) {
            error = "--skill: skill " + std::to_string(s.id) + " is at level " + std::to_string(now) +
                    " already; levels only grow";
            return false;
        }
        if (s.level == now) continue;
        if (s.id == 0) {
            cd->AddMainCannonPurchaseSkillLevel(s.level - now);
        } else {
            cd->AddMainSkillLevel(s.id, s.level - now);
        }
    }
    for (const econ::SkillUse& u : opt.used) {
        // Turns an age into a start time: --used 1=60 stores the current time minus 60, and 0
        // means started just now.
        const int start = getcurrTime() - u.secondsAgo;
        if (u.id == 0) {
            cd->SetMainCannonPurchasedSkillClickTime(start);
        } else {
            cd->SetMainCannonSkillClickTime(u.id, start);
        }
    }
    // A flag is needed because --coins 0 is a valid request for an empty wallet.
    if (opt.setCoins) {
        // The whole wallet is taken out before the new amount goes in, so --coins replaces the sum
        // and does not add to it.
        data->DelCoin(data->GetMyCoin());
        data->AddMyCoin(opt.coinValue, opt.coinBase);
    }
    // Zero is a valid count, so a negative number marks the option as not given. With 50 in the
    // save, --crystals 20 adds -30.
    if (opt.crystals >= 0) data->AddCrystalNum(opt.crystals - data->GetCrystalNum());
    // A given --guide wins, even 0. Otherwise prepare uses kPastTutorial, and the other commands
    // get -1, which leaves the save's step alone.
    const int guide = opt.guide >= 0 ? opt.guide : (opt.command == "prepare" ? kPastTutorial : -1);
    if (guide >= 0) data->SetGuideId(guide);
    // Stamped now, the first battle opens without an offline award.
    if (opt.command == "prepare") BattleProgress::setTimeStamp(getcurrTime());
    return true;
}

void cmdPrepare(const econ::Options& opt) {
    GameData* data = GameData::sharedGameData();
    CannonData* cd = CannonData::getInstance();
    // The figures are read back from the progress objects and not from the options, so the line
    // also shows what came from an existing save or was granted along the way.
    std::printf("prepared %s: stage=%d main=%d skills=0:%d,1:%d,2:%d,3:%d coins=%s crystals=%d guide=%d\n",
                opt.outDir.c_str(), data->GetStageId(), cd->getMainCannonLevel(), cd->GetMainCannonPurchaseSkillLevel(),
                cd->GetMainSkillLevel(1), cd->GetMainSkillLevel(2), cd->GetMainSkillLevel(3),
                big(data->GetMyCoin()).c_str(), data->GetCrystalNum(), data->getGuideId());
}

// Picks the folder, opens the store in it, loads the skill table, applies the options and then
// runs the command. Failures here return 1, while main returns 2 for a bad command line.
int run(const econ::Options& opt) {
    const bool prepare = opt.command == "prepare";
    // Declared before the store because locals are destroyed in reverse order: the store goes
    // first, then the folder it lives in. prepare makes one as well but writes to opt.outDir.
    TempDir temp;
    std::string error;
    std::string folder = temp.path;
    if (prepare) {
        if (!prepareFolder(opt, error)) {
            std::fprintf(stderr, "deepshot-econ: %s\n", error.c_str());
            return 1;
        }
        folder = opt.outDir;
    } else {
        if (temp.path.empty()) {
            std::fprintf(stderr, "deepshot-econ: cannot create a temporary folder\n");
            return 1;
        }
        if (!opt.dataDir.empty() && !copySave(opt.dataDir, temp.path, error)) {
            std::fprintf(stderr, "deepshot-econ: %s\n", error.c_str());
            return 1;
        }
    }
    kelp::FileUtils& files = kelp::FileUtils::getInstance();
    files.setWritablePath(folder);
    auto store = std::make_unique<kelp::UserDefault>(folder + "/save.sqlite");
    // Receives a bare pointer while the unique_ptr keeps ownership, so use(nullptr) must come
    // before store goes out of scope. From here on, each return first calls releaseAll and then
    // detaches the store.
    ProgressStore::use(store.get());

    // A missing table is only a warning at this point, because a save without learnt vice skills
    // can still be computed.
    const bool haveTable = files.isFileExist(kViceSkillTable);
    if (haveTable) {
        ViceCannonSkillInfoCache::sharedCache()->addViceCannonSkillInfoWithFile(kViceSkillTable);
    } else {
        std::fprintf(stderr,
                     "deepshot-econ: the vice-cannon skill table %s is missing under %s; learnt vice skills "
                     "cannot be counted (set DEEPSHOT_RESOURCES to the generated Resources folder)\n",
                     kViceSkillTable, files.getResourceRoot().c_str());
    }

    if (!applyProgress(opt, error)) {
        std::fprintf(stderr, "deepshot-econ: %s\n", error.c_str());
        ProgressStore::releaseAll();
        ProgressStore::use(nullptr);
        return 1;
    }

    // Without the table, learnt skills would silently count as nothing and
    // every attack figure would be wrong: refuse rather than mislead.
    if (!haveTable) {
        for (const CannonInfo& c : CannonData::getInstance()->getCannonInfoList()) {
            // Values of -1 and 0 pass, as neither needs the table. The check comes after
            // applyProgress so that the --vice options have been applied by then.
            if (c.skillIdx > 0) {
                std::fprintf(stderr, "deepshot-econ: vice cannon %d has learnt skills; its figures need %s\n", c.idx,
                             kViceSkillTable);
                ProgressStore::releaseAll();
                ProgressStore::use(nullptr);
                return 1;
            }
        }
    }

    // The argument indexes rely on parseOptions having matched the count to the command: two for
    // stages and main, three for vice.
    if (opt.command == "stages")
        cmdStages(opt.args[0], opt.args[1]);
    else if (opt.command == "main")
        cmdMain(opt.args[0], opt.args[1]);
    else if (opt.command == "vice")
        cmdVice(opt.args[0], opt.args[1], opt.args[2]);
    else if (opt.command == "gods")
        cmdGods();
    else if (opt.command == "skills")
        cmdSkills();
    else if (prepare)
        cmdPrepare(opt);
    std::fflush(stdout);

    ProgressStore::releaseAll();
    ViceCannonSkillInfoCache::destory();
    ProgressStore::use(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    useGameProduct(); // DEEPSHOT_RESOURCES finds the tables
    econ::Options opt;
    std::string error;
    // A bad command line prints its message and the usage on stderr, leaving stdout empty for a
    // script that expects CSV. Requested help goes to stdout with status 0.
    if (!econ::parseOptions(argc, argv, opt, error)) {
        std::fprintf(stderr, "deepshot-econ: %s\n\n%s", error.c_str(), econ::usage());
        return 2;
    }
    if (opt.help) {
        std::fputs(econ::usage(), stdout);
        return 0;
    }
    kelp::setLogToStderr(opt.verbose);
    // Must be set before run, since big reads it for each number it formats.
    gShown = opt.shown;
    return run(opt);
}
