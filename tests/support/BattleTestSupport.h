#pragma once
// The real battle layer in a running scene of the headless director: the
// generated content loaded by the game's own forty loading steps, a fresh
// save, a frozen clock, a seeded generator, the null renderer and a fixed
// frame time. Skipped when the content was not generated.
#include "support/ContentTestSupport.h"

#include "SpriteCache/SpriteCache.h"
#include "kelp/app/Director.h"
#include "app/LoadingSteps.h"
#include "kelp/base/FileUtils.h"
#include "battle/GameLayer.h"
#include "host/HostBridge.h"
#include "ui/guide/FreeGiftLayer.h"
#include "ui/guide/GuideLayer.h"
#include "battle/objects/BaseBoss.h"
#include "battle/objects/Boss13.h"
#include "battle/objects/Bullet.h"
#include "battle/objects/Cannon.h"
#include "battle/objects/Coin.h"
#include "battle/objects/Crit.h"
#include "battle/objects/Fish.h"
#include "battle/objects/FishingNet.h"
#include "battle/objects/ViceCannon.h"
#include "defs/FishInfoCache.h"
#include "defs/FishPathCache.h"
#include "defs/StageFishGroupInfoCache.h"
#include "defs/StageInfoCache.h"
#include "kelp/effects/ArmatureDataManager.h"
#include "media/GB2ShapeCache.h"
#include "media/SoundManager.h"
#include "progress/GameData.h"
#include "progress/StageData.h"
#include "progress/StageChange.h"
#include "core/TextUtil.h"
#include "kelp/scene/Node.h"
#include "kelp/scene/Scene.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/SpriteFrameCache.h"

#include <algorithm>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

/// The battle layer's private fields, for tests that arrange a situation or
/// look at state no getter shows. Build one per use: fields().bullets,
/// fields().flow.spawnTimer.
struct GameLayerTestAccess {
    explicit GameLayerTestAccess(GameLayer* l)
        : winSize(l->winSize), world(l->world), screenBody(l->screenBody), edgeBodies(l->edgeBodies), shoals(l->shoals),
          groupShoals(l->groupShoals), dyingFish(l->dyingFish), bullets(l->bullets), nets(l->nets), coins(l->coins),
          crits(l->crits), fishGroups(l->fishGroups), boss(l->boss), laser(l->laser), mainCannon(l->mainCannon),
          viceCannons(l->viceCannons), battleTime(l->battleTime), fireTimer(l->fireTimer), netHits(l->netHits),
          frameCatchShare(l->frameCatchShare), secKillArmature(l->secKillArmature), flow(l->flow.state),
          hud(l->hud.state), skills(l->skillBar.state), rewards(l->rewards.state), screen(l->screen.state),
          dialogs(l->dialogs) {}

    kelp::Size& winSize;
    b2World*& world;
    b2Body*& screenBody;
    b2Body* (&edgeBodies)[4];
    GameLayer::ShoalList& shoals;
    GameLayer::ShoalList& groupShoals;
    std::list<BaseFish*>& dyingFish;
    std::list<Bullet*>& bullets;
    std::list<FishingNet*>& nets;
    std::list<Coin*>& coins;
    std::list<Crit*>& crits;
    std::list<FishGroup*>& fishGroups;
    BaseBoss*& boss;
    BaseSkill*& laser;
    Cannon*& mainCannon;
    std::vector<BaseCannon*>& viceCannons;
    float& battleTime;
    float& fireTimer;
    std::set<std::pair<const void*, const void*>>& netHits;
    float& frameCatchShare;
    kelp::Armature*& secKillArmature;
    StageFlowState& flow;
    HudWidgets& hud;
    SkillState& skills;
    RewardState& rewards;
    ScreenLayoutState& screen;
    DialogQueue& dialogs;
};

