#pragma once
// The player's wallet and general progress: coins, crystals, the current
// stage, the tutorial position, one-shot hints and the phone-credit balance.
//
// Each value is loaded from the key-value store on first use and written
// through at once, except coins caught in battle (AddMyCoinInMemory), which
// the battle writes with SaveCoin every 1.5 s. Observers are plain functions
// called synchronously, in registration order, inside the call that changed
// the value. Main thread only.
#include "core/BigNumInfo.h"
#include "progress/ObserverList.h"

#include <chrono>
#include <cstdint>

class GameData {
public:
    using CoinNotify = void (*)(BigNumInfo coin);
    using CrystalNotify = void (*)(int crystals);

    static GameData* sharedGameData();
    /// Deletes the singleton; unsaved caught coins are dropped (call SaveCoin first).
    static void destroy();

    // Coins ("Coin" mantissa, "CoinBase" thousands; a new player has 1).
    BigNumInfo GetMyCoin();
    /// Adds caught coins without writing; SaveCoin writes them.
    void AddMyCoinInMemory(float value, int base);
    /// Adds coins (gifts, awards) and writes at once.
    void AddMyCoin(float value, int base);
    /// Pays `cost` and writes. A cost above the wallet is refused (logged) and
    /// the unchanged total is still announced and written.
    void DelCoin(BigNumInfo cost);
    /// Writes the coin total when it changed since the last write.
    void SaveCoin();
    void AddCoinNotify(CoinNotify fn) { coinNotifies.add(fn); }
    void DelCoinNotify(CoinNotify fn) { coinNotifies.remove(fn); }
    void NotifyCoin(BigNumInfo coin) { coinNotifies.notify(coin); }

    // Crystals ("CrystalNum").
    int GetCrystalNum();
    /// Negative n pays; a gain is raised by god 14's percentage (truncated).
    void AddCrystalNum(int n);
    void AddCrystalNotify(CrystalNotify fn) { crystalNotifies.add(fn); }
    void DelCrystalNotify(CrystalNotify fn) { crystalNotifies.remove(fn); }
    void NotifyCrystal(int crystals) { crystalNotifies.notify(crystals); }

    // Stage ("StageId", 1 for a new player). Every tenth stage reached gives a crystal.
    int GetStageId();
    void SetStageId(int id);

    // Tutorial and one-shot hints.
    int getGuideId();
    void SetGuideId(int id);
    bool IsHaveDiamondGuide() const { return haveDiamondGuide; }
    void setHaveDiamondGuide(bool b);
    bool IsShowMainCannonSmallGuide() const { return showMainCannonSmallGuide; }
    void SetShowMainCannonSmallGuide(bool b);
    bool isSecKillGuided() const { return secKillGuided; }
    void SetSecKillGuided(bool b);
    /// The free instant catch a boss fight offers once ("freeSecKill", true for a new player).
    bool isHaveFreeSecKill();
    void SetHaveFreeSecKill(bool b);

    // Stage award: due on stages 1, 8, 15, ... when stages advance one at a time.
    int getLastShowStage();
    /// Stores the smallest multiple of 7 not below the current stage.
    void setLastShowStage();
    /// True (and the bound moved on) when the current stage is past the bound.
    bool canShowAward();

    int GetCoinFishFreeTime() const { return coinFishFreeTime; }
    void AddCoinFishFreeTime();

    // Run-time flags, not stored.
    void SetSpeedState(bool b) { speedState = b; }
    bool isInSpeedState() const { return speedState; }
    void setIsGoodMac(bool b) { isGoodMac = b; }
    bool getIsGoodMac() const { return isGoodMac; }

    /// The phone-credit balance, 0 to 94.5 (enciphered under "totalMoney2",
    /// the older "totalMoney" read when that is empty).
    float getTotalMoney();
    /// Raises the balance (capped at 94.5) and writes the record at once.
    void AddTotalMoney(float v);

private:
    GameData();
    void loadCoinIfNeeded();
    float loadCoinMantissa();
    void writeCoin();

    BigNumInfo coin{0.0f, 0};                             ///< valid once coinLoaded
    bool coinLoaded = false;                              ///< coin was read from the store
    BigNumInfo savedCoin{0.0f, 0};                        ///< the total as last written
    std::chrono::steady_clock::time_point lastCoinSync{}; ///< last background sync SaveCoin started
    int crystalNum = -1;                                  ///< -1 = not loaded
    int stageId = 0;                                      ///< 0 = not loaded
    int guideId = -1;                                     ///< -1 = not loaded
    int lastAwardStageId = -1;                            ///< -1 = not loaded
    int freeSecKill = -1;                                 ///< -1 = not loaded, else 0 or 1
    int coinFishFreeTime = 0;                             ///< times the coin-fish gift was shown
    bool haveDiamondGuide = true;                         ///< the crystal (god) hint is still to come
    bool showMainCannonSmallGuide = true;                 ///< the main-cannon panel hint is still to come
    bool secKillGuided = false;                           ///< the phone-credit fish hint was shown
    bool speedState = false;                              ///< a speed-up is running
    bool isGoodMac = false;                               ///< loading took under 2 s: stage entry 1 may play
    ObserverList<CoinNotify> coinNotifies;
    ObserverList<CrystalNotify> crystalNotifies;

    // Phone-credit record: the enciphered bytes as stored; length 0 = not read yet.
    uint8_t moneyRecord[64] = {};
    int moneyRecordLength = 0;
};
