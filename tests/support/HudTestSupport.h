#pragma once
// The battle fixture of the battle tests, plus what the HUD tests read: the
// sound calls (a recording audio backend), the host's analytics events, the
// upgrade screen's door, taps through the same input path as the mouse, and
// the HUD's process-wide state reset between tests.
#include "support/BattleTestSupport.h"
#include "support/WindowShapes.h"

#include "host/ExitHooks.h"
#include "host/HostBridge.h"
#include "media/Config.h"
#include "progress/CannonData.h"
#include "progress/ProgressStore.h"
#include "ui/upgrade/CannonUpgradeInfoNode.h"
#include "ui/upgrade/ViceCannonUpgradeInfoNode.h"
#include "core/TextFormat.h"
#include "core/TextUtil.h"
#include "ui/VoLableTTF.h"

#include "kelp/app/InputRouter.h"
#include "kelp/audio/AudioBackend.h"
#include "kelp/audio/AudioEngine.h"
#include "kelp/base/UserDefault.h"
#include "kelp/scene/Scale9Sprite.h"
#include "kelp/ui/Label.h"
#include "kelp/ui/MenuItem.h"

#include <memory>
#include <string>
#include <vector>

namespace hudtest {

using battletest::kDt;

class HudTest : public battletest::BattleTest {
protected:
    void SetUp() override {
        battletest::BattleTest::SetUp();
        if (!ready_) return;
        audio_ = kelp::AudioEngine::useRecordingBackend();
        SoundManager::destory();
        Config::reset();
        ExitHooks::clear();
        GameLayer::timeAwardButtonShown() = false;
        GameLayer::runCounts() = GameLayer::RunCounts{};
    }

    void TearDown() override {
        // A test that changed the window's shape leaves the 16:9 one behind.
        kelp::Director::getInstance()->setFrameSize(960, 540);
        if (ready_) {
            battletest::BattleTest::TearDown();
            ExitHooks::clear();
            SoundManager::destory();
            kelp::AudioEngine::useDefaultBackend();
            return;
        }
        battletest::BattleTest::TearDown();
    }

    /// A battle with no spawning and an empty sea.
    GameLayer* quietBattle() {
        if (!startBattle()) return nullptr;
        quietSea();
        return layer_;
    }

    /// A quiet battle in a window of `shape` with every panel part showing
    /// (x10 and x100 out, a vice cannon for sale), one frame old.
    void busyBattle(const testsupport::WindowShape& shape) {
        kelp::Director::getInstance()->setFrameSize(shape.width, shape.height);
        pastTutorial();
        CannonData::getInstance()->AddViceCannonLevel(1, 1);
        setCoins(500.0f, 12);
        ASSERT_NE(quietBattle(), nullptr);
        mainPanel()->ShowMoreUpgrade(false);
        vicePanel()->ShowMoreUpgrade(false);
        frame();
    }

    /// Down and, one frame later, up at a design point: a mouse click.
    void tapAt(const kelp::Vec2& p) {
        input_.touchDown(p);
        frame();
        input_.touchUp(p);
        frame();
    }
    void tapNode(const kelp::Node* node) {
        ASSERT_NE(node, nullptr);
        const kelp::Size& s = node->getContentSize();
        tapAt(node->convertToWorldSpace(kelp::Vec2(s.width / 2, s.height / 2)));
    }

    void setCoins(float value, int base) {
        GameData* data = GameData::sharedGameData();
        const BigNumInfo now = data->GetMyCoin();
        data->DelCoin(now);
        data->AddMyCoin(value, base);
    }

    size_t soundsOf(const std::string& file) const {
        size_t n = 0;
        for (const kelp::AudioCall& c : audio_->callsTo("playEffect")) n += c.file == file;
        return n;
    }
    size_t events(const std::string& line) const {
        size_t n = 0;
        for (const std::string& l : *host_) n += l == line;
        return n;
    }

    CannonUpgradeInfoNode* mainPanel() const { return layer_->getCannonUpgradeInfo(); }
    ViceCannonUpgradeInfoNode* vicePanel() const { return layer_->getViceCannonUpgradeInfo(); }
    kelp::UserDefault& save() { return ProgressStore::get(); }

    std::shared_ptr<kelp::AudioRecord> audio_;
    kelp::InputRouter input_;
};

} // namespace hudtest
