// The bot chooses one action per frame at most, in this order: lift its
// touch from the last frame; a tutorial step gets the tap a player would
// give it (AutoplayGuide.cpp), in the upgrade screen before any shopping
// there; then the screen's own shopping; a dialog its tap, another pop-up
// its first button; the
// title gets its start button tapped; a skill worth using (or the aim of a
// charged laser); a purchase it can pay for; a shot. Purchases go before
// shots so coins are spent as soon as they are
// there, as an attentive player would, and shots are spaced so that the
// main cannon (which refuses shots while busy) is not drowned in taps.
#include "app/Autoplay.h"

#include "app/GameScene.h"
#include "app/StartLayer.h"
#include "battle/GameLayer.h"
#include "battle/objects/BaseBoss.h"
#include "battle/objects/BaseFish.h"
#include "battle/objects/Cannon.h"
#include "battle/objects/ViceCannon.h"
#include "core/BigNumInfo.h"
#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "ui/guide/GuideLayer.h"
#include "ui/upgrade/CannonUpgradeInfoNode.h"
#include "ui/upgrade/RowParts.h"
#include "ui/upgrade/ViceCannonUpgradeInfoNode.h"

#include "kelp/app/Application.h"
#include "kelp/app/Director.h"
#include "kelp/app/InputRouter.h"
#include "kelp/base/Log.h"
#include "kelp/scene/Scene.h"
#include "kelp/scene/Sprite.h"
#include "kelp/scene/SpriteBatchNode.h"
#include "kelp/scheduler/Scheduler.h"
#include "kelp/ui/Menu.h"
#include "kelp/ui/MenuItem.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

namespace {

Autoplay* s_bot = nullptr;

/// Touches below this strip belong to the bottom buttons, not the water.
constexpr float kWaterBottom = 60.0f;
/// Fish this close to an edge are about to leave; a shot would chase them.
constexpr float kEdgeMargin = 24.0f;

/// The centre of a node's content box in world space.
kelp::Vec2 worldCentre(const kelp::Node* node) {
    const kelp::Size& size = node->getContentSize();
    return node->convertToWorldSpace(kelp::Vec2(size.width / 2, size.height / 2));
}

bool tappable(const kelp::MenuItem* item) {
    return item && item->isEnabled() && item->isRunning() && item->isVisibleInTree();
}

bool isUnder(const kelp::Node* node, const kelp::Node* root) {
    for (; node; node = node->getParent())
        if (node == root) return true;
    return false;
}

kelp::MenuItem* firstItem(kelp::Node* node) {
    if (!node || !node->isVisible()) return nullptr;
    if (auto* item = dynamic_cast<kelp::MenuItem*>(node)) {
        if (tappable(item)) return item;
    }
    if (dynamic_cast<kelp::SpriteBatchNode*>(node)) return nullptr;
    for (kelp::Node* child : node->getChildren()) {
        if (kelp::MenuItem* item = firstItem(child)) return item;
    }
    return nullptr;
}

bool onWater(const kelp::Vec2& p, const kelp::Size& win) {
    return p.x >= kEdgeMargin && p.x <= win.width - kEdgeMargin && p.y >= kWaterBottom + kEdgeMargin &&
           p.y <= win.height - kEdgeMargin;
}

/// A panel button worth pressing: shown, and the wallet covers its price.
struct Offer {
    kelp::MenuItem* item = nullptr;
    BigNumInfo price;
};

template <class Panel, class Info>
Offer bestOffer(Panel* panel, const Info& info) {
    if (!panel || !panel->isVisibleInTree()) return {};
    // The biggest step the wallet covers: fewer taps for the same levels.
    const rowparts::MoreGroup* groups[] = {&panel->getHundredGroup(), &panel->getTenGroup()};
    const BigNumInfo prices[] = {info.hundredUpgradeCost, info.tenUpgradeCost};
    for (int i = 0; i < 2; ++i) {
        if (groups[i]->isShown() && tappable(groups[i]->item) && rowparts::canAfford(prices[i])) {
            return {groups[i]->item, prices[i]};
        }
    }
    if (tappable(panel->getUpgradeItem()) && rowparts::canAfford(info.upgradeCost)) {
        return {panel->getUpgradeItem(), info.upgradeCost};
    }
    return {};
}

} // namespace

// ---- set-up --------------------------------------------------------------------

void Autoplay::registerOption(kelp::Application& app) {
    app.registerOption(kOptionName, false, "let the bot play through the normal input path");
}

bool Autoplay::startIfRequested(kelp::Application& app) {
    if (!app.getRunOptions().has(kOptionName)) return false;
    start(app.getInputRouter());
    // A bot plays on whether or not the window has the focus.
    if (kelp::GLView* view = app.getGLView()) view->setKeepsRunningWithoutFocus(true);
    kelp::log("autoplay on");
    return true;
}

Autoplay* Autoplay::getInstance() { return s_bot; }

Autoplay* Autoplay::start(kelp::InputRouter& input) {
    stop();
    s_bot = new Autoplay(input);
    Autoplay* bot = s_bot;
    // Lowest priority: the bot's touches come first in the tick, as window events would.
    kelp::Director::getInstance()->getScheduler()->scheduleUpdate(bot, INT_MIN, false,
                                                                  [bot](float dt) { bot->tick(dt); });
    return bot;
}

