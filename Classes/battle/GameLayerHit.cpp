// Aiming, firing and hit resolution: touches turn the main cannon and fire,
// vice cannons choose their own targets, contacts turn bullets into nets and
// nets into damage, and caught fish pay out when their catch animation ends.
//
// Contact call-backs run inside the world step: they create nets and change
// fish state but never delete an object or a body, so the lists the frame
// loop walks stay valid.
#include "battle/GameLayer.h"

#include "ui/guide/FreeGiftLayer.h"
#include "ui/guide/GuideLayer.h"

#include "SpriteCache/SpriteCache.h"
#include "kelp/actions/Actions.h"
#include "kelp/base/Log.h"
#include "kelp/base/Random.h"
#include "battle/objects/BaseBoss.h"
#include "battle/objects/BaseCannon.h"
#include "battle/objects/Bullet.h"
#include "battle/objects/Cannon.h"
#include "battle/objects/Coin.h"
#include "battle/objects/Crit.h"
#include "battle/objects/FishingNet.h"
#include "core/TextFormat.h"
#include "core/TextUtil.h"
#include "defs/FishInfoCache.h"
#include "media/Config.h"
#include "kelp/effects/Armature.h"
#include "kelp/effects/ArmatureAnimation.h"
#include "kelp/effects/ParticleSystem.h"
#include "kelp/input/Touch.h"
#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "progress/BattleProgress.h"
#include "progress/StageData.h"
#include "kelp/scene/Sprite.h"
#include "kelp/ui/Label.h"
#include "kelp/ui/Menu.h"

#include <box2d/box2d.h>

#include <cmath>

namespace {

constexpr float kBottomStrip = 60.0f; ///< touches below this belong to the buttons
/// A held press fires four shots a second: what quick tapping gives, so
/// holding saves the finger without speeding up the economy.
constexpr float kHeldShotInterval = 0.25f;
constexpr int kBulletZ = 1022;
constexpr int kNetZ = 1025;
constexpr int kCritZ = 1078;
constexpr int kSecKillZ = 1084;
constexpr int kFireworkZ = 1178;
constexpr float kNearTarget = 200.0f;
constexpr int kGoldCoinDisplay = 11;

BaseGameObject* objectOf(b2Body* body) {
    return body ? reinterpret_cast<BaseGameObject*>(body->GetUserData().pointer) : nullptr;
}

/// An available fish: not finished, not caught.
bool isAvailable(const BaseFish* fish) { return !fish->needDestory() && !fish->isCatched(); }

} // namespace

// ---- aiming and firing ---------------------------------------------------------

float GameLayer::GetCannonByPos(const kelp::Vec2& t, BaseCannon* cannon) const {
    if (!cannon || !cannon->getSprite()) return 0.0f;
    const kelp::Vec2 s = cannon->getSprite()->getPosition();
    const float q = (t.y - s.y) / (t.x - s.x);
    const float c0 = static_cast<float>(static_cast<double>(std::atan(q)) * 180.0 / M_PI);
    if (cannon->getCannonId() <= 6) return c0 < 0.0f ? -90.0f - c0 : 90.0f - c0;
    return c0 < 0.0f ? 90.0f - c0 : c0 - 180.0f;
}

bool GameLayer::onTouchBegan(kelp::Touch* touch, kelp::Event* /*event*/) {
    const kelp::Vec2 t = touch->getLocation();
    held = HeldPress{};
    if (laser) {
        // A pending laser takes the touch as its aim; nothing is fired.
        fireTimer = 0.0f;
        laserTouch(t);
        return true;
    }
    if (t.y < kBottomStrip) return false;
    if (!mainCannon) return true;

    // The press began on open water: held, it keeps firing (updateHeldPress),
    // unless the player chose one shot a press in the settings.
    held.active = Config::isHoldToFire();
    held.at = t;
    if (fireMainCannonAt(t)) held.sinceShot = 0.0f;
    return true;
}

bool GameLayer::fireMainCannonAt(const kelp::Vec2& t) {
    if (!mainCannon) return false;
    const float angle = GetCannonByPos(t, mainCannon);
    if (!mainCannon->rotationAndShoot(angle)) return false;

    GameData* data = GameData::sharedGameData();
    if (data->getGuideId() == 0) {
        data->SetGuideId(1);
        GuideLayer::hide();
        // Past level 1 the step that shows the upgrade buttons never comes
        // (a save reset to step 0): show them now rather than never.
        if (CannonData::getInstance()->getMainCannonInfo().level > 1) ShowRightLeftBtn();
    }
    if (static_cast<int>(CannonData::getInstance()->GetSkillContinueTime(3)) > 0) releaseSkillCoin();

    bullets.push_back(new Bullet(this, mainCannon->getCannonId(), 1, angle, mainCannon->getSprite()->getPosition(),
                                 kBulletZ, mainCannon->GetAttack(), mainCannon->isBulletRotate(), true));
    ++runCounts().mainShots;
    return true;
}

