#pragma once
// The battle's on-screen furniture: the water background and its bubbles,
// the coin and crystal counters, the stage number and the stage-progress
// bar, the plates and bars, the buttons along the edges (upgrade screen,
// sound, settings, phone credit), the node the skill buttons sit in, the two in-battle
// upgrade panels, the big-catch tip and the free crystal's flight.
//
// Built once with the battle; only the tip and the crystal come and go. The
// HUD owns its widgets (children of the battle layer, not owned by the
// record). The cannons, the skill buttons and what a button starts beyond
// the HUD are the battle's: it reaches them only through the Battle it is
// handed, which must outlive it, and it places by the battle's ScreenLayout.
#include "ui/SettingsLayer.h"

#include "kelp/math/Geometry.h"

namespace kelp {
class Label;
class Ref;
class Menu;
class Node;
class ProgressTimer;
class Scale9Sprite;
class Sprite;
} // namespace kelp
class BattleUi;
class CannonUpgradeInfoNode;
class ScreenLayout;
class ViceCannonUpgradeInfoNode;
class VoButton;
struct BigNumInfo;

/// The HUD's widgets. Every pointer is a child of the battle layer (or of
/// another widget here), null until built.
struct HudWidgets {
    kelp::Sprite* background = nullptr;
    kelp::Scale9Sprite* leftCannonPlate = nullptr;
    kelp::Scale9Sprite* rightCannonPlate = nullptr;
    kelp::Node* hpContainer = nullptr;
    kelp::ProgressTimer* hpBar = nullptr;
    kelp::Label* stageLabel = nullptr;
    kelp::Scale9Sprite* stageLabelPlate = nullptr;
    kelp::Label* coinLabel = nullptr;
    kelp::Label* crystalLabel = nullptr;
    kelp::Menu* upgradeMenu = nullptr;
    VoButton* soundButton = nullptr;
    /// The gear that opens the settings panel, above the sound button.
    VoButton* settingsButton = nullptr;
    kelp::Node* skillPanel = nullptr;
    kelp::Sprite* freeCrystalSprite = nullptr;
    CannonUpgradeInfoNode* cannonUpgradeInfo = nullptr;
    ViceCannonUpgradeInfoNode* viceCannonUpgradeInfo = nullptr;
    /// What an opaque panel covers of the window (SetSeaCovered); zero: nothing.
    kelp::Rect seaCovered;
    /// The upgrade screen last opened was opened by a tutorial step's tap.
    bool upgradeFromStep = false;
};

class BattleHud : private SettingsLayer::Host {
public:
    /// What the HUD asks of the battle it sits on.
    class Battle {
    public:
        /// The window's size in design points now.
        virtual const kelp::Size& getWinSize() const = 0;
        /// The HUD's nodes are children of the battle layer (`tag` -1: none).
        virtual void addToBattleLayer(kelp::Node* node, int z, int tag) = 0;
        virtual bool hasBattleLayerChild(int tag) const = 0;
        virtual void removeBattleLayerChild(int tag) = 0;
        /// What the panels and the upgrade screen are built with.
        virtual BattleUi& hudUi() = 0;
        /// Shows the upgrade screen over the battle; false when there is nowhere to show it.
        virtual bool openUpgradeScreen(kelp::Node* screen) = 0;
        /// A caught boss is on screen (the tip keeps quiet then).
        virtual bool isBossCatched() const = 0;
        /// The sound is about to go off (the coin rush's loop stops first).
        virtual void hudSoundGoingOff() = 0;
        /// The phone-credit button was tapped.
        virtual void onShowHuaFei(kelp::Ref* sender) = 0;
        /// Shows the settings panel (telling `host`) over the battle, in the
        /// dialog line as the player's own request; false when it is open
        /// or waiting already.
        virtual bool openSettingsPanel(SettingsLayer::Host& host) = 0;

    protected:
        virtual ~Battle() = default;
    };

    /// The tag of the big-catch tip among the battle layer's children.
    static constexpr int kTipTag = 11;

    BattleHud(Battle& battle, ScreenLayout& screen) : battle(battle), screen(screen) {}
    BattleHud(const BattleHud&) = delete;
    BattleHud& operator=(const BattleHud&) = delete;

    // ---- construction, in the battle's order ---------------------------------
    /// The holder of the stage-progress bar, hidden until progress shows.
    void buildProgressHolder(int z);
    /// The background (covering the window) and its three bubble streams.
    void buildBackground();
    /// The stage plate and number, the top bar and the two counters.
    void buildTopBar(int stageId, const BigNumInfo& coins, int crystals);
    /// The edge furniture up to the skill buttons' node; true when that node
    /// was made now (the skill buttons are then to be built in it).
    bool buildEdges();
    /// The phone-credit button.
    void buildCreditButton();
    void ShowLeftCannonBg();
    void ShowRightCannonBg();
    /// The two upgrade panels (the main one hidden on tutorial step 0).
    void ShowCannonUpgradeInfo();

    // ---- counters, stage number, progress ------------------------------------
    void ShowCoin(const BigNumInfo& coins);
    void showCrystals(int crystals);
    void showStageLabel(int stageId);
    void HideStageIdx();
    /// The bar shows `percent` of the stage's budget (at most 100); `show` also makes it visible.
    void ShowHp(bool show, int percent);
    void HideHp();
    void ShowSmallFishHp();
    void showStageBackground(int stageId);

    // ---- buttons and panels --------------------------------------------------
    void ShowRightLeftBtn();
    void ShowUpgradeLayer();
    /// The upgrade screen last opened was opened by a tutorial step (not by the player).
    bool isUpgradeFromStep() const { return state.upgradeFromStep; }
    void HideUpgradeLayerNotify();
    /// The round sound button: with any sound on (effects or music) both go
    /// off, else both come on.
    void onSettingTalk();
    /// The gear: opens the settings panel.
    void showSettings();
    /// The sound button's picture from the stored switches: on while either
    /// the effects or the music is on.
    void showSoundButton();
    /// The panels' own frame updates.
    void updateUpgradePanels(float dt);

    // ---- the tip and the free crystal ----------------------------------------
    void ShowTip(int kind, float share);
    void onHideTip();
    void ShowDiamondFreeAnimation();
    void onDiamondAnimatonEnd2();

    // ---- window shapes -------------------------------------------------------
    /// The background covers the window of any shape.
    void fitBackground();
    /// An opaque panel covers this much of the window: the background leaves it out.
    void SetSeaCovered(const kelp::Rect& rect);
    /// The window changed shape: background, panels and the upgrade button go
    /// where a battle started in this shape puts them (the top-anchored
    /// pieces move with the ScreenLayout).
    void followWindow();

    const HudWidgets& widgets() const { return state; }

private:
    friend struct GameLayerTestAccess;

    /// The tip's nodes, once the banner board lets it show.
    void buildTip(int kind, float share);
    // SettingsLayer::Host
    void settingsChanged() override { showSoundButton(); }
    void effectsGoingOff() override { battle.hudSoundGoingOff(); }

    Battle& battle;
    ScreenLayout& screen;
    HudWidgets state;
};
