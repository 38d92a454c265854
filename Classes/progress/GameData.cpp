#include "progress/GameData.h"

#include "progress/GodData.h"
#include "progress/ProgressStore.h"

#include "base/Log.h"
#include "base/UserDefault.h"

#include <cstdio>

namespace {

GameData* g_gameData = nullptr;

constexpr const char* kCoin = "Coin";
constexpr const char* kCoinBase = "CoinBase";
constexpr const char* kCrystalNum = "CrystalNum";
constexpr const char* kStageId = "StageId";
constexpr const char* kGuideId = "guideId";
constexpr const char* kDiamondGuide = "guide10002";  // "guide%d" with 10002
constexpr const char* kMainCannonSmallGuide = "mainCannonSmallGuide";
constexpr const char* kSecKillGuide = "guide102";  // "guide%d" with 102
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
    coinFishFreeTime = store().getIntegerForKey(kCoinFishFreeTime, 0);
}

// ---- coins ----------------------------------------------------------------

void GameData::loadCoinIfNeeded() {
    // A mantissa of 0 means "not loaded"; a player at exactly 0 coins is
    // reloaded each time and reads back the same 0.
    if (coin.value != 0.0f) return;
    coin.value = store().getFloatForKey(kCoin, 1.0f);
    coin.base = store().getIntegerForKey(kCoinBase, 0);
}

void GameData::writeCoin() {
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
    // Written before the observers run: a wallet paid down to exactly 0
    // reads as "not loaded", and an observer reading it would otherwise
    // reload the old total and the payment would be lost.
    writeCoin();
    NotifyCoin(coin);
}

void GameData::SaveCoin() {
    if (coin.value == savedCoin.value && coin.base == savedCoin.base) return;
    savedCoin = coin;
    writeCoin();
}

// ---- crystals and stage -----------------------------------------------------

int GameData::GetCrystalNum() {
    if (crystalNum == -1) crystalNum = store().getIntegerForKey(kCrystalNum, 0);
    return crystalNum;
}

void GameData::AddCrystalNum(int n) {
    GetCrystalNum();
    if (n < 0) {
        crystalNum += n;
    } else {
        const float g14 = GodData::sharedCache()->getSkillTimeByIdx(14);
        const float raised = static_cast<float>(crystalNum) + static_cast<float>(n) * (g14 / 100.0f + 1.0f);
        crystalNum = static_cast<int>(raised);
    }
    NotifyCrystal(crystalNum);
    store().setIntegerForKey(kCrystalNum, crystalNum);
}

int GameData::GetStageId() {
    if (stageId == 0) stageId = store().getIntegerForKey(kStageId, 1);
    return stageId;
}

void GameData::SetStageId(int id) {
    stageId = id;
    if (id > 9 && id % 10 == 0) AddCrystalNum(1);
    store().setIntegerForKey(kStageId, id);
}

// ---- tutorial and hints -------------------------------------------------------

int GameData::getGuideId() {
    if (guideId == -1) guideId = store().getIntegerForKey(kGuideId, 0);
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
    if (lastAwardStageId == -1) lastAwardStageId = store().getIntegerForKey(kLastAwardStageId, 0);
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
    coinFishFreeTime += 1;
    store().setIntegerForKey(kCoinFishFreeTime, coinFishFreeTime);
}