namespace battletest {

using testsupport::kDt;

/// A host that has every method and remembers the calls ("method arg").
class RecordingHost : public HostBackend {
public:
    explicit RecordingHost(std::shared_ptr<std::vector<std::string>> log) : log_(std::move(log)) {}
    bool callVoid(const char* m, const char*) override { return add(m, ""); }
    bool callVoidInt(const char* m, const char*, int arg) override { return add(m, std::to_string(arg)); }
    bool callVoidString(const char* m, const char*, const std::string& arg) override { return add(m, arg); }
    std::optional<int> callInt(const char*, const char*) override { return 0; }
    std::optional<std::string> callString(const char*, const char*) override { return std::string("1"); }

private:
    bool add(const char* m, const std::string& arg) {
        log_->push_back(std::string(m) + " " + arg);
        return true;
    }
    std::shared_ptr<std::vector<std::string>> log_;
};

class BattleTest : public testsupport::ProgressTest {
protected:
    void SetUp() override {
        testsupport::ProgressTest::SetUp();
        if (!testsupport::exists(testsupport::resource("Images/Game/BattleObject1.plist"))) {
            GTEST_SKIP() << "content not generated";
        }
        root_ = std::make_unique<testsupport::ContentRoot>();
        kelp::FileUtils::getInstance().addSearchPath("Images/Font");

        kelp::Director* d = kelp::Director::getInstance();
        d->reset();
        testsupport::runLoadingSteps();

        // The progress record, the tutorial and the first frame are the
        // game's process-wide state; every test starts from a known one.
        GameLayer::firstFrameDone() = true;
        GameLayer::timeAwardPending() = false;
        GameLayer::lastSpawnKind() = -1;
        GameLayer::lastCreditPath() = -1;
        host_ = std::make_shared<std::vector<std::string>>();
        HostBridge::setBackend(std::make_unique<RecordingHost>(host_));
        ready_ = true;
    }

    void TearDown() override {
        if (ready_) {
            layer_ = nullptr;
            kelp::Director::getInstance()->reset(); // the scene goes, the layer's destructor runs
            HostBridge::useDefaultBackend();
            testsupport::releaseLoadedContent();
            BaseFish::setNewFishHook(nullptr);
            root_.reset();
        }
        testsupport::ProgressTest::TearDown();
    }

    /// A player past the tutorial gates (the special fish wait for id > 8).
    void pastTutorial() { GameData::sharedGameData()->SetGuideId(10); }

    /// The running battle layer's private fields.
    GameLayerTestAccess fields() const { return GameLayerTestAccess(layer_); }

    /// Builds the battle layer in a running scene and lets it enter.
    GameLayer* startBattle() {
        scene_ = kelp::Scene::create();
        layer_ = GameLayer::create();
        if (!layer_) return nullptr;
        scene_->addChild(layer_);
        kelp::Director::getInstance()->runWithScene(scene_);
        frame();
        return layer_;
    }

    /// One engine frame (timers, then actions) of the fixed frame time.
    void frame(float dt = kDt) { kelp::Director::getInstance()->drawScene(dt); }
    void run(float seconds) {
        const int n = static_cast<int>(seconds / kDt + 0.5f);
        for (int i = 0; i < n; ++i) frame();
    }

