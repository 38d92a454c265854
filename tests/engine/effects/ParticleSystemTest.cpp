// The particle node: loading from a file, emission driven by the scheduler,
// drawing as one run, position types and removal when finished.
#include "kelp/effects/ParticleSystem.h"
#include "kelp/base/Random.h"
#include "kelp/textures/Texture2D.h"
#include "engine/ui/WidgetTestSupport.h"

using namespace kelp;
using namespace kelp::testing;

namespace {

class ParticleSystemTest : public SceneTest {
protected:
    static std::string fixture() { return testData("effects/fixture_particle.plist"); }

    // Average centre of the drawn particle quads of the last frame.
    Vec2 drawnCentre() {
        // Reads what the renderer recorded, so the caller must turn recording on before the frame
        // it wants to measure.
        auto ops = renderer()->opsOfKind(NullRenderer::OpKind::QUADS);
        Vec2 sum;
        size_t n = 0;
        for (const auto* op : ops)
            for (const auto& q : op->quads) {
                // The midpoint of two opposite corners is the quad's centre even when the particle
                // is rotated.
                sum += Vec2((q.tl.vertices.x + q.br.vertices.x) / 2, (q.tl.vertices.y + q.br.vertices.y) / 2);
                ++n;
            }
        // Nothing drawn gives (-1, -1), which avoids dividing by zero and matches none of the
        // positions the tests expect.
        return n ? sum / static_cast<float>(n) : Vec2(-1, -1);
    }

    // Speed, gravity and position variance keep their defaults; the position test relies on a
    // particle staying where it was born, so that only the position type can move it.
    ParticleSystem* still(Texture2D* tex) {
        ParticleConfig c;
        c.maxParticles = 4;
        c.life = 4.0f; // one per second
        c.startSize = 4;
        c.startColor = {1, 1, 1, 1};
        c.endColor = {1, 1, 1, 1};
        return ParticleSystem::createWithConfig(c, tex);
    }
    Texture2D* tex() {
        std::vector<uint8_t> px(16 * 4, 255);
        return Texture2D::createWithData(px.data(), 4, 4, true);
    }
};

TEST_F(ParticleSystemTest, LoadsAFileAndResolvesTheTextureBesideIt) {
    ParticleSystem* ps = ParticleSystemQuad::create(fixture());
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->getPosition(), Vec2(160, 240));
    EXPECT_FLOAT_EQ(ps->getDuration(), 0.5f);
    EXPECT_EQ(ps->getTotalParticles(), 20);
    // 20 particles at 20 per second means a life of one second; with the 0.5 s duration that makes
    // 10 particles in a full run. The frame counts in the tests below build on these numbers.
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), 20.0f);
    ASSERT_TRUE(ps->getTexture());
    EXPECT_NE(ps->getTexture()->getPath().find("spark.png"), std::string::npos);
    EXPECT_EQ(ps->getBlendFunc(), (BlendFunc{blend::SRC_ALPHA, blend::ONE}));
    // Premultiplied texture: the additive blend adds colour scaled once, not twice.
    EXPECT_EQ(ps->getEffectiveBlendFunc(), (BlendFunc{blend::ONE, blend::ONE}));
}

TEST_F(ParticleSystemTest, MissingFileOrTextureGivesNullWithALogLine) {
    LogCapture logs;
    EXPECT_EQ(ParticleSystem::create("ParticleEffect/none.plist"), nullptr);
    EXPECT_EQ(logs.countContaining("none.plist"), 1u);
    ValueMap d = FileUtils::getInstance().getValueMapFromFile(fixture());
    // Starts from the working fixture and changes one key, so the texture is the only possible
    // reason for the null.
    d["textureFileName"] = Value("missing_star.png");
    EXPECT_EQ(ParticleSystem::createWithDictionary(d, testData("effects")), nullptr);
    EXPECT_GE(logs.countContaining("missing_star.png"), 1u);
    d.erase("textureFileName");
    EXPECT_EQ(ParticleSystem::createWithDictionary(d), nullptr);
}

TEST_F(ParticleSystemTest, EmitsOverTimeWhileRunningAndDrawsOneRun) {
    Random::seed(11);
    // The RefPtr keeps the system alive through the 30 frames it spends without a parent.
    RefPtr<ParticleSystem> ps = ParticleSystem::create(fixture());
    ASSERT_TRUE(ps);
    frames(30);
    EXPECT_EQ(ps->getParticleCount(), 0u); // not in a running scene: no updates
    scene()->addChild(ps.get());
    renderer()->setRecording(true, true);
    frames(15); // 0.25 s at 20 per second
    EXPECT_EQ(ps->getEmitter().emittedCount(), 5);
    frames(15);
    EXPECT_EQ(ps->getEmitter().emittedCount(), 10);
    EXPECT_FALSE(ps->isActive()); // the 0.5 s duration is over
    auto ops = renderer()->opsOfKind(NullRenderer::OpKind::QUADS);
    // All living particles share one draw, so its count must equal theirs.
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0]->count, ps->getParticleCount());
    EXPECT_EQ(ops[0]->texture, ps->getTexture());
    frames(70); // every particle has lived its second
    EXPECT_TRUE(ps->isFinished());
    EXPECT_EQ(ps->getParent(), scene()); // no auto-remove unless asked
    ps->resetSystem();
    // The reset also cleared the emitted count: three frames are 0.05 s, which at 20 per second is
    // one particle.
    frames(3);
    EXPECT_EQ(ps->getEmitter().emittedCount(), 1);
}

