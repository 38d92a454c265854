#include "battle/ScreenLayout.h"

#include "ui/guide/AwardTakeNode.h"

#include "kelp/scene/NodeBounds.h"
#include "kelp/scene/Scale9Sprite.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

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

void ScreenLayout::noteFacts(std::vector<NodeFacts>& out) const {
    out.clear();
    // What visibleSubtreeBox visits, in its order (the tree's shape is in the
    // counts of children; which node is which does not matter: a button's
    // image made again comes out the same).
    auto subtree = [&](const kelp::Node* n, auto&& self) -> void {
        out.push_back({nullptr, &typeid(*n), n->getNodeToParentTransform(), n->getContentSize(), n->isVisible(),
                       n->getChildrenCount()});
        if (!n->isVisible()) return;
        for (const kelp::Node* child : n->getChildren()) self(child, self);
    };
    for (const kelp::Node* root : {battle.layoutMainPanel(), battle.layoutVicePanel(), battle.layoutUpgradeMenu()}) {
        out.push_back({root, nullptr, {}, {}, false, 0});
        if (!root) continue;
        // The ancestors place it and may hide it; what else they hold (the
        // catch's coins) does not count.
        for (const kelp::Node* p = root->getParent(); p; p = p->getParent())
            out.push_back({nullptr, nullptr, p->getNodeToParentTransform(), {}, p->isVisible(), 0});
        subtree(root, subtree);
    }
}

const std::vector<kelp::Rect>& ScreenLayout::keptKeepOut() {
    // A late game places many labels a frame and the panels seldom change:
    // noting what the boxes come from is far cheaper than working them out.
    noteFacts(keepOut.now);
    const kelp::Size& window = battle.getWinSize();
    auto same = [](const NodeFacts& a, const NodeFacts& b) {
        // To the bit: equal inputs give the boxes hudKeepOut would give.
        return a.root == b.root && a.kind == b.kind && a.visible == b.visible && a.children == b.children &&
               std::memcmp(&a.toParent, &b.toParent, sizeof a.toParent) == 0 &&
               std::memcmp(&a.size, &b.size, sizeof a.size) == 0;
    };
    if (keepOut.boxes.empty() || std::memcmp(&window, &keepOut.window, sizeof window) != 0 ||
        !std::equal(keepOut.now.begin(), keepOut.now.end(), keepOut.facts.begin(), keepOut.facts.end(), same)) {
        keepOut.boxes = hudKeepOut();
        keepOut.window = window;
        std::swap(keepOut.facts, keepOut.now);
    }
    return keepOut.boxes;
}

void ScreenLayout::placeValueLabel(kelp::Node* label, float rise) {
    if (!label) return;
    const kelp::Size window = battle.getWinSize();
    const kelp::Rect box = kelp::worldBoundingBox(*label);
    const kelp::Vec2 wanted(box.getMidX(), box.getMidY());
    const kelp::Rect bounds(0.0f, 0.0f, window.width, window.height);
    const auto at = state.valueLabels.place(wanted, box.size, rise, bounds, keptKeepOut());
    if (!at) {
        // No free place near the catch: the coin tells it by flying.
        label->setVisible(false);
        return;
    }
    const kelp::Vec2 shift = *at - wanted;
    label->setPosition(label->getPosition() + shift);
    state.valueLabels.track(label, rise);
}
