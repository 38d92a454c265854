// The battle on every window shape. The design is 960 wide and 540 high at
// 16:9; other shapes keep the width and change the visible height (411 at
// 21:9, 720 at 4:3, more on a tall window). Pieces that belong to the top
// edge keep their 16:9 distance from the visible top; the upgrade-screen
// button keeps the left edge's middle unless a short window would put it
// under the vice panel. Banners show one at a time (BannerBoard), below the
// top HUD, and the value labels of caught fish keep clear of each other and
// of the HUD (LabelSpacer). When the window changes shape mid-game the same
// rules place everything again (layoutForWindow).
#include "battle/GameLayer.h"

#include "battle/objects/BaseBoss.h"
#include "battle/objects/ViceCannon.h"
#include "ui/guide/AwardTakeNode.h"
#include "ui/upgrade/CannonUpgradeInfoNode.h"
#include "ui/upgrade/ViceCannonUpgradeInfoNode.h"

#include "kelp/app/Director.h"
#include "kelp/scene/NodeBounds.h"
#include "kelp/scene/Scale9Sprite.h"
#include "kelp/scene/Sprite.h"
#include "kelp/ui/Menu.h"

#include <algorithm>

namespace {

constexpr float kDesignHeight = 540.0f;
/// The upgrade button's frame ("rightLeft.png") is 146 high.
constexpr float kUpgradeButtonHalfHeight = 73.0f;
/// Its lowest centre: clear of the sound and phone-credit buttons (62 high at y 31).
constexpr float kUpgradeButtonLowest = 62.0f + 4.0f + kUpgradeButtonHalfHeight;
/// The vice panel's lowest part lies this far below its position (the 9-slice
/// background in its menu at (0, -27) inside the content node at (0, 13)).
constexpr float kVicePanelDrop = 14.0f;
constexpr float kGap = 6.0f;
/// The stage plate's bottom lies 111 below the top (at H - 90, 42 high).
constexpr float kTopHudDepth = 111.0f;
/// The bottom bar and the cannons reach up to here.
constexpr float kBottomBarTop = 64.0f;

} // namespace

float GameLayer::fromTop(float designY) const { return winSize.height - (kDesignHeight - designY); }

kelp::Node* GameLayer::followTop(kelp::Node* node) {
    if (node) screen.topAnchored.emplace_back(node);
    return node;
}

void GameLayer::fitBackground() {
    const float a = winSize.width / winSize.height;
    const float wide = 16.0f / 9.0f;
    // Drawn for 16:9: any other shape scales it up until it covers the window.
    const float cover = std::max(a, wide) / std::min(a, wide);
    if (hud.background) {
        hud.background->setPosition(winSize.width / 2, winSize.height / 2);
        hud.background->setScale(cover);
    }
    if (flow.warningOverlay) {
        flow.warningOverlay->setPosition(winSize.width / 2, winSize.height / 2);
        flow.warningOverlay->setScale(2.0f * cover);
    }
}

void GameLayer::SetSeaCovered(const kelp::Rect& rect) {
    screen.seaCovered = rect;
    if (!hud.background) return;
    kelp::Rect local;
    if (rect.size.width > 0 && rect.size.height > 0) {
        const kelp::Vec2 a = hud.background->convertToNodeSpace(rect.origin);
        const kelp::Vec2 b =
            hud.background->convertToNodeSpace(rect.origin + kelp::Vec2(rect.size.width, rect.size.height));
        local = kelp::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    }
    hud.background->setCoveredRect(local);
}

void GameLayer::layoutForWindow() {
    const kelp::Size now = kelp::Director::getInstance()->getVisibleSize();
    if (now.width == winSize.width && now.height == winSize.height) return;
    const float dy = now.height - winSize.height;
    winSize = now;
    fitBackground();
    SetSeaCovered(screen.seaCovered);
    for (const kelp::RefPtr<kelp::Node>& n : screen.topAnchored) n->setPositionY(n->getPositionY() + dy);
    if (hud.cannonUpgradeInfo) hud.cannonUpgradeInfo->setPosition(0, fromTop(kMainPanelY));
    if (hud.viceCannonUpgradeInfo) hud.viceCannonUpgradeInfo->setPosition(0, fromTop(kVicePanelY));
    if (hud.upgradeMenu && !hud.upgradeMenu->getChildren().empty())
        hud.upgradeMenu->getChildren().front()->setPosition(upgradeButtonPosition());
    for (BaseCannon* c : viceCannons) static_cast<ViceCannon*>(c)->followWindow(winSize.height);
    if (boss) boss->followWindowTop(dy);
}

