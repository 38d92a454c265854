// deepshot-econ: the economy's formulas as CSV, for designers balancing the
// game and for checking the numbers by hand. It runs the game's own progress
// code on a throw-away save store, so what it prints is what the game computes.
#include "EconOptions.h"

#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "progress/GodData.h"
#include "progress/ProgressStore.h"
#include "progress/StageData.h"

#include "defs/ViceCannonSkillInfoCache.h"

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

std::string big(BigNumInfo n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g:%d", static_cast<double>(n.value), n.base);
    return buf;
}

std::string num(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// A folder that removes itself.
struct TempDir {
    std::string path;
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/deepshot-econ-XXXXXX";
        if (char* made = ::mkdtemp(tmpl.data())) path = made;
    }
    ~TempDir() {
        if (path.empty()) return;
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

void cmdStages(int from, int to) {
    std::printf("stage,base,div,stageHp,monsterHp,monsterHp1,bossHp,fishCoin,boxCoin,bossCoin,bossPercent,buyCoin,"
                "offline86400\n");
    StageData* sd = StageData::getInstance();
    for (int s = from; s <= to; ++s) {
        GameData::sharedGameData()->SetStageId(s);
        std::printf("%d,%s,%d,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s\n", s, num(sd->getBase(s)).c_str(), sd->getDiv(),
                    big(sd->getCurrentStageHp()).c_str(), big(sd->getCurrentStageMonsterHp(-1)).c_str(),
                    big(sd->getCurrentStageMonsterHp(1)).c_str(), big(sd->getCurrentBossHp()).c_str(),
                    big(sd->getFishCoin(-1)).c_str(), big(sd->getStageBoxCoin()).c_str(),
                    big(sd->getBossCoin()).c_str(), num(sd->getBossPercent()).c_str(),
                    big(sd->getCurrentBuyCoinNum()).c_str(), big(sd->getOfflineTimeAward(86400.0f)).c_str());
    }
}

void cmdMain(int from, int to) {
    std::printf("level,baseAttack,upgradeCost,tenCost,hundredCost,nextAdded,critRate\n");
    CannonData* cd = CannonData::getInstance();
    for (int level = from; level <= to; ++level) {
        cd->addMainCannonLevel(level - cd->getMainCannonLevel());
        std::printf("%d,%s,%s,%s,%s,%s,%s\n", level, big(cd->getMainCannonBaseAttack(level)).c_str(),
                    big(cd->getMainUpgradeCost()).c_str(), big(cd->getMainTenUpgradeCost()).c_str(),
                    big(cd->getMainHundredUpgradeCost()).c_str(), big(cd->getMainCannonNextAttackAdded()).c_str(),
                    num(cd->getMainCannonCritRate()).c_str());
    }
}

void cmdVice(int slot, int from, int to) {
    std::printf("level,cost,tenCost,attack,nextAdded,skillCost,studySkill\n");
    CannonData* cd = CannonData::getInstance();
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
        const GodInfo* g = gods->getGodInfoById(id);
        std::printf("%d,%d,%s,%s,%d,%d,%d\n", id, gods->getGodLevel(id), num(gods->getSkillTimeByIdx(id)).c_str(),
                    num(gods->getAttackAdded(id)).c_str(), gods->getUpgradeCost(id), gods->getGodMaxLevel(id),
                    g ? g->weight : 0);
    }
    std::printf("totalAttack,%s\n", num(gods->getTotalAttackAdded()).c_str());
}

void cmdSkills() {
    std::printf("id,level,cost,cdTotal,continueTotal,effect\n");
    CannonData* cd = CannonData::getInstance();
    const float cdTotal[3] = {cd->GetSkill1TotalCDTime(), cd->GetSkill3TotalCDTime(), cd->GetSkill4TotalCDTime()};
    const int effect[3] = {cd->getSkill2Mul(), cd->getMainSkill4CritRate(), cd->getMainSkill5CoinRate()};
    for (int id = 1; id <= 3; ++id) {
        std::printf("%d,%d,%s,%s,%s,%d\n", id, cd->GetMainSkillLevel(id), big(cd->getMainSkillCostByIdx(id)).c_str(),
                    num(cdTotal[id - 1]).c_str(), num(cd->GetSkillTotalContinueTime(id)).c_str(), effect[id - 1]);
    }
    std::printf("0,%d,%s,%s,0,%d\n", cd->GetMainCannonPurchaseSkillLevel(), big(cd->getMainCannonSKill1Cost()).c_str(),
                num(cd->GetSkill0TotalCDTime()).c_str(), cd->getMainCannonSkillAttackMul());
}

int run(const econ::Options& opt) {
    TempDir temp;
    if (temp.path.empty()) {
        std::fprintf(stderr, "deepshot-econ: cannot create a temporary folder\n");
        return 1;
    }
    std::string error;
    if (!opt.dataDir.empty() && !copySave(opt.dataDir, temp.path, error)) {
        std::fprintf(stderr, "deepshot-econ: %s\n", error.c_str());
        return 1;
    }
    kelp::FileUtils& files = kelp::FileUtils::getInstance();
    files.setWritablePath(temp.path);
    auto store = std::make_unique<kelp::UserDefault>(temp.path + "/save.sqlite");
    ProgressStore::use(store.get());

    const bool haveTable = files.isFileExist(kViceSkillTable);
    if (haveTable) {
        ViceCannonSkillInfoCache::sharedCache()->addViceCannonSkillInfoWithFile(kViceSkillTable);
    } else {
        std::fprintf(stderr,
                     "deepshot-econ: the vice-cannon skill table %s is missing under %s; learnt vice skills "
                     "cannot be counted (set DEEPSHOT_RESOURCES to the generated Resources folder)\n",
                     kViceSkillTable, files.getResourceRoot().c_str());
    }

    if (opt.stage > 0) GameData::sharedGameData()->SetStageId(opt.stage);
    for (const econ::GodSetting& g : opt.gods) GodData::sharedCache()->SetGodLevel(g.id, g.level);
    for (const econ::ViceSetting& v : opt.vices)
        CannonData::getInstance()->SetViceCannonRecord(v.slot, v.level, v.skills);

    // Without the table, learnt skills would silently count as nothing and
    // every attack figure would be wrong: refuse rather than mislead.
    if (!haveTable) {
        for (const CannonInfo& c : CannonData::getInstance()->getCannonInfoList()) {
            if (c.skillIdx > 0) {
                std::fprintf(stderr, "deepshot-econ: vice cannon %d has learnt skills; its figures need %s\n", c.idx,
                             kViceSkillTable);
                ProgressStore::releaseAll();
                ProgressStore::use(nullptr);
                return 1;
            }
        }
    }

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
    std::fflush(stdout);

    ProgressStore::releaseAll();
    ViceCannonSkillInfoCache::destory();
    ProgressStore::use(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    econ::Options opt;
    std::string error;
    if (!econ::parseOptions(argc, argv, opt, error)) {
        std::fprintf(stderr, "deepshot-econ: %s\n\n%s", error.c_str(), econ::usage());
        return 2;
    }
    if (opt.help) {
        std::fputs(econ::usage(), stdout);
        return 0;
    }
    kelp::setLogToStderr(opt.verbose);
    return run(opt);
}