bool GameLayer::isOverControl(const kelp::Vec2& point) const {
    if (point.y < kBottomStrip) return true;
    for (const kelp::Menu* menu : kelp::Menu::getRunningMenus()) {
        if (!menu->isEnabled() || !menu->isVisibleInTree()) continue;
        for (const kelp::Node* child : menu->getChildren()) {
            auto* item = dynamic_cast<const kelp::MenuItem*>(child);
            if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(point)) return true;
        }
    }
    return false;
}

void GameLayer::updateHeldPress(float dt) {
    if (!held.active) return;
    // Anything the game opens over the battle takes the input: the press
    // ends there, and the tutorial's first shot still goes through its
    // spotlight only.
    if (laser || !mainCannon || !isJustGameLayer() || GuideLayer::isInGuiding()) {
        held.active = false;
        return;
    }
    held.sinceShot += dt;
    if (held.sinceShot + 1e-4f < kHeldShotInterval) return;
    // A busy cannon refuses; the next frame tries again.
    if (fireMainCannonAt(held.at)) held.sinceShot = 0.0f;
}

void GameLayer::onTouchMove(kelp::Touch* touch, kelp::Event* /*event*/) {
    if (!held.active) return;
    const kelp::Vec2 t = touch->getLocation();
    if (isOverControl(t)) {
        held.active = false; // off the water onto a control: the press lets go
        return;
    }
    held.at = t;
}

void GameLayer::onTouchEnd(kelp::Touch* /*touch*/, kelp::Event* /*event*/) { held.active = false; }

void GameLayer::CreateViceCannonBullet(BaseCannon* cannon) {
    if (!cannon || !cannon->getSprite()) return;
    const kelp::Vec2 s = cannon->getSprite()->getPosition();

    // 1. A near boss beats any fish.
    if (boss && boss->getSprite()) {
        const kelp::Vec2 p = boss->getSprite()->getPosition();
        if (IsInScreen(p) && p.distance(s) < kNearTarget) {
            viceCannonSendBullet(p, cannon);
            return;
        }
    }
    // 2-3. A near fish, then any fish on screen; each kind's row says whether
    // it may be aimed at (treasure boxes never, credit fish only when near).
    for (int pass = 0; pass < 2; ++pass) {
        for (const ShoalList* list : {&groupShoals, &shoals}) {
            for (const Shoal* shoal : *list) {
                for (BaseFish* fish : *shoal) {
                    if (!isAvailable(fish)) continue;
                    const ViceAim aim = fish->getKindRules().viceAim;
                    if (aim == ViceAim::Never) continue;
                    const kelp::Vec2 p = fish->getPosition();
                    if (!IsInScreen(p)) continue;
                    if (pass == 0 && p.distance(s) >= kNearTarget) continue;
                    if (pass == 1 && aim == ViceAim::NearOnly) continue;
                    viceCannonSendBullet(p, cannon);
                    return;
                }
            }
        }
    }
    // 4. The boss wherever it is.
    if (boss && !boss->isCatched()) viceCannonSendBullet(boss->getPosition(), cannon);
}

void GameLayer::viceCannonSendBullet(const kelp::Vec2& target, BaseCannon* cannon) {
    const float angle = GetCannonByPos(target, cannon);
    if (!cannon->rotationAndShoot(angle)) return;
    bullets.push_back(new Bullet(this, cannon->getCannonId(), 1, angle, cannon->getSprite()->getPosition(), kBulletZ,
                                 cannon->GetAttack(), cannon->isBulletRotate(), false));
}

// ---- contacts ------------------------------------------------------------------

void GameLayer::BeginContact(b2Contact* contact) {
    if (!world || !world->IsLocked()) return; // see EndContact
    b2Body* bodyA = contact->GetFixtureA()->GetBody();
    b2Body* bodyB = contact->GetFixtureB()->GetBody();
    BaseGameObject* a = objectOf(bodyA);
    BaseGameObject* b = objectOf(bodyB);
    if (!a || !b) return;

    const GameObjectType ta = a->getGameObjectType();
    const GameObjectType tb = b->getGameObjectType();
    if (ta == OBJECT_BULLET) {
        processHitFish(static_cast<Bullet*>(a), b);
    } else if (tb == OBJECT_BULLET) {
        processHitFish(static_cast<Bullet*>(b), a);
    } else if (ta == OBJECT_NET) {
        processCatchFish(static_cast<FishingNet*>(a), b);
    } else if (tb == OBJECT_NET) {
        processCatchFish(static_cast<FishingNet*>(b), a);
    } else if (ta == OBJECT_LASER) {
        if (laserEnters(bodyB)) processLaserCatchFish(b);
    } else if (tb == OBJECT_LASER) {
        if (laserEnters(bodyA)) processLaserCatchFish(a);
    }
}

void GameLayer::EndContact(b2Contact* contact) {
    // Box2D also ends the contacts of a body being destroyed, outside the
    // step; that is an object being deleted, not one leaving the screen.
    if (!world || !world->IsLocked()) return;
    b2Body* bodyA = contact->GetFixtureA()->GetBody();
    b2Body* bodyB = contact->GetFixtureB()->GetBody();
    for (int i = 0; i < 4; ++i) {
        if (!edgeBodies[i]) continue;
        if (bodyA == edgeBodies[i]) {
            TouchScreen(objectOf(bodyB), i);
            return;
        }
        if (bodyB == edgeBodies[i]) {
            TouchScreen(objectOf(bodyA), i);
            return;
        }
    }
}