    /// Runs frames until `done` holds or `seconds` have passed; whether it held.
    bool runUntil(const std::function<bool()>& done, float seconds) {
        const int n = static_cast<int>(seconds / kDt + 0.5f);
        for (int i = 0; i < n; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }

    /// No spawning and no fish: for scenarios that place their own.
    void quietSea() {
        layer_->stopGameStage();
        clearSea();
    }

    void clearSea() {
        for (GameLayer::ShoalList* list : {&fields().shoals, &fields().groupShoals}) {
            for (GameLayer::Shoal* s : *list) {
                for (BaseFish* f : *s) delete f;
                delete s;
            }
            list->clear();
        }
    }

    /// A fish of `kind` held still at `at` (its path stopped), in its own shoal.
    Fish* placeFish(int kind, const kelp::Vec2& at, GameLayer::ShoalList* list = nullptr) {
        FishInfo* info = FishInfoCache::sharedFishInfoCache()->getFishInfoById(kind);
        FishPath* path = FishPathCache::sharedFishPathCache()->getFishPathById(1);
        if (!info || !path) return nullptr;
        auto* fish = new Fish(layer_, info, path, 0.0f, 0.0f, 0);
        if (fish->getSprite()) {
            fish->getSprite()->stopAllActions();
            fish->getSprite()->setPosition(at);
        }
        auto* shoal = new GameLayer::Shoal;
        fish->addCollider(fields().world);
        fish->setShoalRef(shoal);
        fish->setFishStatus(FISH_SWIMMING);
        shoal->push_back(fish);
        (list ? list : &fields().shoals)->push_back(shoal);
        return fish;
    }

    /// A net at `at` with the given attack, as a bullet's hit would leave it.
    FishingNet* placeNet(const kelp::Vec2& at, BigNumInfo attack, bool fromPlayer = true) {
        auto* net = new FishingNet(layer_, fromPlayer ? 0 : 1, 1, at, 1025, attack, fromPlayer);
        net->playAnimation();
        fields().nets.push_back(net);
        return net;
    }

    int fishCount() const {
        int n = 0;
        for (const GameLayer::ShoalList* list : {&fields().shoals, &fields().groupShoals}) {
            for (const GameLayer::Shoal* s : *list) n += static_cast<int>(s->size());
        }
        return n;
    }

    /// The dialog the game scene holds under `tag` (gift dialogs 3, the
    /// offline award 4), or null.
    FreeGiftLayer* giftDialog(int tag = GameLayer::TAG_GIFT_DIALOG) const {
        return scene_ ? dynamic_cast<FreeGiftLayer*>(scene_->getChildByTag(tag)) : nullptr;
    }
    /// The battle's tutorial step on screen (tag 1), or null.
    GuideLayer* guideShown() const {
        return scene_ ? dynamic_cast<GuideLayer*>(scene_->getChildByTag(GameLayer::TAG_GUIDE)) : nullptr;
    }
    /// The kinds of every gift dialog opened so far, in order (each sends
    /// its analytics event as it opens).
    std::vector<int> giftsOpened() const {
        std::vector<int> kinds;
        for (const std::string& l : *host_) {
            if (l.rfind("onEvent vel_", 0) == 0) kinds.push_back(std::stoi(l.substr(12)));
        }
        return kinds;
    }
    /// The battle's step on screen is modal or not, spotlights `focus`
    /// (centre and box, window coordinates), says string `stringId` (0:
    /// nothing) and has the OK button and key given.
    void expectGuide(bool modal, const kelp::Rect& focus, int stringId, bool ok = false, int key = 0) const {
        GuideLayer* g = guideShown();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->isModalGuide(), modal);
        EXPECT_EQ(g->getFocusRect().origin, focus.origin);
        EXPECT_EQ(g->getFocusRect().size, focus.size);
        EXPECT_EQ(g->getText(), stringId > 0 ? std::string(LoadString(stringId)) : std::string());
        EXPECT_EQ(g->hasOk(), ok);
        EXPECT_EQ(g->getGuideKey(), key);
    }
    /// Tutorial steps opened so far.
    size_t guidesOpened() const {
        return static_cast<size_t>(std::count(lines_.begin(), lines_.end(), std::string("GuideLayer init")));
    }
    /// Closes whatever pop-up the scene holds under `tag`, as its own button would.
    void closePopup(int tag) {
        if (scene_) scene_->removeChildByTag(tag, true);
    }

    kelp::Scene* scene_ = nullptr;
    GameLayer* layer_ = nullptr;
    std::shared_ptr<std::vector<std::string>> host_;
    bool ready_ = false;

private:
    std::unique_ptr<testsupport::ContentRoot> root_;
};

} // namespace battletest