TEST_F(ParticleSystemTest, AutoRemoveTakesAFinishedSystemOutOfTheScene) {
    ParticleSystem* ps = ParticleSystem::create(fixture());
    ps->setAutoRemoveOnFinish(true);
    scene()->addChild(ps);
    // Taken before the frames run, so that ps stays valid after the scene lets go of it.
    RefPtr<ParticleSystem> watch(ps);
    // The last particle is born at 0.5 s and lives one second, so the system is still busy after
    // 60 frames and finished well before 120.
    frames(60);
    EXPECT_EQ(ps->getParent(), scene());
    frames(60);
    EXPECT_EQ(ps->getParent(), nullptr);
    // A count of one means the watch is the last owner: nothing else still holds the removed
    // system.
    EXPECT_EQ(watch->getReferenceCount(), 1u);
}

TEST_F(ParticleSystemTest, StopSystemLetsTheLivingFinish) {
    ParticleSystem* ps = ParticleSystem::create(fixture());
    // Without an end of its own, the system can only stop emitting because of stopSystem.
    ps->setDuration(ParticleSystem::DURATION_INFINITY);
    scene()->addChild(ps);
    frames(12);
    size_t alive = ps->getParticleCount();
    EXPECT_GT(alive, 0u);
    ps->stopSystem();
    // Only 0.3 s have passed in all, so nothing has died yet, while a running emitter would have
    // added two particles in these 0.1 s. An unchanged count therefore shows that emission
    // stopped.
    frames(6);
    EXPECT_EQ(ps->getParticleCount(), alive);
    frames(60);
    EXPECT_EQ(ps->getParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, PositionTypesDecideWhetherParticlesFollowTheEmitter) {
    struct Case {
        ParticleSystem::PositionType type;
        float expectedX;
    };
    // The emitter moves from x 100 to 300 after the birth: a grouped particle goes along to 300,
    // the others stay at 100.
    const Case cases[] = {{ParticleSystem::PositionType::FREE, 100},
                          {ParticleSystem::PositionType::GROUPED, 300},
                          {ParticleSystem::PositionType::RELATIVE, 100}};
    for (const auto& c : cases) {
        ParticleSystem* ps = still(tex());
        ps->setPositionType(c.type);
        ps->setPosition(100, 100);
        scene()->addChild(ps);
        // The one frame over 60 leaves room for rounding in the summed frame times; the second
        // particle is not due until two seconds.
        frames(61); // the first particle is born after one second
        ASSERT_EQ(ps->getParticleCount(), 1u);
        ps->setPosition(300, 100);
        // Recording starts after the move, so the centre comes from the new position's frame
        // alone.
        renderer()->setRecording(true, true);
        frame();
        EXPECT_NEAR(drawnCentre().x, c.expectedX, 1e-3) << int(c.type);
        EXPECT_NEAR(drawnCentre().y, 100, 1e-3);
        renderer()->setRecording(false);
        ps->removeFromParent();
    }
    // Relative particles do follow a moving parent.
    auto* holder = Node::create();
    scene()->addChild(holder);
    ParticleSystem* ps = still(tex());
    ps->setPositionType(ParticleSystem::PositionType::RELATIVE);
    ps->setPosition(100, 100);
    holder->addChild(ps);
    frames(61);
    // Only the parent moves, by 50, while the system keeps its own 100: the particle must be drawn
    // at 150.
    holder->setPosition(50, 0);
    renderer()->setRecording(true, true);
    frame();
    EXPECT_NEAR(drawnCentre().x, 150, 1e-3);
}

TEST_F(ParticleSystemTest, SameSeedSameFrames) {
    auto run = [this](uint32_t seed) {
        // Seeded before the system is created, so that whatever it draws from the generator
        // repeats too.
        Random::seed(seed);
        ParticleSystem* ps = ParticleSystem::create(fixture());
        scene()->addChild(ps);
        renderer()->setRecording(true, true);
        frames(20);
        std::vector<float> xs;
        for (const auto* op : renderer()->opsOfKind(NullRenderer::OpKind::QUADS))
            for (const auto& q : op->quads) xs.push_back(q.tl.vertices.x * 7 + q.tl.vertices.y);
        // Removed before the next run, whose recorded quads would otherwise include this system's.
        ps->removeFromParent();
        renderer()->setRecording(false);
        return xs;
    };
    auto a = run(5);
    // Two empty runs would compare equal and prove nothing.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, run(5));
    EXPECT_NE(a, run(6));
}

} // namespace