void GameLayer::processOutlineNews() {
    for (b2Body* body : outline.entered()) processEnterScreen(objectOf(body));
    for (b2Body* body : outline.left()) processOutOfScreen(objectOf(body));
}

void GameLayer::TouchScreen(BaseGameObject* object, int edge) {
    if (!object || object->getGameObjectType() != OBJECT_BULLET) return;
    auto* bullet = static_cast<Bullet*>(object);
    if (bullet->isBulletRotate()) bullet->Rotate(edge);
}

void GameLayer::processHitFish(Bullet* bullet, BaseGameObject* /*other*/) {
    if (bullet->isHitFish() || bullet->needDestory()) return;
    kelp::Sprite* sprite = bullet->getSprite();
    if (!sprite) return;
    const kelp::Size size = sprite->getContentSize();
    const kelp::Vec2 tip = sprite->convertToWorldSpace(kelp::Vec2(size.width / 2, size.height));
    auto* net = new FishingNet(this, bullet->getCannonId(), bullet->getSquence(), convertToNodeSpace(tip), kNetZ,
                               bullet->GetAttackInfo(), bullet->isFromPlayer());
    net->playAnimation();
    nets.push_back(net);
    bullet->setHitFish();
    bullet->setDestory();
}

void GameLayer::processCatchFish(FishingNet* net, BaseGameObject* other) {
    // Box2D reports one contact per pair of polygons; a net hits each fish
    // or boss once however many polygons overlap.
    if (!netHits.insert({net, other}).second) return;
    if (other->getGameObjectType() == OBJECT_FISH) {
        auto* fish = static_cast<BaseFish*>(other);
        if (!fish->getKindRules().viceNetsCatch && !net->isFromPlayer()) return;
        if (fish->tryCatch(net->getAttackInfo())) catchFish(fish);
    } else if (other->getGameObjectType() == OBJECT_BOSS) {
        static_cast<BaseBoss*>(other)->cannonCatch(net->getAttackInfo());
    }
}

void GameLayer::catchFish(BaseFish* fish) { fish->setCatch(true); }

// ---- payouts -------------------------------------------------------------------

void GameLayer::addCoin(const kelp::Vec2& from, const BigNumInfo& value) {
    auto* coin = new Coin(this, from, 0, value);
    coins.push_back(coin);
    screen.placeValueLabel(coin->getValueLabel(), Coin::kLabelRise);
    coin->playCoinAnimation(kelp::Vec2(winSize.width / 2, winSize.height - 15.0f));
}

float GameLayer::payoutFish(BaseFish* fish) {
    addCoin(fish->getPosition(), fish->getFishCoin());
    const int kind = fish->getFishKind();
    const float share = StageData::getInstance()->getFishPercent(kind);

    if (fish->getKindRules().role == FishRole::Treasure) rewards.treasureCaught();
    if (fish->getDisplayType() == kGoldCoinDisplay) rewards.goldCoinFishCaught();
    return share;
}

void GameLayer::ShowCrit() { crits.push_back(new Crit(this, kelp::Vec2(winSize.width / 2, 40.0f), kCritZ)); }

// ---- the instant catch ---------------------------------------------------------

void GameLayer::ShowSecKillEffect() {
    if (secKillArmature) return;
    secKillArmature = kelp::Armature::create("zhansha");
    if (!secKillArmature) {
        CatchAllFishes();
        return;
    }
    secKillArmature->setPosition(winSize.width / 2, winSize.height / 2 - 320.0f);
    secKillArmature->setScale(1.2f);
    addChild(secKillArmature, kSecKillZ);
    secKillArmature->getAnimation()->setSpeedScale(0.3f);
    secKillArmature->getAnimation()->setMovementEventCallFunc(
        [this](kelp::Armature*, kelp::MovementEventType type, const std::string&) {
            if (type != kelp::MovementEventType::COMPLETE && type != kelp::MovementEventType::LOOP_COMPLETE) return;
            if (!secKillArmature) return;
            if (kelp::ParticleSystem* p =
                    SpriteCache::sharedSpriteCache()->getParticleByFile("ParticleEffect/yanhua_lan.plist")) {
                p->setPosition(winSize.width / 2, winSize.height / 2);
                addChild(p, kFireworkZ);
            }
            CatchAllFishes();
        });
    secKillArmature->getAnimation()->playWithIndex(0);
}

void GameLayer::CatchAllFishes() {
    if (secKillArmature) {
        // May run from the armature's own event; it lives until that returns.
        secKillArmature->removeFromParent();
        secKillArmature = nullptr;
    }
    for (ShoalList* list : {&shoals, &groupShoals}) {
        for (Shoal* shoal : *list) {
            for (BaseFish* fish : *shoal) {
                if (fish->SkillCatch(100)) catchFish(fish);
            }
        }
    }
    if (boss && !boss->isCatched()) boss->CatchSkill(100);
}
