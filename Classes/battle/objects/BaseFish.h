#pragma once
// The state and rules every fish shares: hit points and coin value grown from
// the stage, the status that decides the swim speed, the heading the sprite
// turns to, the body that follows the sprite, the hit-point bar, the net and
// skill damage rules and the phone-credit rule.
//
// A fish is owned by the list of the layer that made it (a shoal of the battle
// or the title screen). It never deletes itself: it raises the destroy flag
// when its catch animation ends and the owner deletes it in its next pass.
// The heading is worked out from the drawn position each frame, so the body is
// moved to the sprite, never the other way round (the world has no forces).
#include "battle/objects/BaseGameObject.h"
#include "battle/objects/PhysicsBody.h"
#include "core/BigNumInfo.h"
#include "defs/FishKinds.h"
#include "kelp/math/Vec2.h"
#include "progress/ObserverList.h"

#include <cstdint>
#include <list>
#include <vector>

class FishInfo;
class FishPath;
class b2Body;
class b2World;

namespace kelp {
class LabelAtlas;
class Sprite;
} // namespace kelp

enum FishStatus : int32_t {
    FISH_ENTERING = 0, ///< just spawned off screen: hurries in
    FISH_SWIMMING = 1,
    FISH_LEAVING = 2,  ///< the sea is being cleared
    FISH_IN_GROUP = 3, ///< released by a fish group: slow and steady
};

class BaseFish;
/// A shoal: the fish that swim one path together. Its owner owns the fish.
using FishShoal = std::list<BaseFish*>;
/// A list of shoals (the battle layer's shoals and group shoals).
using FishShoalList = std::list<FishShoal*>;

class BaseFish : public BaseGameObject {
public:
    /// Told every damage the fish takes (never a negative one).
    using HpNotify = void (*)(BigNumInfo damage);
    /// Run by every new fish; the battle layer installs one that registers its
    /// stage-progress observer, so damage counts towards the boss. Null (the
    /// default, and on the title screen) does nothing.
    using NewFishHook = void (*)(BaseFish* fish);

    static void setNewFishHook(NewFishHook hook);
    static NewFishHook getNewFishHook();

    /// Kinds with rules of their own (their rows in the fish-kind table say which).
    static constexpr int KIND_TREASURE = fishkinds::kTreasure;
    static constexpr int KIND_GOLD_COIN = fishkinds::kGoldCoin;
    static constexpr int KIND_CREDIT = fishkinds::kCredit;

    /// `value` is kept and not used (callers pass 0). Offsets are truncated
    /// toward zero. `info` and `path` are not owned and must outlive the fish.
    BaseFish(kelp::Layer* layer, FishInfo* info, FishPath* path, float offsetX, float offsetY, int value);
    ~BaseFish() override;
    BaseFish(const BaseFish&) = delete;
    BaseFish& operator=(const BaseFish&) = delete;

    /// Ages the fish, hides a stale hit-point bar, works out the heading and
    /// moves the body to the drawn position.
    void gameObjectUpdate(float dt) override;
    /// Stores the status; Fish and HuaFeiFish also set their speeds.
    virtual void setFishStatus(FishStatus status);
    /// Starts the catch animation, which ends in onCatchAnimationEnd.
    virtual void playCatchAnimation();
    /// Where the fish is drawn, in the layer's space.
    virtual kelp::Vec2 getPosition() const;
    /// Drawn height, for placing the hit-point bar.
    virtual float getHeight() const;

    // ---- queries ------------------------------------------------------------
    FishInfo* getInfo() const { return m_info; }
    FishPath* getPath() const { return m_path; }
    /// The kind id (the FishInfo id).
    int getFishKind() const;
    /// The kind's row of the fish-kind table (defaults for a kind it lacks).
    const FishKind& getKindRules() const { return *m_kind; }
    /// The credit value of a phone-credit fish.
    int getFishInfo() const { return m_creditValue; }
    int getStageOfIssue() const { return m_stageOfIssue; }
    void SetFishInfo(int stage, int creditValue);
    FishStatus getFishStatus() const { return m_status; }
    BigNumInfo getHp() const { return m_hp; }
    BigNumInfo getMaxHp() const { return m_maxHp; }
    BigNumInfo getFishCoin() const { return m_coin; }
    int getDisplayType() const { return m_displayType; }
    float getHeading() const { return m_heading; }
    int getOffsetX() const { return m_offsetX; }
    int getOffsetY() const { return m_offsetY; }
    bool isCatched() const { return m_catched; }
    /// Whether the caught fish releases coins.
    bool hasPoint() const { return m_hasPoint; }
    b2Body* getPhysicsBody() const { return m_body.body(); }
    void setShoalRef(FishShoal* shoal) { m_shoal = shoal; }
    FishShoal* getShoalRef() const { return m_shoal; }
    /// The position a treasure-box fish last swam through (the origin until
    /// one has moved). One point for the whole game.
    static kelp::Vec2 getLastPos();
    static void setLastPos(const kelp::Vec2& p);

