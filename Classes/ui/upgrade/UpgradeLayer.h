#pragma once
// The modal upgrade screen over the battle: a header (coins or crystals and
// an attack figure) and three tabs down the right side — battle (main cannon
// and skills), assist (vice cannons) and gods. Tab nodes are built the first
// time they are shown and kept, hidden, while another tab shows; each keeps
// refreshing through its own observers.
//
// The 960 x 540 design sits at the window's top right (content node at
// (W - 960, H - 540)). While the tutorial is in its first steps only the
// battle tab button shows. Only one screen is open at a time; its observer
// functions address it through getInstance(). Main thread only.
#include "core/BigNumInfo.h"
#include "ui/MaskLayer.h"

#include <array>
#include <vector>

namespace kelp {
class Label;
class MenuItemSprite;
class Scale9Sprite;
} // namespace kelp
class BattleUi;
class UpgradeTabNode;

class UpgradeLayer : public MaskLayer {
public:
    static constexpr int kTabCount = 3;
    enum Tab { kBattleTab = 0, kAssistTab = 1, kGodTab = 2 };

    /// The screen opened on `tab` (0 battle, 1 assist, 2 gods; others fall
    /// back to battle). `battle` (not owned, may be null) hears the close.
    static UpgradeLayer* create(int tab, BattleUi* battle = nullptr);
    static UpgradeLayer* getInstance();
    ~UpgradeLayer() override;
    bool init(int tab);
    void initUI();

    void ShowTab(int index);
    void showBattle(kelp::Ref* sender);
    void showAssist(kelp::Ref* sender);
    void showGod(kelp::Ref* sender);
    void HideUpgradeLayer(kelp::Ref* sender);
    void close(kelp::Ref* sender);
    void ShowCurrentCoin(BigNumInfo coins);
    void ShowCurrentCrystal(int crystals);
    void ShowMainCannonAttack();
    void ShowViceCannonAttack(int slot);
    void ReloadData();
    void showGuide(float dt);

    /// The controls the screen's tutorial steps light.
    enum class StepControl { MainCannonLevel, ViceCannonUnlock, GodSummon };
    /// The control a step lights, where it is now (null while its tab or
    /// row is not built).
    kelp::Node* stepControl(StepControl control) const;

    int getCurrentTab() const { return currentTab; }
    kelp::MenuItemSprite* getTabButton(int index) const { return tabButtons[static_cast<size_t>(index)]; }
    UpgradeTabNode* getTabNode(int index) const { return tabNodes[static_cast<size_t>(index)]; }
    kelp::MenuItemSprite* getCloseItem() const { return closeItem; }
    const std::vector<kelp::Node*>& getHeaderGroup(int index) const { return headers[static_cast<size_t>(index)]; }
    kelp::Label* getCoinLabel() const { return coinLabel; }
    kelp::Label* getCrystalLabel() const { return crystalLabel; }
    kelp::Label* getMainAttackLabel() const { return mainAttackLabel; }
    kelp::Label* getViceAttackLabel() const { return viceAttackLabel; }
    kelp::Node* getContentNode() const { return contentNode; }

    void onEnter() override;
    void onExit() override;
    void visit(kelp::Renderer& renderer, const kelp::AffineTransform& parentTransform, uint32_t parentFlags) override;

protected:
    void onWindowResized() override { placeContent(); }

private:
    UpgradeLayer() = default;
    /// The design at the top right, shrunk to fit a window lower than it.
    void placeContent();
    /// The part of the window the opaque panel covers, a little inside its
    /// edges (its corners are rounded): no dimming and no sea drawn there.
    kelp::Rect panelCover;
    /// The panel is not drawn under the opaque middles of the rows on show.
    void leaveOutPanelUnderRows();
    kelp::Scale9Sprite* panel = nullptr;
    static void CoinChange(BigNumInfo coins);
    static void CrystalChange(int crystals);
    static void ViceChange(int slot);
    static void MainChange();

    std::array<kelp::MenuItemSprite*, kTabCount> tabButtons{};
    std::array<UpgradeTabNode*, kTabCount> tabNodes{};
    std::array<std::vector<kelp::Node*>, kTabCount> headers;
    int currentTab = 0;
    int startTab = 0;
    kelp::Label* coinLabel = nullptr;
    kelp::Label* mainAttackLabel = nullptr;
    kelp::Label* viceAttackLabel = nullptr;
    kelp::Label* crystalLabel = nullptr;
    kelp::MenuItemSprite* closeItem = nullptr;
    kelp::Node* contentNode = nullptr;
    BattleUi* battleUi = nullptr;
};
