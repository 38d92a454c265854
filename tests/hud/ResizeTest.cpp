// A window that changes shape mid-game (F11, a drag of its edge) lays the
// battle out again: every panel, button, label and anchored piece of the HUD,
// and an upgrade screen that is open, ends where a battle started in that
// shape puts it.
#include "support/HudTestSupport.h"
#include "support/LayoutCheck.h"
#include "support/WindowShapes.h"

#include "battle/objects/Boss13.h"
#include "ui/upgrade/UpgradeLayer.h"

#include "kelp/scene/Layer.h"
#include "kelp/scene/Scene.h"
#include "kelp/ui/Menu.h"

#include <cctype>
#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

namespace hudtest {
namespace resizing {

using Shape = testsupport::WindowShape;
using testsupport::kWindowShapes;

struct Placed {
    std::string what;
    kelp::Rect box;
};

using testsupport::describe;

class ResizeTest : public HudTest, public ::testing::WithParamInterface<Shape> {
protected:
    /// A busy battle at `shape`, with the upgrade screen open over it on request.
    void battleAt(const Shape& shape, bool upgradeScreen) {
        busyBattle(shape);
        if (HasFatalFailure() || !upgradeScreen) return;
        UpgradeLayer* screen = UpgradeLayer::create(UpgradeLayer::kAssistTab, layer_);
        ASSERT_NE(screen, nullptr);
        layer_->getGameScene()->addChild(screen, 0, GameLayer::TAG_UPGRADE);
        frame();
    }

    /// The shape a battle starts in before it is resized to `to`.
    static const Shape& startShape(const Shape& to) {
        return std::string(to.name) == "16:9" ? kWindowShapes[0] : kWindowShapes[1];
    }

    /// Every visible node of the scene that draws something, in scene
    /// order, with its box. (Holders of other nodes may sit elsewhere as
    /// long as what they hold is in place.)
    std::vector<Placed> layout() const {
        std::vector<Placed> out;
        testsupport::walkVisible(scene_, [&](kelp::Node* n) {
            if (n->getContentSize().width <= 0 || n->getContentSize().height <= 0) return;
            // Scenes, plain layers and menus hold others and draw nothing themselves.
            if (dynamic_cast<kelp::Scene*>(n) || dynamic_cast<kelp::Menu*>(n)) return;
            if (dynamic_cast<kelp::Layer*>(n) && !dynamic_cast<kelp::LayerColor*>(n)) return;
            std::string what = typeid(*n).name();
            if (auto* l = dynamic_cast<kelp::Label*>(n)) what += " \"" + l->getString() + "\"";
            out.push_back({what, kelp::worldBoundingBox(*n)});
        });
        return out;
    }

    void expectSameLayout(const std::vector<Placed>& fresh, const std::vector<Placed>& resized) {
        ASSERT_EQ(fresh.size(), resized.size()) << "the resized battle shows other nodes";
        int reported = 0;
        for (size_t i = 0; i < fresh.size() && reported < 12; ++i) {
            const kelp::Rect& a = fresh[i].box;
            const kelp::Rect& b = resized[i].box;
            const bool same = fresh[i].what == resized[i].what && std::abs(a.getMinX() - b.getMinX()) < 0.5f &&
                              std::abs(a.getMinY() - b.getMinY()) < 0.5f &&
                              std::abs(a.size.width - b.size.width) < 0.5f &&
                              std::abs(a.size.height - b.size.height) < 0.5f;
            if (same) continue;
            ++reported;
            ADD_FAILURE() << fresh[i].what << " at " << describe(a) << " from the start, but " << resized[i].what
                          << " at " << describe(b) << " after the resize";
        }
    }

    void checkResize(bool upgradeScreen) {
        const Shape& to = GetParam();
        const Shape& from = startShape(to);
        battleAt(to, upgradeScreen);
        if (HasFatalFailure()) return;
        frame();
        const std::vector<Placed> fresh = layout();

        TearDown();
        SetUp();
        battleAt(from, upgradeScreen);
        if (HasFatalFailure()) return;
        kelp::Director::getInstance()->setFrameSize(to.width, to.height);
        frame();
        EXPECT_EQ(layer_->getWinSize().height, kelp::Director::getInstance()->getVisibleSize().height);
        expectSameLayout(fresh, layout());
    }
};

TEST_P(ResizeTest, TheBattleLaysOutAsIfStartedInTheNewShape) { checkResize(false); }

TEST_P(ResizeTest, TheBossBarAndCountdownFollowTheTop) {
    const Shape& to = GetParam();
    const Shape& from = startShape(to);
    auto bossHud = [this]() -> std::vector<kelp::Rect> {
        auto* b = static_cast<Boss13*>(fields().boss);
        if (!b || !b->getHpBarBg() || !b->getCountdownLabel()) return {};
        return {kelp::worldBoundingBox(*b->getHpBarBg()), kelp::worldBoundingBox(*b->getCountdownLabel())};
    };
    battleAt(to, false);
    if (HasFatalFailure()) return;
    layer_->createBoss(22, 51);
    frame();
    const std::vector<kelp::Rect> fresh = bossHud();
    ASSERT_EQ(fresh.size(), 2u);

    TearDown();
    SetUp();
    battleAt(from, false);
    if (HasFatalFailure()) return;
    layer_->createBoss(22, 51);
    kelp::Director::getInstance()->setFrameSize(to.width, to.height);
    frame();
    const std::vector<kelp::Rect> resized = bossHud();
    ASSERT_EQ(resized.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(resized[i].getMinY(), fresh[i].getMinY(), 0.5f)
            << describe(fresh[i]) << " " << describe(resized[i]);
        EXPECT_NEAR(resized[i].getMinX(), fresh[i].getMinX(), 0.5f);
    }
}

TEST_P(ResizeTest, AnOpenUpgradeScreenFollowsTheNewShape) { checkResize(true); }

INSTANTIATE_TEST_SUITE_P(WindowShapes, ResizeTest, ::testing::ValuesIn(testsupport::kWindowShapes),
                         [](const auto& info) { return testsupport::shapeTestName(info.param); });

} // namespace resizing
} // namespace hudtest
