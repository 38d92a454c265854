// Particle emission counts, lifetimes and motion, with seeded variances.
#include "kelp/effects/ParticleEmitter.h"
#include "kelp/base/Log.h"
#include "kelp/base/Random.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace kelp;

namespace {

ParticleConfig basic(int maxParticles, float life, float duration) {
    ParticleConfig c;
    c.maxParticles = maxParticles;
    c.life = life;
    c.duration = duration;
    c.startColor = {1, 1, 1, 1};
    c.endColor = {1, 1, 1, 1};
    c.startSize = 8;
    return c;
}

ValueMap dictionary() {
    ValueMap d;
    d["maxParticles"] = Value("40"); // numbers may be strings
    d["duration"] = Value(-1.0);
    d["emitterType"] = Value(0);
    d["particleLifespan"] = Value(2.0f);
    d["particleLifespanVariance"] = Value(0.5);
    d["angle"] = Value(90);
    d["speed"] = Value(120);
    d["gravityx"] = Value(0);
    d["gravityy"] = Value(-50);
    d["startParticleSize"] = Value(16);
    d["finishParticleSize"] = Value(-1);
    d["startColorRed"] = Value(1.0);
    d["startColorAlpha"] = Value("1");
    d["finishColorBlue"] = Value(1.0);
    d["blendFuncSource"] = Value(770);
    d["blendFuncDestination"] = Value(1);
    d["sourcePositionx"] = Value(160);
    d["sourcePositiony"] = Value(240);
    d["sourcePositionVariancex"] = Value(5);
    d["textureFileName"] = Value("star.png");
    return d;
}

} // namespace

TEST(ParticleConfig, ReadsTheDesignerKeys) {
    ParticleConfig c;
    ASSERT_TRUE(ParticleConfig::fromDictionary(dictionary(), c, "test"));
    EXPECT_EQ(c.maxParticles, 40);
    EXPECT_FLOAT_EQ(c.duration, -1);
    EXPECT_EQ(c.mode, EmitterMode::GRAVITY);
    EXPECT_FLOAT_EQ(c.life, 2.0f);
    EXPECT_FLOAT_EQ(c.emissionRate(), 20.0f);
    EXPECT_FLOAT_EQ(c.gravity.y, -50);
    EXPECT_FLOAT_EQ(c.endSize, -1);
    EXPECT_FLOAT_EQ(c.startColor.r, 1);
    EXPECT_FLOAT_EQ(c.startColor.a, 1);
    EXPECT_FLOAT_EQ(c.endColor.b, 1);
    EXPECT_EQ(c.blend.src, blend::SRC_ALPHA);
    EXPECT_EQ(c.blend.dst, blend::ONE);
    EXPECT_EQ(c.sourcePosition, Vec2(160, 240));
    EXPECT_FLOAT_EQ(c.posVar.x, 5);
    EXPECT_EQ(c.textureFileName, "star.png");
}

TEST(ParticleConfig, WithoutParticlesItIsRefused) {
    LogSink prev = setLogSink([](const std::string&) {});
    ValueMap d = dictionary();
    d.erase("maxParticles");
    ParticleConfig c;
    EXPECT_FALSE(ParticleConfig::fromDictionary(d, c, "test"));
    d["maxParticles"] = Value(-3);
    EXPECT_FALSE(ParticleConfig::fromDictionary(d, c, "test"));
    setLogSink(prev);
}

