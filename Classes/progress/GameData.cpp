#include "progress/GameData.h"

#include "progress/GodData.h"
#include "progress/ProgressStore.h"
#include "progress/StoredRange.h"

#include "kelp/base/Log.h"
#include "kelp/base/UserDefault.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

GameData* g_gameData = nullptr;

constexpr const char* kCoin = "Coin";
constexpr const char* kCoinBase = "CoinBase";
constexpr const char* kCrystalNum = "CrystalNum";
constexpr const char* kStageId = "StageId";
constexpr const char* kGuideId = "guideId";
/// The tutorial's last step: the god bought in the screen. Nothing writes more.
constexpr int kLastGuideId = 10004;
constexpr const char* kDiamondGuide = "guide10002"; // "guide%d" with 10002
constexpr const char* kMainCannonSmallGuide = "mainCannonSmallGuide";
constexpr const char* kSecKillGuide = "guide102"; // "guide%d" with 102
constexpr const char* kFreeSecKill = "freeSecKill";
constexpr const char* kCoinFishFreeTime = "coinFishFreeTime";
constexpr const char* kLastAwardStageId = "lastAwardStageId";

kelp::UserDefault& store() { return ProgressStore::get(); }

} // namespace

GameData* GameData::sharedGameData() {
    if (!g_gameData) g_gameData = new GameData();
    return g_gameData;
}

void GameData::destroy() {
    delete g_gameData;
    g_gameData = nullptr;
}

GameData::GameData() {
    haveDiamondGuide = store().getBoolForKey(kDiamondGuide, true);
    showMainCannonSmallGuide = store().getBoolForKey(kMainCannonSmallGuide, true);
    secKillGuided = store().getBoolForKey(kSecKillGuide, false);
    coinFishFreeTime = storedrange::loadInt("GameData", kCoinFishFreeTime, 0, 0, storedrange::kMaxCoinFishGifts);
}

// ---- coins ----------------------------------------------------------------

// The mantissa as stored, or the default 1 when it is not a finite number >= 0
// (text is read as text: a damaged "abc" must not pass for an honest 0).
float GameData::loadCoinMantissa() {
    if (!store().hasKey(kCoin)) return 1.0f;
    const std::string raw = store().getStringForKey(kCoin, "");
    const char* begin = raw.c_str();
    char* end = nullptr;
    const double d = std::strtod(begin, &end);
    bool ok = end != begin;
    for (; ok && *end != '\0'; ++end)
        if (*end != ' ' && *end != '\t') ok = false;
    // Range-checked in double: a value past float would not convert.
    if (ok && std::isfinite(d) && d >= 0.0 && d <= static_cast<double>(FLT_MAX)) return static_cast<float>(d);
    kelp::log("GameData: stored \"%s\" is \"%s\", not a coin amount; using 1", kCoin, raw.c_str());
    store().setFloatForKey(kCoin, 1.0f);
    return 1.0f;
}

void GameData::loadCoinIfNeeded() {
    // A flag, not the mantissa: a wallet at exactly 0 is a real value and must
    // not read the store again.
    if (coinLoaded) return;
    coinLoaded = true;
    coin.value = loadCoinMantissa();
    // A fraction ("1.7") or text ("x") is logged here, a base out of range
    // below; both are written back.
    const int base = storedrange::loadInt("GameData", kCoinBase, 0, INT_MIN, INT_MAX);
    if (base >= 0 && base <= storedrange::kMaxCoinBase) {
        coin.base = base;
    } else {
        const std::string raw = store().getStringForKey(kCoinBase, "");
        kelp::log("GameData: stored \"%s\" is %s, out of range; using 0", kCoinBase, raw.c_str());
        coin.base = 0;
        store().setIntegerForKey(kCoinBase, 0);
    }
    // A mantissa below 1 at a base above 0 ("0" at base 23) is no amount the
    // game writes; the sums expect normal form, so bring it down now.
    const BigNumInfo stored = coin;
    lowerBigNum(coin);
    if (coin.base != stored.base) {
        kelp::log("GameData: stored coins %g at base %d are not in normal form; using %g at base %d",
                  static_cast<double>(stored.value), stored.base, static_cast<double>(coin.value), coin.base);
        writeCoin();
    }
    // What the store holds now, so SaveCoin writes only a total that differs
    // from it (a new player's starting coin is still written by the first save).
    if (store().hasKey(kCoin)) savedCoin = coin;
}

void GameData::writeCoin() {
    // One commit: a crash between the two would keep the mantissa with the
    // old base, a thousandfold off.
    kelp::UserDefault::Transaction tx(store());
    store().setFloatForKey(kCoin, coin.value);
    store().setIntegerForKey(kCoinBase, coin.base);
}

BigNumInfo GameData::GetMyCoin() {
    loadCoinIfNeeded();
    return coin;
}

void GameData::AddMyCoinInMemory(float value, int base) {
    loadCoinIfNeeded();
    coin = addResult(coin, {value, base});
    NotifyCoin(coin);
}

void GameData::AddMyCoin(float value, int base) {
    loadCoinIfNeeded();
    coin = addResult(coin, {value, base});
    NotifyCoin(coin);
    writeCoin();
    savedCoin = coin;
}

