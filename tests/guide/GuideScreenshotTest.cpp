// Every tutorial step and every dialog of the tutorial and award screens,
// drawn by the GL renderer in windows of five shapes and written as PNGs to
// build/shots/guide/ (DEEPSHOT_SHOTS_DIR overrides) for a person to look
// at. The check itself is coarse on purpose: a spotlight is brighter than the
// dimmed sea around it, and a dialog covers the window it opens in.
#include "support/HudTestSupport.h"

#include "ui/guide/AwardTakeNode.h"
#include "ui/guide/HuaFeiChargeLayer.h"

#include "kelp/app/GLView.h"
#include "kelp/app/PngWriter.h"
#include "kelp/input/IMEDispatcher.h"
#include "kelp/renderer/gl/GLRenderer.h"
#include "kelp/scene/ClippingNode.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace hudtest {
namespace {

struct Shape {
    const char* name;
    int w, h;
};
constexpr Shape kShapes[] = {
    {"4x3", 1024, 768}, {"16x9", 1280, 720}, {"20x9", 1600, 720}, {"21x9", 1680, 720}, {"tall", 720, 1280},
};

class GuideScreenshotTest : public HudTest {
protected:
    void TearDown() override {
        kelp::IMEDispatcher::getInstance()->setScreenKeyboardArea(nullptr);
        HudTest::TearDown();
    }

    bool openWindow(const Shape& s) {
        if (!view_) view_ = kelp::GLView::create("guide shots", s.w, s.h);
        if (!view_) return false;
        view_->setWindowSize(s.w, s.h);
        view_->getRenderer()->setOffscreen(true);
        return true;
    }

    static std::string shotsDir() {
        const char* env = std::getenv("DEEPSHOT_SHOTS_DIR");
        const std::string dir = env ? env : std::string(DEEPSHOT_BINARY_DIR) + "/shots/guide";
        std::filesystem::create_directories(dir);
        return dir;
    }

    /// Draws a frame, writes it and returns the mean brightness of design
    /// disc (x, y, r) and of the ring between 1.3 r and 1.7 r round it.
    std::pair<double, double> shoot(const std::string& name, const kelp::Vec2& c = {}, float r = 0, bool save = true) {
        // Only the shot's frame is drawn by GL: the software rasteriser is slow.
        kelp::Director::getInstance()->setRenderer(view_->getRenderer());
        frame();
        kelp::Director::getInstance()->setRenderer(nullptr);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        view_->getRenderer()->readPixels(rgba, w, h);
        last_ = rgba;
        lastW_ = w;
        lastH_ = h;
        if (save) {
            EXPECT_TRUE(kelp::writePng(shotsDir() + "/" + name + ".png", w, h, rgba)) << name;
        }
        if (r <= 0) return {0, 0};
        const float scale = static_cast<float>(w) / 960.0f;
        double in = 0, out = 0;
        int nin = 0, nout = 0;
        for (int py = 0; py < h; ++py) {
            for (int px = 0; px < w; ++px) {
                const float dx = px / scale - c.x;
                const float dy = (h - 1 - py) / scale - c.y;
                const float d = std::sqrt(dx * dx + dy * dy);
                const uint8_t* p = &rgba[(static_cast<size_t>(py) * w + px) * 4];
                const double lum = 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
                if (d < r) {
                    in += lum;
                    ++nin;
                } else if (d > 1.3f * r && d < 1.7f * r) {
                    out += lum;
                    ++nout;
                }
            }
        }
        return {nin ? in / nin : 0, nout ? out / nout : 0};
    }

    /// Mean brightness of a design rectangle of the last shot.
    double brightness(const kelp::Rect& r) const {
        const float scale = static_cast<float>(lastW_) / 960.0f;
        double sum = 0;
        int n = 0;
        for (int py = 0; py < lastH_; ++py) {
            for (int px = 0; px < lastW_; ++px) {
                const kelp::Vec2 d(px / scale, (lastH_ - 1 - py) / scale);
                if (!r.containsPoint(d)) continue;
                const uint8_t* p = &last_[(static_cast<size_t>(py) * lastW_ + px) * 4];
                sum += 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
                ++n;
            }
        }
        return n ? sum / n : 0;
    }

    /// A step's shot. Its spotlight (if any) is cut out of the dimming:
    /// measured against the same frame without the step, with only the
    /// dimming drawn, the disc keeps its brightness and the ring round it
    /// darkens, whatever the screen beneath (a light table or the sea).
    void shootGuide(const std::string& name) {
        GuideLayer* g = guideShown() ? guideShown() : GuideLayer::getCurrent();
        ASSERT_NE(g, nullptr) << name;
        const float r = std::max(g->getFocusRect().size.width, g->getFocusRect().size.height) * 0.5f;
        const kelp::Vec2 c = g->getSpotlightCentre();
        shoot(name, c, r);
        if (r <= 0) return;
        std::vector<kelp::Node*> hidden;
        for (kelp::Node* n : g->getContentNode()->getChildren()) {
            if (!dynamic_cast<kelp::ClippingNode*>(n) && n->isVisible()) hidden.push_back(n);
        }
        for (kelp::Node* n : hidden) n->setVisible(false);
        const auto [in, out] = shoot(name, c, r, false);
        g->setVisible(false);
        const auto [in0, out0] = shoot(name, c, r, false);
        g->setVisible(true);
        for (kelp::Node* n : hidden) n->setVisible(true);
        EXPECT_GT(in, in0 * 0.95) << name << ": the spotlight is dimmed";
        EXPECT_LT(out, out0 * 0.8) << name << ": round the spotlight nothing is dimmed";
    }