    // ---- catching and damage --------------------------------------------------
    /// A net hit with attack `a`; true when it catches. A hit equal to the
    /// remaining hit points leaves the fish alive at 0. Does not set the caught
    /// flag: the caller does.
    bool tryCatch(BigNumInfo a);
    /// A skill hit: 1 the laser, 2 the snipe strike (both set the caught flag
    /// themselves), 100 catch outright (the caller sets the flag). Other modes
    /// do nothing.
    bool SkillCatch(int mode);
    /// The phone-credit rule; `catchAll` when everything is caught at once.
    bool DealHuaFeiFish(bool catchAll);
    /// The phone-credit chance in percent of the stage (compared to a 0..100 draw).
    static float GetRate(int stage);
    /// The largest credit value the stage lets a fish pay; 0 = none.
    static int GetHuaFeiCap(int stage, bool catchAll);
    void setCatch(bool paysCoins);
    void setCatchAndGetPoint();

    void AddHpNotify(HpNotify fn) { m_hpNotifies.add(fn); }
    void DelHpNotify(HpNotify fn) { m_hpNotifies.remove(fn); }
    void NotifyHpChange(BigNumInfo damage);
    size_t getHpNotifyCount() const { return m_hpNotifies.size(); }

    /// Shows the hit-point bar for two seconds (creating it on first use).
    void ShowHpShowTimer();
    void HideHpShowTimer();
    kelp::Sprite* getHpBar() const { return m_hpBar; }
    /// The credit won, flying to the credit counter (once caught).
    kelp::Sprite* getPopup() const { return m_popup; }
    kelp::Sprite* getHpBarBg() const { return m_hpBarBg; }

    // ---- physics ------------------------------------------------------------
    /// A dynamic body at the drawn position with the fixtures of the kind's body id.
    void addCollider(b2World* world);
    /// Destroys the body; nothing without one.
    void removeCollider();

    /// Raises the destroy flag (subclasses stop their moving node first).
    virtual void onCatchAnimationEnd();

    /// The heading rule: clockwise sprite degrees for a move of (dx, dy); a
    /// fish that did not move gets 90.
    static float headingFor(float dx, float dy);

    // ---- shoal formation (the title screen's and the battle's shoals) ----------
    /// Most fish a shoal can hold: the centre and the seven cells the draw
    /// takes from (cell 0 is never drawn).
    static constexpr int MAX_SHOAL = 8;
    /// Cells of the 3 x 3 grid (0..8 row by row, 4 the centre) for `count`
    /// fish: the first takes the centre, each later one a cell drawn with
    /// lrand48 from the free cells 1, 2, 3, 5, 6, 7, 8. A larger count is cut
    /// to MAX_SHOAL with a log line.
    static std::vector<int> drawShoalCells(int count);
    /// A cell's offset from the path in the kind's spacing: right of the
    /// path for cells 2, 5, 8, above it for cells 0, 1, 2.
    static kelp::Vec2 shoalCellOffset(int cell, const FishInfo* info);
    /// The offsets of the `count` fish of a shoal of the kind, in spawn order:
    /// drawShoalCells placed by shoalCellOffset.
    static std::vector<kelp::Vec2> shoalOffsets(int count, const FishInfo* info);

protected:
    void placeHpBar();
    /// The credit value in the credit font ("%d", "num3.png"), autoreleased.
    static kelp::LabelAtlas* createCreditLabel(int value);
    /// The catch of a credit fish: `frame` at `at` with the credit value waits
    /// 1.5 s, flies to the credit counter in 0.7 s, then onCatchAnimationEnd
    /// (at once without the frame or a layer).
    void flyCreditPopup(const char* frame, const kelp::Vec2& at);
    /// The z-order counter shared by every fish sprite: the next z, wrapping
    /// to 0 after 500.
    static int takeZOrder();

public:
    /// The z the next fish sprite gets; the reset is for tests.
    static int getZOrderCounter() { return s_zOrderCounter; }
    static void resetZOrderCounter() { s_zOrderCounter = 0; }

protected:
    FishInfo* m_info;
    const FishKind* m_kind; ///< never null
    float m_hpTimer = 0.0f;
    kelp::Sprite* m_hpBar = nullptr;   ///< owned by its batch
    kelp::Sprite* m_hpBarBg = nullptr; ///< owned by its batch
    kelp::Sprite* m_popup = nullptr;   ///< child of the layer
    BigNumInfo m_coin;
    int32_t m_displayType = 0;
    float m_heading = 0.0f;
    ObserverList<HpNotify> m_hpNotifies;
    int32_t m_stageOfIssue = 0;
    int32_t m_creditValue = 0;
    FishPath* m_path;
    int32_t m_offsetX;
    int32_t m_offsetY;
    BigNumInfo m_hp;
    BigNumInfo m_maxHp;
    bool m_catched = false;
    bool m_hasPoint = true;
    FishStatus m_status = FISH_SWIMMING;
    PhysicsBody m_body;
    FishShoal* m_shoal = nullptr;
    kelp::Vec2 m_lastPos;
    int m_value;

    static int s_zOrderCounter;
};
