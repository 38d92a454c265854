#pragma once
// The battle layer: the one layer in which the game is played.
//
// It owns the Box2D world and every battle object (fish, bullets, nets, coins,
// crit pop-ups, the boss, the laser, the cannons, fish groups) in typed lists.
// Objects never talk to each other: they raise flags and the layer reads them
// in one per-frame pass (gameObjectsUpdate), which steps the world, moves
// caught fish to dyingFish, pays out and deletes finished objects. Contact
// call-backs run inside the world step and only append to lists and set flags;
// nothing is deleted there, so every list stays valid during the step.
//
// One instance lives until the process ends; getInstance() returns it to the
// shell (the bot) and to the layer's own plain-function observers. Battle
// objects reach it only through the BattleContext they are built with, and
// panels, tabs and dialogs through the BattleUi they are given.
//
// The members are spread over several sources by topic: GameLayer.cpp
// (set-up, frame loop, window shapes, tear-down, Back key),
// GameLayerStageFlow.cpp (the stage flow's door, the stage-progress
// observer), GameLayerStage.cpp (making shoals, fish groups and the boss),
// GameLayerHit.cpp (aiming, firing, contacts and payouts),
// GameLayerSkills.cpp (the skill slot), GameLayerHud.cpp (the HUD's door,
// the cannons and the observers), GameLayerDialogs.cpp (pop-ups and
// tutorial steps), GameLayerRewards.cpp (the rewards' door, the coin save at
// exit). Topics that own their state are objects of their own, reaching the
// layer only through the narrow door they are handed: the skill bar
// (SkillBar: the four buttons, cooldowns and boosts; SkillBar::Battle), the
// rewards (Rewards: the offline award, the gift queue, the treasure and
// gold-coin gifts, the time stamp and the coin save; Rewards::Battle), the
// stage flow (StageFlow: spawn timers, the stage budget and the boss call,
// the boss's countdown and escape, the stage change; StageFlow::Battle), the
// HUD (BattleHud: counters, progress bar, panels, edge buttons, the tip;
// BattleHud::Battle), the screen rules (ScreenLayout: window shapes,
// banners, value labels; ScreenLayout::Battle) and the dialog line
// (DialogQueue: every dialog and hint, one open at a time). The layer keeps the named
// operations as one-line calls into them.
// The fields are private: the world and the object lists are the layer's
// own, the topics' state is in their objects. Tests reach them through the
// friend GameLayerTestAccess.
//
// Everything runs on the engine's main thread.
#include "kelp/base/Ref.h"
#include "core/BigNumInfo.h"
#include "kelp/math/Geometry.h"
#include "kelp/math/Vec2.h"

#include "battle/BattleHud.h"
#include "battle/DialogQueue.h"
#include "battle/Rewards.h"
#include "battle/ScreenLayout.h"
#include "battle/SkillBar.h"
#include "battle/StageFlow.h"
#include "battle/SnipeLayer.h"
#include "battle/objects/BaseFish.h"
#include "battle/objects/BattleContext.h"
#include "battle/objects/ScreenOutline.h"
#include "ui/BaseLayer.h"
#include "ui/BattleUi.h"

#include <box2d/b2_world_callbacks.h>

#include <functional>
#include <list>
#include <set>
#include <utility>
#include <string>
#include <vector>

class b2World;
class b2Body;
class b2Contact;

class BaseGameObject;
class BaseSkill;
class BaseFish;
class BaseBoss;
class BaseCannon;
class Bullet;
class Cannon;
class Coin;
class Crit;
class Fish;
class FishGroup;
class FishingNet;
class CannonUpgradeInfoNode;
class ViceCannonUpgradeInfoNode;
class SnipeLayer;
class VoButton;
class VoLableTTF;

namespace kelp {
class Armature;
class EventListenerTouchOneByOne;
class Label;
class LabelAtlas;
class LabelBMFont;
class Menu;
class MenuItem;
class Node;
class ProgressTimer;
class Scale9Sprite;
class Sprite;
class Touch;
class Event;
} // namespace kelp

