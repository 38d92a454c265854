// Particle emission and motion. Order within a frame: living particles age
// and move first, then the frame's new particles are born, so a particle
// emitted this frame starts moving on the next one and lives its full life.
#include "kelp/effects/ParticleEmitter.h"
#include "kelp/base/Log.h"
#include "kelp/base/Random.h"
#include "kelp/math/MathUtil.h"
#include <algorithm>
#include <cmath>

namespace kelp {

namespace {

// Missing, null and non-finite values all give the default, so the config holds finite numbers.
float num(const ValueMap& d, const char* key, float def) {
    auto it = d.find(key);
    if (it == d.end() || it->second.isNull()) return def;
    float v = it->second.asFloat();
    return std::isfinite(v) ? v : def;
}

// Keys are the prefix plus the channel, so "startColor" reads startColorRed and so on. A missing
// channel counts as 0, alpha included.
Color4F color(const ValueMap& d, const char* prefix) {
    std::string p(prefix);
    return {num(d, (p + "Red").c_str(), 0), num(d, (p + "Green").c_str(), 0), num(d, (p + "Blue").c_str(), 0),
            num(d, (p + "Alpha").c_str(), 0)};
}

// A GL enum from the file; a value no uint32_t holds (negative, huge) keeps the default.
uint32_t blendFactor(float v, uint32_t def) {
    // Casting a float that does not fit is undefined, so the test comes first; 4294967296 is 2 to
    // the power 32, the first value too large. NaN fails the test too.
    return (v >= 0.0f && v < 4294967296.0f) ? static_cast<uint32_t>(v) : def;
}

float rnd() { return Random::randomMinus1To1(Random::Stream::EffectLooks); }
// Lifetimes name a stream apart from looks, so leaving out the look draws does not shift the
// lifetimes.
float lifeRnd() { return Random::randomMinus1To1(Random::Stream::EffectTimes); }

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

} // namespace

// The rate that keeps the system about full: 200 particles living 4 seconds means 50 births a
// second. Without a life it is 0, which also avoids dividing by zero.
float ParticleConfig::emissionRate() const { return life > 0.0f ? static_cast<float>(maxParticles) / life : 0.0f; }

bool ParticleConfig::fromDictionary(const ValueMap& d, ParticleConfig& c, const std::string& source) {
    c = ParticleConfig();
    float maxP = num(d, "maxParticles", 0);
    // Guard against absurd counts from a broken file; our effects use a few hundred.
    c.maxParticles = static_cast<int>(std::clamp(maxP, 0.0f, 100000.0f));
    // A fraction below 1 is cut to 0 by the cast and is refused as well.
    if (c.maxParticles <= 0) {
        log("ParticleSystem: \"%s\" has no maxParticles", source.c_str());
        return false;
    }
    // Negative means emitting without end, which is also what a missing key gives.
    c.duration = num(d, "duration", -1);
    // Compared as a float: a huge value from a broken file has no int.
    const float type = num(d, "emitterType", 0);
    c.mode = (type >= 1.0f && type < 2.0f) ? EmitterMode::RADIUS : EmitterMode::GRAVITY;
    c.angle = num(d, "angle", 0);
    c.angleVar = num(d, "angleVariance", 0);
    c.life = num(d, "particleLifespan", 0);
    c.lifeVar = num(d, "particleLifespanVariance", 0);
    c.startSize = num(d, "startParticleSize", 0);
    c.startSizeVar = num(d, "startParticleSizeVariance", 0);
    // -1 marks "no end size"; emitOne then sets no size change.
    c.endSize = num(d, "finishParticleSize", -1);
    c.endSizeVar = num(d, "finishParticleSizeVariance", 0);
    c.startSpin = num(d, "rotationStart", 0);
    c.startSpinVar = num(d, "rotationStartVariance", 0);
    c.endSpin = num(d, "rotationEnd", 0);
    c.endSpinVar = num(d, "rotationEndVariance", 0);
    c.sourcePosition = {num(d, "sourcePositionx", 0), num(d, "sourcePositiony", 0)};
    c.posVar = {num(d, "sourcePositionVariancex", 0), num(d, "sourcePositionVariancey", 0)};
    c.startColor = color(d, "startColor");
    c.startColorVar = color(d, "startColorVariance");
    c.endColor = color(d, "finishColor");
    c.endColorVar = color(d, "finishColorVariance");
    c.blend.src = blendFactor(num(d, "blendFuncSource", static_cast<float>(blend::ONE)), blend::ONE);
    c.blend.dst = blendFactor(num(d, "blendFuncDestination", static_cast<float>(blend::ONE_MINUS_SRC_ALPHA)),
                              blend::ONE_MINUS_SRC_ALPHA);
    auto tex = d.find("textureFileName");
    if (tex != d.end()) c.textureFileName = tex->second.asString();

    c.gravity = {num(d, "gravityx", 0), num(d, "gravityy", 0)};
    c.speed = num(d, "speed", 0);
    c.speedVar = num(d, "speedVariance", 0);
    c.radialAccel = num(d, "radialAcceleration", 0);
    c.radialAccelVar = num(d, "radialAccelVariance", 0);
    c.tangentialAccel = num(d, "tangentialAcceleration", 0);
    c.tangentialAccelVar = num(d, "tangentialAccelVariance", 0);

    // The radius runs from maxRadius at birth to minRadius at death, so particles spiral inwards
    // when the maximum is the larger one.
    c.startRadius = num(d, "maxRadius", 0);
    c.startRadiusVar = num(d, "maxRadiusVariance", 0);
    c.endRadius = num(d, "minRadius", 0);
    c.endRadiusVar = num(d, "minRadiusVariance", 0);
    c.rotatePerSecond = num(d, "rotatePerSecond", 0);
    c.rotatePerSecondVar = num(d, "rotatePerSecondVariance", 0);
    // Only a warning: the config still loads, and as emissionRate is 0 for it, no particle is
    // born.
    if (c.life <= 0.0f && c.lifeVar <= 0.0f)
        log("ParticleSystem: \"%s\" has particleLifespan 0, nothing will show", source.c_str());
    return true;
}

ParticleEmitter::ParticleEmitter(const ParticleConfig& config) : config_(config) {
    // Saves regrowing for usual counts without claiming memory for a huge maximum up front; beyond
    // 4096 the vector grows as needed.
    particles_.reserve(static_cast<size_t>(std::min(config_.maxParticles, 4096)));
}

// Ends births only. Living particles keep ageing in update until their time runs out.
void ParticleEmitter::stop() {
    active_ = false;
    emitCounter_ = 0;
}

void ParticleEmitter::reset() {
    particles_.clear();
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    emitted_ = 0;
}

// Counts each call in emitted_, even when the particle has no life and is dropped. The lifetime is
// drawn before looks is tested, so both modes make the same lifetime draws.
void ParticleEmitter::emitOne(const Vec2& emitterPos, bool looks) {
    const ParticleConfig& c = config_;
    ++emitted_;
    Particle p;
    p.timeToLive = std::max(0.0f, c.life + c.lifeVar * lifeRnd());
    // Also protects the division by timeToLive further down.
    if (p.timeToLive <= 0.0f) return;
    // Without looks the particle is a bare timer, enough to keep counts and deaths right.
    if (!looks) {
        particles_.push_back(p);
        return;
    }
    // The offset is relative; the emitter position at birth is kept beside it and not added in.
    p.pos = {c.posVar.x * rnd(), c.posVar.y * rnd()};
    p.startPos = emitterPos;

    Color4F s{clamp01(c.startColor.r + c.startColorVar.r * rnd()), clamp01(c.startColor.g + c.startColorVar.g * rnd()),
              clamp01(c.startColor.b + c.startColorVar.b * rnd()), clamp01(c.startColor.a + c.startColorVar.a * rnd())};
    Color4F e{clamp01(c.endColor.r + c.endColorVar.r * rnd()), clamp01(c.endColor.g + c.endColorVar.g * rnd()),
              clamp01(c.endColor.b + c.endColorVar.b * rnd()), clamp01(c.endColor.a + c.endColorVar.a * rnd())};
    // Turns a whole-life change into a change per second: size 10 to 4 over 2 seconds gives -3.
    float inv = 1.0f / p.timeToLive;
    p.color = s;
    p.deltaColor = {(e.r - s.r) * inv, (e.g - s.g) * inv, (e.b - s.b) * inv, (e.a - s.a) * inv};

    float startSize = std::max(0.0f, c.startSize + c.startSizeVar * rnd());
    p.size = startSize;
    // The exact comparison works because -1 is a marker that is stored unchanged, not a computed
    // value.
    if (c.endSize != -1.0f) {
        float endSize = std::max(0.0f, c.endSize + c.endSizeVar * rnd());
        p.deltaSize = (endSize - startSize) * inv;
    }
    float startSpin = c.startSpin + c.startSpinVar * rnd();
    float endSpin = c.endSpin + c.endSpinVar * rnd();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * inv;

    float a = degreesToRadians(c.angle + c.angleVar * rnd());
    if (c.mode == EmitterMode::GRAVITY) {
        float speed = c.speed + c.speedVar * rnd();
        p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
        p.radialAccel = c.radialAccel + c.radialAccelVar * rnd();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * rnd();
    } else {
        float startR = c.startRadius + c.startRadiusVar * rnd();
        float endR = c.endRadius + c.endRadiusVar * rnd();
        p.radius = startR;
        p.deltaRadius = (endR - startR) * inv;
        p.angle = a;
        // Holds radians per second despite its name, because update adds it to an angle in
        // radians.
        p.degreesPerSecond = degreesToRadians(c.rotatePerSecond + c.rotatePerSecondVar * rnd());
        // Replaces the random offset set above, so the position variance has no effect in radius
        // mode.
        p.pos = Vec2(std::cos(a), std::sin(a)) * startR;
    }
    particles_.push_back(p);
}

void ParticleEmitter::update(float dt, const Vec2& emitterPos, bool looks) {
    if (dt < 0.0f) dt = 0.0f;
    // Age and move; swap-remove the dead (draw order among particles is free).
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.0f) {
            // The last particle moves into this slot and has not aged yet, so the loop continues
            // without advancing i. From here p refers to that particle, not the dead one.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (!looks) {
            ++i;
            continue;
        }
        if (config_.mode == EmitterMode::GRAVITY) {
            Vec2 radial = p.pos.getNormalized();
            // The radial direction turned by a quarter: (1, 0) becomes (0, 1).
            Vec2 tangential(-radial.y, radial.x);
            Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + config_.gravity;
            // Velocity changes before position, so the new speed already counts in this step.
            // Swapping the two lines would alter the paths.
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
        }
        // Clamped because rounding and a long last step can push a channel slightly past its end
        // value.
        p.color.r = clamp01(p.color.r + p.deltaColor.r * dt);
        p.color.g = clamp01(p.color.g + p.deltaColor.g * dt);
        p.color.b = clamp01(p.color.b + p.deltaColor.b * dt);
        p.color.a = clamp01(p.color.a + p.deltaColor.a * dt);
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    if (!active_) return;
    // Emission only counts time inside the emitter's duration.
    float emitDt = dt;
    bool forever = config_.duration < 0.0f;
    // With duration 1, elapsed 0.95 and dt 0.1, only 0.05 seconds count towards births.
    if (!forever) emitDt = std::clamp(config_.duration - elapsed_, 0.0f, dt);
    float rate = config_.emissionRate();
    if (rate > 0.0f) {
        float interval = 1.0f / rate;
        size_t cap = static_cast<size_t>(config_.maxParticles);
        emitCounter_ += emitDt;
        // The small tolerance keeps rounding from delaying a birth by a frame. With an interval of
        // 0.02 and 0.05 on the counter, two particles are born and 0.01 carries over.
        while (particles_.size() < cap && emitCounter_ + 1e-6f >= interval) {
            emitOne(emitterPos, looks);
            emitCounter_ -= interval;
        }
        // A full system does not build up a backlog to burst out later.
        if (particles_.size() >= cap) emitCounter_ = std::min(emitCounter_, interval);
    }
    // Comes after the births, so the final partial step still emits before the emitter stops.
    elapsed_ += dt;
    if (!forever && elapsed_ >= config_.duration) stop();
}

} // namespace kelp