// Emission is maxParticles / life per second, bounded by maxParticles and by
// the duration; particles die after their life.
TEST(ParticleEmitter, EmissionCountsOverTime) {
    struct Case {
        int maxParticles;
        float life, duration;
        int frames;
        float dt;
        long emitted;
        size_t alive;
        bool active;
    };
    const Case cases[] = {
        {100, 2.0f, -1, 10, 0.1f, 50, 50, true},     // 50 per second, all alive after 1 s
        {64, 2.0f, -1, 32, 0.125f, 128, 64, true},   // steady state: as many die as are born
        {8, 1.0f, -1, 48, 0.125f, 48, 8, true},      // never more than maxParticles alive
        {16, 1.0f, 0.5f, 4, 0.125f, 8, 8, false},    // duration 0.5 s at 16/s: 8 particles, then stop
        {16, 1.0f, 0.5f, 16, 0.125f, 8, 0, false},   // ... and they die a life later
        {60, 1.0f, -1, 60, 1.0f / 60, 60, 60, true}, // one per frame at 60 fps
        {32, 1.0f, 0.25f, 1, 1.0f, 8, 8, false},     // a long frame emits only inside the duration
        {4, 0.0f, -1, 10, 0.1f, 0, 0, true},         // no life: nothing to emit
    };
    for (const auto& c : cases) {
        Random::seed(7);
        ParticleEmitter e(basic(c.maxParticles, c.life, c.duration));
        for (int i = 0; i < c.frames; ++i) e.update(c.dt, Vec2());
        EXPECT_EQ(e.emittedCount(), c.emitted) << c.maxParticles << "/" << c.life << " frames " << c.frames;
        EXPECT_EQ(e.particleCount(), c.alive) << c.maxParticles << "/" << c.life << " frames " << c.frames;
        EXPECT_EQ(e.isActive(), c.active);
    }
}

TEST(ParticleEmitter, FinishesOnlyWhenStoppedAndEmpty) {
    Random::seed(1);
    ParticleEmitter e(basic(10, 0.5f, -1));
    for (int i = 0; i < 30; ++i) e.update(0.1f, Vec2());
    EXPECT_FALSE(e.isFinished());
    e.stop();
    EXPECT_FALSE(e.isFinished()); // the living run out their lives
    for (int i = 0; i < 5; ++i) e.update(0.1f, Vec2());
    EXPECT_TRUE(e.isFinished());
    e.reset();
    EXPECT_TRUE(e.isActive());
    EXPECT_EQ(e.emittedCount(), 0);
    e.update(0.1f, Vec2());
    EXPECT_EQ(e.particleCount(), 2u);
}

TEST(ParticleEmitter, SameSeedSameParticles) {
    ParticleConfig c;
    ASSERT_TRUE(ParticleConfig::fromDictionary(dictionary(), c, "test"));
    c.angleVar = 30;
    c.speedVar = 40;
    auto run = [&](uint32_t seed) {
        Random::seed(seed);
        ParticleEmitter e(c);
        for (int i = 0; i < 30; ++i) e.update(1.0f / 60, Vec2(3, 4));
        std::vector<float> xs;
        for (const auto& p : e.particles()) xs.push_back(p.pos.x + 1000 * p.pos.y + p.timeToLive);
        return xs;
    };
    EXPECT_EQ(run(42), run(42));
    EXPECT_NE(run(42), run(43));
}

// Particles draw from streams of their own: the game's numbers after a
// burst of particles are the ones it would have drawn without it.
TEST(ParticleEmitter, ParticlesNeverMoveTheGamesNumbers) {
    auto gameNumbers = [](bool particles) {
        Random::seed(9);
        if (particles) {
            ParticleConfig c = basic(64, 1.0f, -1);
            c.lifeVar = 0.5f;
            c.speedVar = 10;
            ParticleEmitter e(c);
            for (int i = 0; i < 60; ++i) e.update(1.0f / 60, Vec2());
            EXPECT_GT(e.emittedCount(), 0);
        }
        std::vector<int> out;
        for (int i = 0; i < 8; ++i) out.push_back(Random::randomInt(0, 1000000));
        return out;
    };
    EXPECT_EQ(gameNumbers(true), gameNumbers(false));
}

