#include "battle/ScreenLayout.h"

#include "ui/guide/AwardTakeNode.h"

#include "kelp/scene/NodeBounds.h"
#include "kelp/scene/Scale9Sprite.h"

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

} // namespace

float ScreenLayout::fromTop(float designY) const { return battle.getWinSize().height - (kDesignHeight - designY); }

kelp::Node* ScreenLayout::followTop(kelp::Node* node) {
    if (node) state.topAnchored.emplace_back(node);
    return node;
}

void ScreenLayout::followTopEdge(float dy) {
    hudMoved();
    for (const kelp::RefPtr<kelp::Node>& n : state.topAnchored) n->setPositionY(n->getPositionY() + dy);
}

float ScreenLayout::coverScale(const kelp::Size& window) {
    const float a = window.width / window.height;
    const float wide = 16.0f / 9.0f;
    return std::max(a, wide) / std::min(a, wide);
}

kelp::Vec2 ScreenLayout::upgradeButtonPosition() const {
    float y = battle.getWinSize().height / 2 - 10.0f;
    const float viceBottom = fromTop(kVicePanelY) - kVicePanelDrop;
    y = std::min(y, viceBottom - kGap - kUpgradeButtonHalfHeight);
    return kelp::Vec2(26.0f, std::max(y, kUpgradeButtonLowest));
}

float ScreenLayout::bannerY(float wanted, float halfHeight, float halfWidth) const {
    const kelp::Size window = battle.getWinSize();
    float top = window.height - kTopHudDepth; // the stage plate's bottom
    // Panels reaching over the banner's width (the x10 and x100 buttons) count too.
    const float left = window.width / 2 - halfWidth, right = window.width / 2 + halfWidth;
    for (const kelp::Node* panel : {battle.layoutMainPanel(), battle.layoutVicePanel()}) {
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

BannerBoard::Posted ScreenLayout::postBanner(BannerBoard::Kind kind, float seconds, std::function<void()> show,
                                             std::function<void()> hide) {
    BannerBoard::Banner b;
    b.kind = kind;
    b.seconds = seconds;
    b.show = std::move(show);
    b.hide = std::move(hide);
    return state.banners.post(std::move(b));
}

void ScreenLayout::updateBanners(float dt) { state.banners.update(dt); }

void ScreenLayout::endBanner(BannerBoard::Kind kind) { state.banners.end(kind); }

void ScreenLayout::abandonBanners() { state.banners.abandon(); }

std::vector<kelp::Rect> ScreenLayout::hudKeepOut() const {
    const kelp::Size window = battle.getWinSize();
    std::vector<kelp::Rect> out;
    auto add = [&](const kelp::Node* n) {
        if (!n || !n->isVisibleInTree()) return;
        const kelp::Rect r = kelp::visibleSubtreeBox(*n);
        if (r.size.width > 0 && r.size.height > 0) out.push_back(r);
    };
    add(battle.layoutMainPanel());
    add(battle.layoutVicePanel());
    add(battle.layoutUpgradeMenu());
    // The top bar with its counters, plates and slots, and the bottom bar with the cannons.
    out.emplace_back(0.0f, window.height - 60.0f, window.width, 60.0f);
    out.emplace_back(0.0f, 0.0f, window.width, kBottomBarTop);
    return out;
}

const std::vector<kelp::Rect>& ScreenLayout::frameKeepOut() {
    const std::uint64_t frame = battle.layoutFrame();
    const kelp::Size& window = battle.getWinSize();
    if (frame == Battle::kNoFrame || frame != keepOut.frame || !window.equals(keepOut.window)) {
        keepOut.boxes = hudKeepOut();
        keepOut.frame = frame;
        keepOut.window = window;
    }
    return keepOut.boxes;
}

void ScreenLayout::placeValueLabel(kelp::Node* label, float rise) {
    if (!label) return;
    const kelp::Size window = battle.getWinSize();
    const kelp::Rect box = kelp::worldBoundingBox(*label);
    const kelp::Vec2 wanted(box.getMidX(), box.getMidY());
    const kelp::Rect bounds(0.0f, 0.0f, window.width, window.height);
    const auto at = state.valueLabels.place(wanted, box.size, rise, bounds, frameKeepOut());
    if (!at) {
        // No free place near the catch: the coin tells it by flying.
        label->setVisible(false);
        return;
    }
    const kelp::Vec2 shift = *at - wanted;
    label->setPosition(label->getPosition() + shift);
    state.valueLabels.track(label, rise);
}