void Autoplay::stop() {
    if (!s_bot) return;
    kelp::Director::getInstance()->getScheduler()->unscheduleUpdate(s_bot);
    if (s_bot->holding) s_bot->input.touchCancel();
    delete s_bot;
    s_bot = nullptr;
}

// ---- one frame -----------------------------------------------------------------

void Autoplay::tap(const kelp::Vec2& point) {
    input.touchDown(point);
    holding = input.isTouchDown();
    heldPoint = point;
}

void Autoplay::tick(float dt) {
    shotCooldown -= dt;
    purchaseCooldown -= dt;
    menuCooldown -= dt;
    skillCooldown -= dt;
    if (holding) {
        // Lifted one frame after it went down, like a quick click.
        holding = false;
        input.touchUp(heldPoint);
        return;
    }
    if (dragFrames > 0) {
        continueDrag();
        return;
    }
    // Someone else (the mouse, a scripted tap) holds the touch.
    if (input.isTouchDown()) return;

    GameLayer* layer = GameLayer::getInstance();
    if (!layer || !layer->isRunning()) {
        if (menuCooldown <= 0.0f && tapTitle()) menuCooldown = kMenuInterval;
        return;
    }
    // A tutorial step comes first, in the upgrade screen too: a player
    // follows the pointing hand before shopping.
    if (GuideLayer* step = GuideLayer::getCurrent(); step && step->isRunning()) {
        if (menuCooldown <= 0.0f && tapGuideOrDialog(layer)) menuCooldown = kMenuInterval;
        return;
    }
    if (tickUpgrade(layer, dt)) return;
    if (!layer->isJustGameLayer() || GuideLayer::isInGuiding()) {
        if (menuCooldown <= 0.0f && (tapGuideOrDialog(layer) || tapPopup(layer))) menuCooldown = kMenuInterval;
        return;
    }
    if (skillCooldown <= 0.0f && tapSkill(layer)) {
        skillCooldown = kSkillInterval;
        return;
    }
    if (purchaseCooldown <= 0.0f && tapPurchase(layer)) {
        purchaseCooldown = kPurchaseInterval;
        return;
    }
    if (shotCooldown <= 0.0f && tapTarget(layer)) shotCooldown = kShotInterval;
}

bool Autoplay::tapTitle() {
    kelp::Scene* scene = kelp::Director::getInstance()->getRunningScene();
    if (!scene) return false;
    for (kelp::Node* child : scene->getChildren()) {
        auto* title = dynamic_cast<StartLayer*>(child);
        if (!title || !title->isRunning()) continue;
        kelp::MenuItem* start = firstItem(title->getStartMenu());
        if (!start) return false;
        tap(worldCentre(start));
        ++startTaps;
        return true;
    }
    return false;
}

bool Autoplay::tapPopup(GameLayer* layer) {
    kelp::Node* scene = layer->getGameScene();
    if (!scene) return false;
    for (int tag = 5; tag >= 1; --tag) {
        kelp::Node* popup = scene->getChildByTag(tag);
        if (!popup) continue;
        // The first button is the one that takes the gift or closes the hint;
        // a hint without buttons goes with a touch anywhere.
        kelp::MenuItem* item = firstItem(popup);
        const kelp::Size& win = layer->getWinSize();
        tap(item ? worldCentre(item) : kelp::Vec2(win.width / 2, win.height / 2));
        ++popupTaps;
        return true;
    }
    return false;
}

bool Autoplay::tapPurchase(GameLayer* layer) {
    // A vice cannon slot to build: the cheapest first (they are bought in slot order).
    CannonData* cannons = CannonData::getInstance();
    const BigNumInfo coins = GameData::sharedGameData()->GetMyCoin();
    for (BaseCannon* c : layer->getViceCannons()) {
        auto* vice = static_cast<ViceCannon*>(c);
        if (vice->GetLevel() != 0 || !vice->getUnlockMenu()) continue;
        if (!isEnough(coins, cannons->getViceCannonCost(vice->getCannonId()))) continue;
        kelp::MenuItem* unlock = firstItem(vice->getUnlockMenu());
        if (!unlock) continue;
        tap(worldCentre(unlock));
        ++purchaseTaps;
        return true;
    }

    Offer offers[2];
    if (CannonUpgradeInfoNode* main = layer->getCannonUpgradeInfo()) offers[0] = bestOffer(main, main->getInfo());
    ViceCannonUpgradeInfoNode* vice = layer->getViceCannonUpgradeInfo();
    if (vice && vice->getInfo()) offers[1] = bestOffer(vice, *vice->getInfo());
    // Take turns between the panels so both cannons grow.
    for (int i = 0; i < 2; ++i) {
        const Offer& offer = offers[(panelTurn + i) % 2];
        if (!offer.item) continue;
        panelTurn = (panelTurn + i + 1) % 2;
        tap(worldCentre(offer.item));
        ++purchaseTaps;
        return true;
    }
    return false;
}