// Without looks (nothing drawn) particles are born, age and die as with
// them, so an emitter finishes on the same frame.
TEST(ParticleEmitter, WithoutLooksParticlesLiveAndDieAlike) {
    ParticleConfig c;
    ASSERT_TRUE(ParticleConfig::fromDictionary(dictionary(), c, "test"));
    c.lifeVar = c.life * 0.5f;
    c.speedVar = 40;
    c.duration = 0.5f;
    auto lives = [&](bool looks) {
        Random::seed(21);
        ParticleEmitter e(c);
        std::vector<std::vector<float>> frames;
        for (int i = 0; i < 600 && !e.isFinished(); ++i) {
            e.update(1.0f / 60, Vec2(3, 4), looks);
            std::vector<float> ttl;
            for (const auto& p : e.particles()) ttl.push_back(p.timeToLive);
            frames.push_back(std::move(ttl));
        }
        EXPECT_TRUE(e.isFinished());
        return frames;
    };
    const auto drawn = lives(true);
    EXPECT_GT(drawn.size(), 30u);
    EXPECT_EQ(lives(false), drawn);
}

TEST(ParticleEmitter, GravityModeMovesByVelocityAndGravity) {
    Random::seed(3);
    ParticleConfig c = basic(1, 10.0f, -1);
    c.angle = 90;
    c.speed = 100;
    c.gravity = {0, -100};
    ParticleEmitter e(c);
    e.update(10.0f, Vec2(50, 60)); // one particle per 10 s: born now, here, for 10 s
    ASSERT_EQ(e.particleCount(), 1u);
    EXPECT_EQ(e.particles()[0].startPos, Vec2(50, 60));
    EXPECT_NEAR(e.particles()[0].pos.y, 0, 1e-5);
    const float dt = 0.01f;
    float vy = 100, y = 0;
    for (int i = 0; i < 100; ++i) {
        e.update(dt, Vec2());
        vy += -100 * dt;
        y += vy * dt;
    }
    const Particle& p = e.particles()[0];
    EXPECT_NEAR(p.pos.x, 0, 1e-3);
    EXPECT_NEAR(p.pos.y, y, 1e-2);
    EXPECT_NEAR(p.pos.y, 100 * 1.0f - 50 * 1.0f, 1.0f); // close to the exact parabola
}

TEST(ParticleEmitter, RadiusModeShrinksTheRadiusOverTheLife) {
    Random::seed(3);
    ParticleConfig c = basic(1, 2.0f, -1);
    c.mode = EmitterMode::RADIUS;
    c.startRadius = 100;
    c.endRadius = 20;
    c.rotatePerSecond = 90;
    c.angle = 0;
    ParticleEmitter e(c);
    e.update(2.0f, Vec2()); // one per life: born at the end of this frame
    ASSERT_EQ(e.particleCount(), 1u);
    EXPECT_NEAR(e.particles()[0].pos.x, 100, 1e-3);
    e.update(1.0f, Vec2());
    const Particle& p = e.particles()[0];
    EXPECT_NEAR(p.radius, 60, 1e-3);
    EXPECT_NEAR(p.pos.x, 0, 1e-3); // a quarter turn
    EXPECT_NEAR(p.pos.y, 60, 1e-3);
}

TEST(ParticleEmitter, ColourSizeAndSpinInterpolateOverTheLife) {
    Random::seed(3);
    ParticleConfig c = basic(1, 2.0f, -1);
    c.startColor = {1, 0, 0, 1};
    c.endColor = {0, 0, 1, 0};
    c.startSize = 10;
    c.endSize = 30;
    c.startSpin = 0;
    c.endSpin = 180;
    ParticleEmitter e(c);
    e.update(2.0f, Vec2());
    ASSERT_EQ(e.particleCount(), 1u);
    e.update(1.0f, Vec2());
    const Particle& p = e.particles()[0];
    EXPECT_NEAR(p.color.r, 0.5f, 1e-4);
    EXPECT_NEAR(p.color.b, 0.5f, 1e-4);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-4);
    EXPECT_NEAR(p.size, 20, 1e-3);
    EXPECT_NEAR(p.rotation, 90, 1e-3);
}
