/*
 * Shows a reward as a coin sprite with a value label and raises the destroy flag when the coin's
 * flight ends. The constructor only places the two; playCoinAnimation() has to follow, because it
 * is what leads to onCoinAnimatonEnd() and so to the flag.
 */
#include "battle/objects/Coin.h"

#include "SpriteCache/SpriteCache.h"
#include "kelp/actions/Actions.h"
#include "kelp/base/Log.h"
#include "kelp/base/Random.h"
#include "media/SoundManager.h"
#include "kelp/scene/Sprite.h"
#include "kelp/ui/Label.h"

namespace {

constexpr int kCoinZ = 1058;
constexpr int kLabelZ = 1050;
constexpr int kSpinFrames = 5;
constexpr float kSpinFrameSeconds = 0.05f;
constexpr float kSoundInterval = 0.5f;
const char* const kValueFont = "num6.png";

} // namespace

Coin::Coin(kelp::Layer* layer, const kelp::Vec2& position, int, BigNumInfo value)
    : BaseGameObject(layer, OBJECT_OTHER), m_value(value), m_position(position) {
    // Scatter the coins of one catch a little, equally in x and y.
    const float c = static_cast<float>(kelp::Random::randomInt(20, 30));
    // One random c serves both axes. With c = 25, a catch at (400, 300) puts the coin at (375,
    // 275), while the label below is placed from the unscattered point, at (460, 300).
    m_sprite = holdBatchSprite("gold_coin_01.png", kelp::Vec2(position.x - c, position.y - c), kCoinZ);
    SoundManager::sharedSoundManager()->playEffectWithInterval("Sound/ogg/coin.ogg", kSoundInterval);
    if (layer) {
        m_label = kelp::LabelAtlas::create(GetBigNumInfoExp(value), kValueFont, 24, 31, ' ');
        if (m_label) {
            m_label->setPosition(position.x + 60.0f, position.y);
            layer->addChild(m_label, kLabelZ);
            // Keeps m_label valid even if the layer drops its children first; the destructor's
            // release() pairs with it.
            m_label->retain();
        } else {
            kelp::log("coin value label cannot use %s", kValueFont);
        }
    }
}

Coin::~Coin() {
    releaseBatchSprite(m_sprite);
    if (m_label) {
        m_label->stopAllActions();
        m_label->removeFromParent();
        m_label->release();
        m_label = nullptr;
    }
}

void Coin::playCoinAnimation(const kelp::Vec2& target) {
    if (!m_sprite || !m_layer) {
        // No coin to fly: pay at once rather than never.
        onCoinAnimatonEnd();
        return;
    }
    const SpriteFrameArray* frames = SpriteCache::sharedSpriteCache()->getSpriteArrayByTagAndName(
        static_cast<int>(m_layer->getID()), "gold_coin_%02d.png", kSpinFrames);
    // Missing frames cost only the spin; the flight below still runs and ends.
    if (frames && !frames->empty()) {
        m_sprite->runAction(kelp::RepeatForever::create(
            kelp::Animate::create(kelp::Animation::createWithSpriteFrames(frames->frames(), kSpinFrameSeconds))));
    }
    // Runs beside the endless spin, which would never let a later step of the same sequence start.
    // The end comes after 0.6 + 0.5 + 0.7 = 1.8 s. The hop is relative, from (375, 275) to (405,
    // 305), but target is an absolute position.
    m_sprite->runAction(kelp::Sequence::create(kelp::JumpBy::create(0.6f, kelp::Vec2(30.0f, 30.0f), 150.0f, 1),
                                               kelp::DelayTime::create(0.5f), kelp::MoveTo::create(0.7f, target),
                                               kelp::CallFunc::create([this] { onCoinAnimatonEnd(); }), nullptr));
    if (m_label) {
        const kelp::Vec2 up(m_label->getPosition().x, m_label->getPosition().y + kLabelRise);
        // The label is hidden after 0.8 s, a full second before the coin lands.
        m_label->runAction(kelp::Sequence::create(kelp::MoveTo::create(0.8f, up), kelp::Hide::create(), nullptr));
    }
}

void Coin::onCoinAnimatonEnd() {
    // Keeps a repeated call from playing the arrival sound again.
    if (needDestory()) return;
    SoundManager::sharedSoundManager()->playEffectWithInterval("Sound/ogg/coinGet.ogg", kSoundInterval);
    setDestory();
}