bool Autoplay::tapTarget(GameLayer* layer) {
    const kelp::Size& win = layer->getWinSize();
    Controls controls(layer);
    auto usable = [&](const kelp::Vec2& world) { return onWater(world, win) && !controls.contain(world); };

    if (BaseBoss* boss = layer->getBoss()) {
        const kelp::Vec2 p = layer->convertToWorldSpace(boss->getPosition());
        if (!boss->isCatched() && !boss->needDestory() && usable(p)) {
            tap(p);
            ++shotTaps;
            return true;
        }
    }

    const kelp::Vec2 cannon = layer->getMainCannon() && layer->getMainCannon()->getSprite()
                                  ? layer->getMainCannon()->getSprite()->getPosition()
                                  : kelp::Vec2(win.width / 2, 0);
    bool found = false;
    float best = 0.0f;
    kelp::Vec2 target;
    for (const GameLayer::ShoalList* list : {&layer->getShoals(), &layer->getGroupShoals()}) {
        for (const GameLayer::Shoal* shoal : *list) {
            for (const BaseFish* fish : *shoal) {
                if (fish->isCatched() || fish->needDestory()) continue;
                const kelp::Vec2 local = fish->getPosition();
                const float d = local.distance(cannon);
                if (found && d >= best) continue;
                const kelp::Vec2 p = layer->convertToWorldSpace(local);
                if (!usable(p)) continue;
                found = true;
                best = d;
                target = p;
            }
        }
    }
    if (!found) return false;
    tap(target);
    ++shotTaps;
    return true;
}

bool Autoplay::isOverControl(kelp::Node* root, const kelp::Vec2& point) {
    Controls controls(root);
    return controls.contain(point);
}

bool Autoplay::Controls::contain(const kelp::Vec2& point) {
    if (!gathered && root) {
        // Controls live in menus, and the running menus are few: asking them is
        // far cheaper than walking the battle's nodes.
        for (const kelp::Menu* menu : kelp::Menu::getRunningMenus()) {
            if (!isUnder(menu, root) || !menu->isVisibleInTree()) continue;
            for (const kelp::Node* child : menu->getChildren()) {
                auto* item = dynamic_cast<const kelp::MenuItem*>(child);
                if (item && item->isVisible() && item->isEnabled())
                    boxes.push_back({item->getWorldToNodeTransform(), item->getContentSize()});
            }
        }
    }
    gathered = true;
    // As MenuItem::containsWorldPoint asks it, to the same bits.
    for (const Box& b : boxes) {
        const kelp::Vec2 local = b.worldToItem.apply(point);
        if (kelp::Rect(0, 0, b.size.width, b.size.height).containsPoint(local)) return true;
    }
    return false;
}

kelp::Vec2 Autoplay::centreOf(const kelp::Node* node) { return worldCentre(node); }

bool Autoplay::canTap(const kelp::MenuItem* item) { return tappable(item); }

bool Autoplay::isOnWater(const kelp::Vec2& point, const kelp::Size& window) { return onWater(point, window); }

// ---- the summary line ----------------------------------------------------------

std::string Autoplay::summaryLine() {
    GameData* data = GameData::sharedGameData();
    CannonData* cannons = CannonData::getInstance();
    std::vector<CannonInfo> built = cannons->getCannonInfoList();
    std::sort(built.begin(), built.end(), [](const CannonInfo& a, const CannonInfo& b) { return a.idx < b.idx; });
    std::string vice;
    for (const CannonInfo& c : built) {
        if (c.level <= 0) continue;
        if (!vice.empty()) vice += ',';
        vice += std::to_string(c.idx) + ":" + std::to_string(c.level);
    }
    const GameLayer::RunCounts& counts = GameLayer::runCounts();
    std::string line = "summary: stage=" + std::to_string(data->GetStageId());
    line += " coins=" + GetBigNumInfoExp(data->GetMyCoin());
    line += " crystals=" + std::to_string(data->GetCrystalNum());
    line += " main=" + std::to_string(cannons->getMainCannonInfo().level);
    line += " vice=" + vice;
    line += " fish=" + std::to_string(counts.fishCaught);
    line += " bosses_caught=" + std::to_string(counts.bossesCaught);
    line += " bosses_escaped=" + std::to_string(counts.bossesEscaped);
    line += " skills=";
    for (int id = 0; id < 4; ++id) {
        line.append(id ? "," : "").append(std::to_string(id)).append(":").append(std::to_string(counts.skillUses[id]));
    }
    line += " shots=" + std::to_string(counts.mainShots);
    // Rendered runs also tell how long their frames took (median/99th percentile).
    if (const kelp::Application* app = kelp::Application::getInstance()) {
        const kelp::Application::FrameTimes t = app->getFrameTimes();
        if (t.frames > 0) {
            char ms[48];
            std::snprintf(ms, sizeof ms, " frame_ms=%.2f/%.2f", t.medianMs, t.p99Ms);
            line += ms;
        }
    }
    return line;
}

void Autoplay::printSummary() {
    std::fputs((summaryLine() + "\n").c_str(), stdout);
    std::fflush(stdout);
}
