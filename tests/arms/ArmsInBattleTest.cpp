// Cannons inside the real battle layer: the vice cannons' fire rate through
// the layer's own aiming, and the main cannon's pace under a held finger.
#include "support/BattleTestSupport.h"

#include "kelp/audio/AudioBackend.h"
#include "kelp/audio/AudioEngine.h"
#include "kelp/input/EventDispatcher.h"
#include "progress/CannonData.h"

#include <set>

namespace {

using battletest::BattleTest;
using battletest::kDt;

class ArmsInBattle : public BattleTest {
protected:
    size_t plays(const std::string& file) const {
        size_t n = 0;
        for (const kelp::AudioCall& c : audio_->callsTo("playEffect")) n += c.file == file;
        return n;
    }
    /// Bullets of cannon `id` that appeared during `seconds`.
    int bulletsFiredBy(int id, float seconds) {
        std::set<Bullet*> seen;
        int fired = 0;
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) {
            frame();
            // Always a target: a caught fish is replaced at once.
            if (fishCount() == 0) placeFish(10, kelp::Vec2(678, 300));
            std::set<Bullet*> now;
            for (Bullet* b : fields().bullets) {
                if (b->getCannonId() != id) continue;
                now.insert(b);
                if (!seen.count(b)) ++fired;
            }
            seen = now;
        }
        return fired;
    }
    /// Vice cannon 10 against a tough fish for 3 s: how many shots it takes.
    void expectViceShots(bool speed, int shots) {
        pastTutorial();
        ASSERT_NE(startBattle(), nullptr);
        audio_ = kelp::AudioEngine::useRecordingBackend();
        SoundManager::sharedSoundManager()->setSound(true);
        quietSea();
        CannonData::getInstance()->AddViceCannonLevel(10, 1);
        auto* vice = static_cast<ViceCannon*>(fields().viceCannons[9]);
        ASSERT_EQ(vice->getCannonId(), 10);
        ASSERT_FALSE(vice->isLocked());
        ASSERT_NE(placeFish(10, kelp::Vec2(678, 300)), nullptr);
        GameData::sharedGameData()->SetSpeedState(speed);
        const int fired = bulletsFiredBy(10, 2.95f);
        GameData::sharedGameData()->SetSpeedState(false);
        EXPECT_EQ(fired, shots);
        EXPECT_EQ(plays("Sound/ogg/cannon10.ogg"), static_cast<size_t>(shots));
        kelp::AudioEngine::useDefaultBackend();
    }

    /// Taps the water every frame for a second; the bullets that came of it.
    int shotsOfAHeldFinger(bool fastDevice) {
        pastTutorial();
        GameData::sharedGameData()->setIsGoodMac(fastDevice);
        if (!startBattle()) return -1;
        quietSea();
        auto& touches = *kelp::Director::getInstance()->getEventDispatcher();
        int shots = 0;
        std::set<Bullet*> seen;
        for (int i = 0; i < 60; ++i) {
            touches.dispatchTouchBegan(1, kelp::Vec2(300, 400));
            touches.dispatchTouchEnded(1, kelp::Vec2(300, 400));
            for (Bullet* b : fields().bullets) shots += seen.insert(b).second;
            frame();
        }
        return shots;
    }

    std::shared_ptr<kelp::AudioRecord> audio_;
};

// Normal: at 1 and 2 s (the third comes just after 3 s). Speed state: the
// timer asks every 0.2 s, but a shot keeps the cannon busy 0.5 s, so only
// every third request is taken: 0.2, 0.8, 1.4, 2.0, 2.6.
TEST_F(ArmsInBattle, ViceCannonTenFiresEverySecond) { expectViceShots(false, 2); }
TEST_F(ArmsInBattle, InTheSpeedStateViceCannonTenFiresAtMostOncePerHalfSecond) { expectViceShots(true, 5); }

TEST_F(ArmsInBattle, ViceBulletCarriesTheCannonsAttackAndNeverBounces) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    CannonData::getInstance()->AddViceCannonLevel(3, 1);
    BaseCannon* vice = fields().viceCannons[2];
    placeFish(1, kelp::Vec2(200, 300));
    layer_->CreateViceCannonBullet(vice);
    ASSERT_EQ(fields().bullets.size(), 1u);
    Bullet* b = fields().bullets.front();
    const BigNumInfo attack = CannonData::getInstance()->getViceCannonAttack(3);
    EXPECT_EQ(b->GetAttackInfo().base, attack.base);
    EXPECT_FLOAT_EQ(b->GetAttackInfo().value, attack.value);
    EXPECT_FALSE(b->isBulletRotate());
    EXPECT_FALSE(b->isFromPlayer());
    EXPECT_EQ(b->getCannonId(), 3);
}

// Fast device: the 0.15 s shot armature sets the pace.
TEST_F(ArmsInBattle, AHeldFingerFiresAtTheArmaturesPace) {
    const int shots = shotsOfAHeldFinger(true);
    EXPECT_GE(shots, 6);
    EXPECT_LE(shots, 7);
}

TEST_F(ArmsInBattle, AHeldFingerOnASlowDeviceFiresEveryFrame) {
    // The 0.01 s feedback ends within the frame, so every tap fires.
    EXPECT_EQ(shotsOfAHeldFinger(false), 60);
}

} // namespace