kelp::Vec2 GameLayer::upgradeButtonPosition() const {
    float y = winSize.height / 2 - 10.0f;
    const float viceBottom = fromTop(kVicePanelY) - kVicePanelDrop;
    y = std::min(y, viceBottom - kGap - kUpgradeButtonHalfHeight);
    return kelp::Vec2(26.0f, std::max(y, kUpgradeButtonLowest));
}

float GameLayer::bannerY(float wanted, float halfHeight, float halfWidth) const {
    float top = winSize.height - kTopHudDepth; // the stage plate's bottom
    // Panels reaching over the banner's width (the x10 and x100 buttons) count too.
    const float left = winSize.width / 2 - halfWidth, right = winSize.width / 2 + halfWidth;
    for (const kelp::Node* panel : {static_cast<const kelp::Node*>(hud.cannonUpgradeInfo),
                                    static_cast<const kelp::Node*>(hud.viceCannonUpgradeInfo)}) {
        if (!panel || !panel->isVisibleInTree()) continue;
        const kelp::Rect r = kelp::visibleSubtreeBox(*panel);
        if (r.getMaxX() > left && r.getMinX() < right) top = std::min(top, r.getMinY());
    }
    // So does the prize ticker, centred under the stage plate, while it runs.
    if (AwardTakeNode* ticker = AwardTakeNode::getInstance()) {
        if (const kelp::Node* plate = ticker->getBackground()) top = std::min(top, plate->getBoundingBox().getMinY());
    }
    // Never below the bottom bar: a window too short for both keeps the banner there.
    return std::max(std::min(wanted, top - kGap - halfHeight), kBottomBarTop + halfHeight);
}

BannerBoard::Posted GameLayer::postBanner(BannerBoard::Kind kind, float seconds, std::function<void()> show,
                                          std::function<void()> hide) {
    BannerBoard::Banner b;
    b.kind = kind;
    b.seconds = seconds;
    b.show = std::move(show);
    b.hide = std::move(hide);
    return screen.banners.post(std::move(b));
}

void GameLayer::updateBanners(float dt) { screen.banners.update(dt); }

std::vector<kelp::Rect> GameLayer::hudKeepOut() const {
    std::vector<kelp::Rect> out;
    auto add = [&](const kelp::Node* n) {
        if (!n || !n->isVisibleInTree()) return;
        const kelp::Rect r = kelp::visibleSubtreeBox(*n);
        if (r.size.width > 0 && r.size.height > 0) out.push_back(r);
    };
    add(hud.cannonUpgradeInfo);
    add(hud.viceCannonUpgradeInfo);
    add(hud.upgradeMenu);
    // The top bar with its counters, plates and slots, and the bottom bar with the cannons.
    out.emplace_back(0.0f, winSize.height - 60.0f, winSize.width, 60.0f);
    out.emplace_back(0.0f, 0.0f, winSize.width, kBottomBarTop);
    return out;
}

void GameLayer::placeValueLabel(kelp::Node* label, float rise) {
    if (!label) return;
    const kelp::Rect box = kelp::worldBoundingBox(*label);
    const kelp::Vec2 wanted(box.getMidX(), box.getMidY());
    const kelp::Rect bounds(0.0f, 0.0f, winSize.width, winSize.height);
    const auto at = screen.valueLabels.place(wanted, box.size, rise, bounds, hudKeepOut());
    if (!at) {
        // No free place near the catch: the coin tells it by flying.
        label->setVisible(false);
        return;
    }
    const kelp::Vec2 shift = *at - wanted;
    label->setPosition(label->getPosition() + shift);
    screen.valueLabels.track(label, rise);
}