class GameLayer : public BaseLayer,
                  public b2ContactListener,
                  public BattleContext,
                  public BattleUi,
                  private SkillBar::Battle,
                  private Rewards::Battle,
                  private ScreenLayout::Battle,
                  private StageFlow::Battle,
                  private BattleHud::Battle {
public:
    /// A shoal: the fish that swim one path together; owned by its list.
    using Shoal = FishShoal;
    using ShoalList = FishShoalList;

    // Tags of the game scene's pop-ups.
    static constexpr int TAG_GUIDE = 1;         ///< tutorial layer
    static constexpr int TAG_UPGRADE = 2;       ///< upgrade screen
    static constexpr int TAG_GIFT_DIALOG = 3;   ///< gift dialog (also the exit question)
    static constexpr int TAG_OFFLINE_AWARD = 4; ///< offline award dialog
    static constexpr int TAG_CHARGE = 5;        ///< phone-credit dialog
    static constexpr int TAG_SETTINGS = 6;      ///< settings panel
    // Tags of the battle layer's own children.
    static constexpr int TAG_TIP = BattleHud::kTipTag;            ///< big-catch tip container (layer child)
    static constexpr int TAG_BOSS_COME = StageFlow::kBossComeTag; ///< boss announcement (layer child)
    static constexpr int TAG_BACK_SILENCE = 7;                    ///< a layer child with it silences Back
    /// The tutorial's closing line: its text and its one-shot flag ("guideId101").
    static constexpr int kTutorialEndString = 97;
    static constexpr int kTutorialEndFlag = 101;

    static GameLayer* create();
    /// The battle layer; set at the start of initialisation, never cleared.
    static GameLayer* getInstance();

    ~GameLayer() override;
    bool init() override;

    // ---- set-up, frame loop, screen rules (GameLayer.cpp) -------------------
    void gameObjectsUpdate(float dt);
    void destroyAllThings();
    void processEnterScreen(BaseGameObject* object);
    void processOutOfScreen(BaseGameObject* object);
    /// After the world step: the bodies the outline saw entering and leaving.
    void processOutlineNews();
    bool IsInScreen(const kelp::Vec2& point) const;
    void enableGameController();
    void disableGameController();
    void stopGameStage();
    bool isJustGameLayer() const override;
    bool isJustGameLayerAndGiftLayer() const override;
    /// From the boss's call to its catch or escape.
    bool bossFightRuns() const { return flow.isBossPhase(); }
    /// A screen a step opened holds the boss anyway: its steps go on.
    bool screenStepsWait() const override { return bossFightRuns() && !hud.isUpgradeFromStep(); }
    /// The game scene the layer lives in (its parent while no scene holder
    /// exists, as in tests).
    kelp::Node* getGameScene() const;
    /// Whether the game scene holds a child with the tag.
    bool hasSceneChild(int tag) const;
    bool isGiftDialogShown() const override { return hasSceneChild(TAG_GIFT_DIALOG); }
    void keyBackClicked2() override;
    void initResource();
    void initPhysicsWorld();

    // Box2D contact listener (dispatch in GameLayerHit.cpp).
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

    // ---- stage flow (StageFlow; its door in GameLayerStageFlow.cpp) -----------
    void stageUpdate(float dt) { flow.stageUpdate(dt); }
    /// Run by every new fish: registers the stage-progress observer.
    void addHpNotify(BaseFish* fish);
    void ChangeStage(int oldStageId, int newStageId) { flow.ChangeStage(oldStageId, newStageId); }
    bool isStageChange() const override { return flow.isStageChange(); }
    void playNormalFishBgm() { flow.playNormalFishBgm(); }
    /// Stage label = string 94 with the id; its plate and the label shown.
    void showStageLabel(int stageId) override { hud.showStageLabel(stageId); }
    void OnBossCome() { flow.OnBossCome(); }
    void ShowBossCome() { flow.ShowBossCome(); }
    void onHideBossCome() { flow.onHideBossCome(); }
    void ShowBattleBoss() { flow.ShowBattleBoss(); }
    void bossRunAway() { flow.bossRunAway(); }
    void onShowRunawayEnd() { flow.onShowRunawayEnd(); }
    /// While the player's upgrade screen shows, the boss's countdown is
    /// drawn over it, beside its panel (GameLayerStageFlow.cpp).
    void showBossClockOverScreen();
    void ShowHuaFeiFish() { flow.ShowHuaFeiFish(); }
    void ShowHuaFei() { flow.ShowHuaFei(); }
    void onShowHuaFeiEnd() { flow.onShowHuaFeiEnd(); }
    /// Fills bossPathsA, bossPathsB and spawnKinds (initialisation step 16).
    void initSpecialFishLists() { flow.initSpecialFishLists(); }

    // ---- spawning (GameLayerStage.cpp) ---------------------------------------
    void createShoal(int kind, int pathId, int count) override;
    void createShoalInView(int kind, int pathId, int count) override;
    void createShoal(int kind, int pathId, int count, int creditValue, int stageId) override;
    void createStage(int stageEntryId) override;
    void createStageUpdate(float dt);
    void drivingAllShoal() override;
    int GetCurrentFishNum(int kind) const override;
    void createBoss(int kind, int pathId) override;
    bool isBossCatched() const override;

    // ---- aiming, firing and hit resolution (GameLayerHit.cpp) ---------------
    bool onTouchBegan(kelp::Touch* touch, kelp::Event* event) override;
    void onTouchMove(kelp::Touch* touch, kelp::Event* event);
    void onTouchEnd(kelp::Touch* touch, kelp::Event* event);
    /// The main cannon turns to `target` and fires; false when it refused
    /// (busy, disabled). The tutorial's first step ends with this shot.
    bool fireMainCannonAt(const kelp::Vec2& target);
    /// Frame-loop step 4: a press held on open water fires again at a
    /// steady rate until it ends, moves onto a control or a pop-up opens.
    void updateHeldPress(float dt);
    /// Whether a control (a shown, enabled menu item, the bottom strip) lies
    /// under a window point.
    bool isOverControl(const kelp::Vec2& point) const;
    /// A press on the water is held.
    bool isPressHeld() const { return held.active; }
    float GetCannonByPos(const kelp::Vec2& target, BaseCannon* cannon) const;
    void CreateViceCannonBullet(BaseCannon* cannon) override;
    void viceCannonSendBullet(const kelp::Vec2& target, BaseCannon* cannon);
    void TouchScreen(BaseGameObject* object, int edge);
    void processHitFish(Bullet* bullet, BaseGameObject* other);
    void processCatchFish(FishingNet* net, BaseGameObject* other);
    void catchFish(BaseFish* fish);
    void CatchAllFishes();
    void ShowSecKillEffect() override;
    void ShowCrit();
    /// Fish payout of a caught fish whose catch animation ended; returns the
    /// catch share it adds to the frame's tip.
    float payoutFish(BaseFish* fish);

    // ---- dialogs and tutorial steps over the battle (GameLayerDialogs.cpp) ---
    /// A gift dialog in the dialog line (the boss's free instant catch, 1000
    /// for the exit question, which goes first); true when it opened or
    /// waits its turn.
    bool openGiftDialog(int kind) override;
    /// The boss's instant-catch offer closes unanswered, or never opens,
    /// once its boss has escaped or been caught (the treasure box's offer stays).
    void closeBossOffer();
    /// Something the game opened holds the player's input: a dialog or
    /// hint of the line, the paused notice, or the upgrade screen a tutorial
    /// step opened. The boss waits meanwhile.
    bool gameHoldsInput() const override;
    /// Frame-loop step 19: the gods step that came during a boss fight
    /// opens once the fight is over and nothing else shows.
    void openWhatWaitedForTheFight();
    /// A tutorial step (GuideLayer) in the dialog line, added to the game
    /// scene with tag 1 in its turn; true when it opened or waits.
    /// `focus`: the spotlight's centre and hit box in window coordinates
    /// (zero size: none); `stringId` 0: no text.
    bool openGuide(bool modal, const kelp::Rect& focus, int stringId, bool okButton = false, int guideKey = 0);
    /// The left-edge spotlight round the upgrade-screen button.
    kelp::Rect leftEdgeSpotlight() const;
    /// The z-order a pop-up gets in the game scene: above the phone-credit
    /// dialog while that shows, so nothing opens beneath it.
    int popupZOrder() const;
    /// The phone-credit button: the exchange dialog, or a toast without network.
    void onShowHuaFei(kelp::Ref* sender) override;
    /// The one line every dialog and hint over the battle opens through.
    const DialogQueue& getDialogs() const { return dialogs; }

    // ---- battle skills (the skill bar, SkillBar; the slot, GameLayerSkills.cpp)
    void createSkillList();
    void ClickSkill0(kelp::Ref* sender) { skillBar.ClickSkill0(sender != nullptr); }
    void ClickSkill1(kelp::Ref* /*sender*/) { skillBar.ClickSkill1(); }
    void ClickSkill3(kelp::Ref* /*sender*/) { skillBar.startBoost(2); }
    void ClickSkill4(kelp::Ref* /*sender*/) { skillBar.startBoost(3); }
    void ShowSkillCDTime(int index, float remaining, float total, const kelp::Vec2& position) {
        skillBar.ShowSkillCDTime(index, remaining, total, position);
    }
    void ShowSkillContinueTime(int index, float remaining, float total, const kelp::Vec2& position) {
        skillBar.ShowSkillContinueTime(index, remaining, total, position);
    }
    void skill0CDTimeExpired() { skillBar.cooled(0); }
    void skill1CDTimeExpired() { skillBar.cooled(1); }
    void skill2CDTimeExpired() { skillBar.cooled(2); }
    void skill3CDTimeExpired() { skillBar.cooled(3); }
    void skill2ContinueTimeExpired() { skillBar.boostEnded(2); }
    void skill3ContinueTimeExpired() { skillBar.boostEnded(3); }
    void OpenSkillBtn(int skillId) { skillBar.OpenSkillBtn(skillId); }
    void useSkill(int skillId) { skillBar.useSkill(skillId); }
    /// The skill slot is empty.
    bool isSkillAvailable(int skillId) const;
    void deleteSkill(BaseGameObject* skill);
    void processLaserCatchFish(BaseGameObject* object);
    void AnimationDo(int kind) { skillBar.AnimationDo(kind); }
    void onLaserAnmationEnd() { skillBar.onLaserAnmationEnd(); }
    void onSkill0AnmationEnd() { skillBar.onSkill0AnmationEnd(); }
    void ShowMagic3() { skillBar.ShowMagic3(); }
    void ShowSnipeEffect(const kelp::Vec2& point) { skillBar.ShowSnipeEffect(point); }
    void magic3End() { skillBar.magic3End(); }
    /// Frame-loop step 17: the upgrade panels' own frame updates.
    void updateUpgradePanels(float dt) { hud.updateUpgradePanels(dt); }
    /// Laser::onTouch for the skill slot's laser (the touch aims it).
    void laserTouch(const kelp::Vec2& point);
    /// The coin a main-cannon shot pays while skill 3 runs.
    void releaseSkillCoin();
    /// Button `index` (the skill id 0 to 3); null before the HUD is built.
    kelp::MenuItem* getSkillButton(int index) const { return skillBar.getSkillButton(index); }
    SnipeLayer* getSnipeLayer() const { return skillBar.getSnipeLayer(); }

    // ---- battle HUD and notices (BattleHud; the rest in GameLayerHud.cpp) -----
    void initBattleGUI();
    void showUI();
    void ShowCannonUpgradeInfo() { hud.ShowCannonUpgradeInfo(); }
    static void CoinChange(BigNumInfo coins);
    static void CrystalChange(int crystals);
    static void ViceCannonChange(int viceCannonId);
    static void GodChange(int godId);
    void I_CoinChange(BigNumInfo coins);
    void I_CrystalChangeNotify(int crystals);
    void I_ViceCannonChange(int viceCannonId);
    void I_GodChange(int godId);
    void ShowCoin(BigNumInfo coins) { hud.ShowCoin(coins); }
    void ShowTip(int kind, float share) { hud.ShowTip(kind, share); }
    void onHideTip() { hud.onHideTip(); }
    void ShowHp(bool show) override;
    void HideHp() override { hud.HideHp(); }
    void ShowSmallFishHp() { hud.ShowSmallFishHp(); }
    void ShowStageIdx() override {}
    void HideStageIdx() { hud.HideStageIdx(); }
    void ShowRightLeftBtn() override { hud.ShowRightLeftBtn(); }
    void ShowUpgradeLayer(kelp::Ref* /*sender*/) { hud.ShowUpgradeLayer(); }
    void HideUpgradeLayerNotify() override { hud.HideUpgradeLayerNotify(); }
    void ShowScreenGuide(SpotSource spot, int stringId, int guideKey) override;
    void HideGuide() override;
    void onSettingTalk(kelp::Ref* /*sender*/) { hud.onSettingTalk(); }
    void ShowMainCannonUpgradeEffect() override;
    void ShowViceCannonUpgradeEffectById(int viceCannonId) override;
    kelp::Vec2 getViceCannonSlotPosition(int viceCannonId) const override;
    void onDiamondAnimatonEnd() { flow.onDiamondAnimatonEnd(); }
    void ShowDiamondFreeAnimation() override { hud.ShowDiamondFreeAnimation(); }
    void onDiamondAnimatonEnd2() { hud.onDiamondAnimatonEnd2(); }
    void ShowDiamondGuide() override;
    bool canTipDiamondGuide() const;
    void ShowTutorialEnd() override;
    void GuideEnd(int id) override;
    void ShowLeftCannonBg() { hud.ShowLeftCannonBg(); }
    void ShowRightCannonBg() { hud.ShowRightCannonBg(); }

    // ---- offline and timed rewards (Rewards; its door in GameLayerRewards.cpp)
    void checkOfflineTime(float dt) { rewards.checkOfflineTime(dt); }
    void SaveCoin(float /*dt*/) { Rewards::SaveCoin(); }
    void onGetTimeAward(kelp::Ref* sender) { rewards.onGetTimeAward(sender != nullptr); }
    void ShowTimeAward() { rewards.ShowTimeAward(); }
    void ShowGetOfflineAwardGuide() override { rewards.ShowGetOfflineAwardGuide(); }

    // ---- queries the cannons, panels, tests and the bot read -----------------
    b2World* getWorld() const { return world; }
    Cannon* getMainCannon() const { return mainCannon; }
    const std::vector<BaseCannon*>& getViceCannons() const { return viceCannons; }
    BaseBoss* getBoss() const { return boss; }
    BaseSkill* getLaser() const { return laser; }
    const ShoalList& getShoals() const { return shoals; }
    const ShoalList& getGroupShoals() const { return groupShoals; }
    ShoalList& getGroupShoalsRef() { return groupShoals; }
    const std::list<BaseFish*>& getDyingFish() const { return dyingFish; }
    const std::list<Bullet*>& getBullets() const { return bullets; }
    const std::list<FishingNet*>& getNets() const { return nets; }
    const std::list<Coin*>& getCoins() const { return coins; }
    const std::list<Crit*>& getCrits() const { return crits; }
    const std::list<FishGroup*>& getFishGroups() const { return fishGroups; }
    CannonUpgradeInfoNode* getCannonUpgradeInfo() const { return hud.widgets().cannonUpgradeInfo; }
    kelp::Menu* getUpgradeMenu() const { return hud.widgets().upgradeMenu; }
    ViceCannonUpgradeInfoNode* getViceCannonUpgradeInfo() const { return hud.widgets().viceCannonUpgradeInfo; }
    float getBattleTime() const { return battleTime; }
    float getFireTimer() const { return fireTimer; }
    const kelp::Size& getWinSize() const override { return winSize; }
    b2Body* getScreenBody() const { return screenBody; }
    const ScreenOutline& getScreenOutline() const { return outline; }
    b2Body* getEdgeBody(int i) const { return edgeBodies[i]; }

    // Process-wide stage progress (damage counted towards the boss, budget).
    static BigNumInfo& stageDamage() { return StageFlow::stageDamage(); }
    static BigNumInfo& stageBudget() { return StageFlow::stageBudget(); }
    /// The stage-progress observer added to every fish.
    static void onFishHpChange(BigNumInfo damage);
    /// The boss's run-away observer.
    static void onBossRunAway();
    /// Process-wide first-frame state (tests reset it between cases).
    static bool& firstFrameDone();
    static bool& timeAwardPending();
    static int& lastSpawnKind() { return StageFlow::lastSpawnKind(); }
    static int& lastCreditPath() { return StageFlow::lastCreditPath(); }

    /// What this process's battle achieved, for the summary line at the end
    /// of a run (GameLayerHud.cpp). Counted by the frame loop and stage flow.
    struct RunCounts {
        int fishCaught = 0; ///< fish that reached dyingFish
        int bossesCaught = 0;
        int bossesEscaped = 0;
        int skillUses[4] = {0, 0, 0, 0}; ///< per skill id: scopes opened, lasers charged, boosts started
        int mainShots = 0;               ///< shots of the main cannon, tapped or held
    };
    static RunCounts& runCounts();
    /// The exit hook: writes the caught coins when the game may end.
    static void saveCoinAtExit();
    /// The gold time-award button was made in this process (tests reset it).
    static bool& timeAwardButtonShown() { return Rewards::timeAwardButtonShown(); }

    // ---- window shapes (ScreenLayout) -----------------------------------------
    /// The window changed shape (F11, a drag of its edge): the HUD, the
    /// panels, the edge buttons and the cannons go where a battle started in
    /// this shape puts them. Objects in flight keep their course.
    void layoutForWindow();
    /// An opaque panel covers this much of the window (zero: nothing): the
    /// background leaves it out.
    void SetSeaCovered(const kelp::Rect& rect) override { hud.SetSeaCovered(rect); }
    /// Nothing of the battle that lies whole under the covering panel is drawn.
    void visit(kelp::Renderer& renderer, const kelp::AffineTransform& parentTransform, uint32_t parentFlags) override;

protected:
    GameLayer() = default;

private:
    friend struct GameLayerTestAccess;

    void deleteShoals(ShoalList& list);
    void updateShoals(ShoalList& list, float dt);
    void addCoin(const kelp::Vec2& from, const BigNumInfo& value);
    void addShoal(Shoal* shoal);
    /// A random shoal (or a gold-coin fish) of `kind`; `inView`: it starts
    /// where its path comes into the window.
    void makeShoal(int kind, int pathId, int count, bool inView);
    void addShoal(const std::vector<Fish*>& fish, bool inView);
    void createFishInShoal(Shoal* shoal, BaseFish* fish);

    // The skill slot's steps and the skill bar's door (GameLayerSkills.cpp).
    /// Frame-loop step 12: the skill slot's object, and a queued laser.
    void updateSkillSlot(float dt);
    /// Before the world step: what touches the beam already.
    void noteLaserContacts();
    /// In the step: whether `other` enters the beam now (and is to be hit).
    bool laserEnters(const b2Body* other);
    kelp::Size skillBarWindow() const override { return winSize; }
    /// Both doors' (the skill bar's and the rewards').
    void addToBattleLayer(kelp::Node* node, int z) override;
    kelp::Node* scopeScene() const override { return getGameScene(); }
    bool snipeTarget(kelp::Vec2* at) const override;
    void snipeStrike() override;
    bool skillSlotTaken() const override { return laser != nullptr; }
    bool laserAwaitingAim() const override;
    void chargeLaser() override;
    kelp::Vec2 giftStart() const override;
    void skillUsed(int skillId) override;
    // The rewards' door (GameLayerRewards.cpp).
    kelp::Size rewardWindow() const override { return winSize; }
    bool onlyBattleShows() const override { return isJustGameLayer(); }
    bool giftDialogOpen() const override { return isGiftDialogShown(); }
    bool instantCatchRunning() const override { return secKillArmature != nullptr; }
    bool canOpenPopups() const override { return getGameScene() != nullptr; }
    BattleUi* dialogUi() override { return this; }
    kelp::Node* addGiftDialog(kelp::Node* dialog) override;
    kelp::Node* addOfflineAwardDialog(kelp::Node* dialog) override;
    bool queueDialog(DialogQueue::Entry entry) override;
    bool dialogWaiting(DialogQueue::Kind kind) const override { return dialogs.isWaiting(kind); }
    void addTopAnchored(kelp::Node* node, int z) override;
    void openGuideNote(int stringId) override;
    /// Adds `dialog` to the game scene (INVALID_TAG: untagged); returns it,
    /// or null when there is none or no scene.
    kelp::Node* addSceneDialog(kelp::Node* dialog, int tag, int z);
    /// One of the battle's own dialogs: in the line, opening in its turn
    /// once only the battle shows and `ready` (null: at once) holds;
    /// dropped when `wanted` (null: always) turns false.
    bool queueBattleDialog(DialogQueue::Kind kind, int key, std::function<kelp::Node*()> open,
                           std::function<bool()> ready = nullptr, std::function<bool()> wanted = nullptr);
    void flySkillGift(int kind) override { AnimationDo(kind); }

    // The doors of the topics, where the named operations above do not
    // serve them already (getWinSize, the spawning, ShowHp, HideHp,
    // showStageLabel, isBossCatched, onShowHuaFei, onlyBattleShows).
    // Both the stage flow and the HUD add to the battle layer
    // (GameLayerStageFlow.cpp).
    void addToBattleLayer(kelp::Node* node, int z, int tag) override;
    bool hasBattleLayerChild(int tag) const override;
    void removeBattleLayerChild(int tag) override;

    // BattleHud::Battle (GameLayerHud.cpp).
    BattleUi& hudUi() override { return *this; }
    bool openUpgradeScreen(kelp::Node* screen) override;
    void hudSoundGoingOff() override;
    bool openSettingsPanel(SettingsLayer::Host& host) override;

    // StageFlow::Battle (GameLayerStageFlow.cpp).
    int shoalCount() const override { return static_cast<int>(shoals.size()); }
    void payBossCoin(const BigNumInfo& coins) override;
    void countBoss(bool caught) override;
    void afterSeconds(float seconds, std::function<void()> run, const std::string& key) override;
    void openStageHint(int stringId) override;
    void showStageBackground(int stageId) override { hud.showStageBackground(stageId); }
    void startPrizeTicker() override;

    // ScreenLayout::Battle (GameLayer.cpp).
    const kelp::Node* layoutMainPanel() const override;
    const kelp::Node* layoutVicePanel() const override;
    const kelp::Node* layoutUpgradeMenu() const override;

    // ---- the layer's own fields: the world and the battle objects ------------
    kelp::Size winSize;
    b2World* world = nullptr;
    b2Body* screenBody = nullptr; ///< the outline's place in the world; pairs with nothing
    ScreenOutline outline;        ///< fish and bullets entering and leaving the screen
    b2Body* edgeBodies[4] = {nullptr, nullptr, nullptr, nullptr};
    ShoalList shoals;
    ShoalList groupShoals;
    std::list<BaseFish*> dyingFish;
    std::list<Bullet*> bullets;
    std::list<FishingNet*> nets;
    std::list<Coin*> coins;
    std::list<Crit*> crits;
    std::list<FishGroup*> fishGroups;
    BaseBoss* boss = nullptr;
    /// The skill slot: the live skill object (a Laser), or none.
    BaseSkill* laser = nullptr;
    /// Bodies touching the laser's beam before this frame's world step, and
    /// those it has hit in the step: each is hit once per entry.
    std::set<const b2Body*> laserInside;
    Cannon* mainCannon = nullptr;
    std::vector<BaseCannon*> viceCannons;
    float battleTime = 0.0f;
    float fireTimer = 0.0f;
    kelp::EventListenerTouchOneByOne* touchListener = nullptr;
    /// The press that began on open water, while it is held (GameLayerHit.cpp).
    struct HeldPress {
        bool active = false;
        kelp::Vec2 at;         ///< where the finger is now
        float sinceShot = 0.f; ///< seconds since its last shot
    } held;
    /// The (net, object) pairs already hit in this frame's world step.
    std::set<std::pair<const void*, const void*>> netHits;
    /// Catch share of the frame being run (steps 8 and 13 add to it).
    float frameCatchShare = 0.0f;
    /// The instant-catch animation while it runs (GameLayerHit.cpp).
    kelp::Armature* secKillArmature = nullptr;
    /// The gods step came during a boss fight and waits for its end (its
    /// guide id moves only when it opens).
    bool godsStepAfterFight = false;

    // ---- the topics' state, each declared beside its sources -----------------
    ScreenLayout screen{*this};    ///< ScreenLayout.cpp; its door in GameLayer.cpp
    StageFlow flow{*this, screen}; ///< StageFlow.cpp; its door in GameLayerStageFlow.cpp
    BattleHud hud{*this, screen};  ///< BattleHud.cpp; its door in GameLayerHud.cpp
    SkillBar skillBar{*this};      ///< SkillBar.cpp; the slot in GameLayerSkills.cpp
    Rewards rewards{*this};        ///< Rewards.cpp; its door in GameLayerRewards.cpp
    DialogQueue dialogs;           ///< DialogQueue.cpp; filled in GameLayerDialogs.cpp
};