    std::unique_ptr<kelp::GLView> view_;
    std::vector<uint8_t> last_;
    int lastW_ = 0, lastH_ = 0;
};

TEST_F(GuideScreenshotTest, EveryStepAndDialogInFiveWindowShapes) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        if (&s != &kShapes[0]) {
            // A fresh battle on a fresh save, as a new process would make.
            TearDown();
            SetUp();
        }
        if (!openWindow(s)) GTEST_SKIP() << "no GLES2 context (SDL: " << SDL_GetError() << ")";
        const std::string n = s.name;
        GameData::sharedGameData()->SetGuideId(0);
        GameLayer::firstFrameDone() = false;
        ASSERT_NE(startBattle(), nullptr);
        layer_->stopGameStage();
        run(3.1f);
        shootGuide(n + "-1-shoot");
        GuideLayer::hide();

        GameData::sharedGameData()->SetGuideId(1);
        const BigNumInfo main = CannonData::getInstance()->getMainUpgradeCost();
        GameData::sharedGameData()->AddMyCoinInMemory(main.value * 2, main.base);
        shootGuide(n + "-2-upgrade-main");
        GuideLayer::hide();

        GameData::sharedGameData()->SetGuideId(3);
        const BigNumInfo vice = CannonData::getInstance()->getViceCannonCost(1);
        GameData::sharedGameData()->AddMyCoinInMemory(vice.value * 2, vice.base);
        shootGuide(n + "-3-upgrade-vice");
        GuideLayer::hide();

        layer_->openGuide(false, kelp::Rect(), 271);
        shootGuide(n + "-4-treasure-box");
        GuideLayer::hide();

        GameData::sharedGameData()->SetGuideId(10);
        GameData::sharedGameData()->setHaveDiamondGuide(true);
        layer_->ShowDiamondGuide();
        shootGuide(n + "-5-gods");
        GuideLayer::hide();

        layer_->openGuide(true, kelp::Rect(), 273, true);
        shootGuide(n + "-6-offline-award-hint");
        GuideLayer::hide();
        frame();

        // The upgrade screen's own steps, opened as the battle's steps open it.
        struct ScreenStep {
            const char* name;
            int guideId; ///< before the edge button is pressed
        };
        for (const ScreenStep& st :
             {ScreenStep{"7-screen-main", 1}, ScreenStep{"8-screen-vice", 5}, ScreenStep{"9-screen-gods", 10002}}) {
            GameData::sharedGameData()->SetGuideId(st.guideId);
            if (st.guideId == 10002) GameData::sharedGameData()->AddCrystalNum(1); // the free crystal: a summon
            layer_->ShowUpgradeLayer(nullptr);
            frame(); // the screen raises its step on its first frame
            shootGuide(n + "-" + st.name);
            GuideLayer::hide();
            closePopup(GameLayer::TAG_UPGRADE);
            frame();
        }

        struct Dialog {
            const char* name;
            int kind;
            const char* text;
            bool countdown;
        };
        const Dialog dialogs[] = {
            {"free-coins", 12, "You got 1.5K coins!", false},
            {"free-coins-countdown", 12, "", true},
            {"free-crystal", 13, "", false},
            {"free-instant-catch", 15, "", false},
            {"exit-question", 1000, "", false},
            {"offline-award", 1001, "Welcome back! 2.5K coins", false},
        };
        // Beside the dialogs' pictures: the open sea left of them.
        const kelp::Rect beside(60, 150, 120, 200);
        shoot(n + "-battle");
        const double sea = brightness(beside);
        for (const Dialog& d : dialogs) {
            FreeGiftLayer* dialog = FreeGiftLayer::create(d.kind, d.text, d.countdown, 3.0f, layer_);
            ASSERT_NE(dialog, nullptr);
            scene_->addChild(dialog, 0, GameLayer::TAG_GIFT_DIALOG);
            run(0.3f);
            shoot(n + "-dialog-" + d.name);
            EXPECT_LT(brightness(beside), sea * 0.7) << d.name << ": the battle beneath is not dimmed";
            closePopup(GameLayer::TAG_GIFT_DIALOG);
        }

        ASSERT_NE(AwardTakeNode::create(layer_), nullptr);
        run(6.0f); // the line crosses the window
        shoot(n + "-ticker");
        AwardTakeNode::getInstance()->ShowEnd();

        HuaFeiChargeLayer* credit = HuaFeiChargeLayer::create();
        ASSERT_NE(credit, nullptr);
        scene_->addChild(credit, 10, GameLayer::TAG_CHARGE);
        frame();
        shoot(n + "-phone-credit");
        // A phone's keyboard over the lower half: the dialog moves up.
        kelp::IMEDispatcher::getInstance()->setScreenKeyboardArea(
            [] { return kelp::Rect(0, 0, 960, kelp::Director::getInstance()->getVisibleSize().height / 2); });
        credit->getPhoneField()->attachWithIME();
        kelp::IMEDispatcher::getInstance()->dispatchInsertText("1391234", 7);
        shoot(n + "-phone-credit-keyboard");
        credit->getPhoneField()->detachWithIME();
        kelp::IMEDispatcher::getInstance()->setScreenKeyboardArea(nullptr);
        closePopup(GameLayer::TAG_CHARGE);
    }
}

} // namespace
} // namespace hudtest