void GameData::DelCoin(BigNumInfo cost) {
    // Load first: paying from a wallet that was never read would write the
    // empty cache over the stored coins.
    loadCoinIfNeeded();
    coin = subResult(coin, cost);
    // Written before the observers run, so an observer that reads the store
    // sees the payment.
    writeCoin();
    NotifyCoin(coin);
}

void GameData::SaveCoin() {
    if (coin.value == savedCoin.value && coin.base == savedCoin.base) return;
    savedCoin = coin;
    // Every 1.5 s of play, and hundreds of times a second in a fast-forward
    // run: the commit skips its fsync (a killed game still keeps it) and a
    // worker thread syncs at most every 1.5 s of real time, so the frame
    // never waits on the disk.
    {
        kelp::UserDefault::Unsynced relaxed(store());
        writeCoin();
    }
    constexpr std::chrono::milliseconds kSyncInterval{1500};
    const auto now = std::chrono::steady_clock::now();
    if (now - lastCoinSync >= kSyncInterval && store().syncInBackground()) lastCoinSync = now;
}

// ---- crystals and stage -----------------------------------------------------

int GameData::GetCrystalNum() {
    if (crystalNum == -1) crystalNum = storedrange::loadInt("GameData", kCrystalNum, 0, 0, storedrange::kMaxCrystals);
    return crystalNum;
}

void GameData::AddCrystalNum(int n) {
    GetCrystalNum();
    if (n < 0) {
        crystalNum = crystalNum + n < 0 ? 0 : crystalNum + n;
    } else {
        const float g14 = GodData::sharedCache()->getSkillTimeByIdx(14);
        const double raised = static_cast<double>(crystalNum) + static_cast<double>(n) * (g14 / 100.0f + 1.0f);
        crystalNum = raised >= storedrange::kMaxCrystals ? storedrange::kMaxCrystals : static_cast<int>(raised);
    }
    NotifyCrystal(crystalNum);
    store().setIntegerForKey(kCrystalNum, crystalNum);
}

int GameData::GetStageId() {
    if (stageId == 0) stageId = storedrange::loadInt("GameData", kStageId, 1, 1, storedrange::kMaxStage);
    return stageId;
}

void GameData::SetStageId(int id) {
    // The stage and its crystal together, or a crash would pay it twice.
    kelp::UserDefault::Transaction tx(store());
    if (id < 1 || id > storedrange::kMaxStage) {
        const int fixed = id < 1 ? 1 : storedrange::kMaxStage;
        kelp::log("GameData: stage %d is out of range; using %d", id, fixed);
        id = fixed;
    }
    stageId = id;
    if (id > 9 && id % 10 == 0) AddCrystalNum(1);
    store().setIntegerForKey(kStageId, id);
}

// ---- tutorial and hints -------------------------------------------------------

int GameData::getGuideId() {
    if (guideId == -1) guideId = storedrange::loadInt("GameData", kGuideId, 0, 0, kLastGuideId);
    return guideId;
}

void GameData::SetGuideId(int id) {
    guideId = id;
    store().setIntegerForKey(kGuideId, id);
}

void GameData::setHaveDiamondGuide(bool b) {
    haveDiamondGuide = b;
    store().setBoolForKey(kDiamondGuide, b);
}

void GameData::SetShowMainCannonSmallGuide(bool b) {
    showMainCannonSmallGuide = b;
    store().setBoolForKey(kMainCannonSmallGuide, b);
}

void GameData::SetSecKillGuided(bool b) {
    secKillGuided = b;
    store().setBoolForKey(kSecKillGuide, b);
}

bool GameData::isHaveFreeSecKill() {
    if (freeSecKill == -1) freeSecKill = store().getBoolForKey(kFreeSecKill, true) ? 1 : 0;
    return freeSecKill == 1;
}

void GameData::SetHaveFreeSecKill(bool b) {
    freeSecKill = b ? 1 : 0;
    store().setBoolForKey(kFreeSecKill, b);
}

// ---- stage award ----------------------------------------------------------------

int GameData::getLastShowStage() {
    if (lastAwardStageId != -1) return lastAwardStageId;
    const int stage = GetStageId();
    // The bound is never past the next multiple of 7 from the stage; a larger
    // one would hold the award back for as many stages.
    const int highest = stage + (7 - stage % 7) % 7;
    lastAwardStageId = storedrange::loadInt("GameData", kLastAwardStageId, 0, 0, INT_MAX);
    if (lastAwardStageId > highest) {
        kelp::log("GameData: stored \"%s\" is %d, beyond stage %d; using %d", kLastAwardStageId, lastAwardStageId,
                  stage, highest);
        lastAwardStageId = highest;
        store().setIntegerForKey(kLastAwardStageId, lastAwardStageId);
    }
    return lastAwardStageId;
}

void GameData::setLastShowStage() {
    const int stage = GetStageId();
    lastAwardStageId = stage + (7 - stage % 7) % 7;
    store().setIntegerForKey(kLastAwardStageId, lastAwardStageId);
}

bool GameData::canShowAward() {
    // No random gate: the award comes on the stages the bound says, every time.
    if (GetStageId() <= getLastShowStage()) return false;
    setLastShowStage();
    return true;
}

void GameData::AddCoinFishFreeTime() {
    if (coinFishFreeTime < storedrange::kMaxCoinFishGifts) coinFishFreeTime += 1;
    store().setIntegerForKey(kCoinFishFreeTime, coinFishFreeTime);
}
