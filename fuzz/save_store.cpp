// The whole save as the game reads it: every key the progress classes own,
// from a private in-memory store, then the figures a battle asks for, a
// purchase and a stage change, and a reload. Stored values come from the
// input as lines "<key>=<type><value>" (type i: integer, r: real, t: text,
// b: bytes, as the store keeps them), so damaged numbers, records and the
// phone-credit record all get here.
// Checks: every load ends (libFuzzer's -timeout catches a hang), amounts
// stay in normal form, stages and levels stay inside what the save accepts,
// and what one load wrote back loads again the same.
#include "FuzzSupport.h"

#include "core/BigNumInfo.h"
#include "kelp/base/UserDefault.h"
#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "progress/GodData.h"
#include "progress/HuaFeiData.h"
#include "progress/ProgressStore.h"
#include "progress/StageData.h"
#include "progress/StoredRange.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

kelp::UserDefault& store() {
    static kelp::UserDefault* s = [] {
        auto* u = new kelp::UserDefault(":memory:");
        ProgressStore::use(u);
        return u;
    }();
    return *s;
}

void clearStore(kelp::UserDefault& s) {
    static const char* const kKeys[] = {"Coin",
                                        "CoinBase",
                                        "CrystalNum",
                                        "StageId",
                                        "guideId",
                                        "guide10002",
                                        "guide102",
                                        "mainCannonSmallGuide",
                                        "freeSecKill",
                                        "coinFishFreeTime",
                                        "lastAwardStageId",
                                        "totalMoney2",
                                        "totalMoney",
                                        "MainCannonInfoLevel",
                                        "MainCannonSkillInfo",
                                        "MainCannonSkillLevel",
                                        "MainCannonSkillClickTime",
                                        "ViceCannonSkillInfo",
                                        "huafeiLastStageId"};
    for (const char* k : kKeys) s.deleteValueForKey(k);
    for (int i = 0; i <= 22; ++i) s.deleteValueForKey(("God" + std::to_string(i)).c_str());
    for (int i = 0; i <= 4; ++i) s.deleteValueForKey(("MainCannonSkillClickTime" + std::to_string(i)).c_str());
}

void storeLine(kelp::UserDefault& s, const std::string& line) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 >= line.size()) return;
    const std::string key = line.substr(0, eq);
    const char type = line[eq + 1];
    const std::string value = line.substr(eq + 2);
    switch (type) {
    case 'i': s.setIntegerForKey(key.c_str(), static_cast<int>(std::strtol(value.c_str(), nullptr, 10))); break;
    case 'r': s.setDoubleForKey(key.c_str(), std::strtod(value.c_str(), nullptr)); break;
    case 'b': s.setDataForKey(key.c_str(), kelp::Data(value.begin(), value.end())); break;
    default: s.setStringForKey(key.c_str(), value); break;
    }
}

bool normal(BigNumInfo n) { return std::isfinite(n.value) && n.value >= 0.0f && n.base >= 0; }

struct Seen {
    BigNumInfo coin;
    int stage, crystals, main;
    float money;
};

Seen readAll() {
    GameData* data = GameData::sharedGameData();
    CannonData* cannons = CannonData::getInstance();
    Seen s{data->GetMyCoin(), data->GetStageId(), data->GetCrystalNum(), cannons->getMainCannonLevel(),
           data->getTotalMoney()};
    FUZZ_CHECK(normal(s.coin) && s.coin.base <= storedrange::kMaxCoinBase);
    FUZZ_CHECK(s.stage >= 1 && s.stage <= storedrange::kMaxStage);
    FUZZ_CHECK(s.crystals >= 0 && s.main >= 1 && s.main <= storedrange::kMaxLevel);
    FUZZ_CHECK(std::isfinite(s.money) && s.money >= 0.0f && s.money <= 94.5f);
    (void)data->getGuideId();
    (void)data->getLastShowStage();
    (void)data->isHaveFreeSecKill();
    for (int god = 1; god <= 21; ++god) {
        const int level = GodData::sharedCache()->getGodLevel(god);
        FUZZ_CHECK(level >= 0 &&
                   level <= (god <= 20 ? GodData::sharedCache()->getGodMaxLevel(god) : storedrange::kMaxGodLevel));
    }
    for (int slot = 1; slot <= 10; ++slot) {
        FUZZ_CHECK(cannons->getViceCannonLevel(slot) >= 0);
        (void)cannons->getViceCannonAttack(slot);
    }
    const int credit = HuaFeiData::getInstance()->getLastStageId();
    FUZZ_CHECK(credit >= 0 && credit <= storedrange::kMaxStage);
    FUZZ_CHECK(s.crystals <= storedrange::kMaxCrystals);
    FUZZ_CHECK(data->GetCoinFishFreeTime() >= 0 && data->GetCoinFishFreeTime() <= storedrange::kMaxCoinFishGifts);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    fuzz::scratchDir(); // no tables or strings: the save alone
    kelp::UserDefault& s = store();
    ProgressStore::releaseAll();
    clearStore(s);
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t at = 0; at <= text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        storeLine(s, text.substr(at, end - at));
        at = end + 1;
    }

    const Seen first = readAll();
    // What a battle asks for at this stage and these levels.
    StageData* stage = StageData::getInstance();
    FUZZ_CHECK(normal(stage->getCurrentStageHp()) && normal(stage->getCurrentBossHp()));
    FUZZ_CHECK(normal(stage->getFishCoin(1)) && normal(stage->getFishCoin(18)));
    CannonData* cannons = CannonData::getInstance();
    FUZZ_CHECK(normal(cannons->getMainCannonAttack(true)));
    (void)cannons->getMainHundredUpgradeCost();
    (void)cannons->getViceHundredCannonCost(1);

    // A purchase and a stage change, then everything again from the store.
    GameData* wallet = GameData::sharedGameData();
    wallet->AddMyCoinInMemory(500.0f, 0);
    const BigNumInfo price = cannons->getMainUpgradeCost();
    if (isEnough(wallet->GetMyCoin(), price)) {
        ProgressTransaction purchase;
        cannons->addMainCannonLevel(1);
        wallet->DelCoin(price);
    }
    wallet->SaveCoin();
    if (first.stage < storedrange::kMaxStage) wallet->SetStageId(first.stage + 1);
    const Seen played = readAll();
    ProgressStore::releaseAll();
    const Seen again = readAll();
    FUZZ_CHECK(again.coin.value == played.coin.value && again.coin.base == played.coin.base);
    FUZZ_CHECK(again.stage == played.stage && again.main == played.main && again.crystals == played.crystals);
    ProgressStore::releaseAll();
    return 0;
}
