#pragma once
// The particle simulation without any drawing: the emitter description read
// from a particle dictionary (docs/formats.md, "Particle systems") and the
// per-frame emission and motion of the particles. ParticleSystemQuad wraps it
// in a node. Variances draw from kelp::Random's effect streams, so a seeded
// run repeats and the game's own numbers never depend on particles.
//
// Without looks (nothing is drawn) a particle is only its life: it is born,
// ages and dies exactly as with them, so an emitter finishes at the same
// moment, but nothing else about it is worked out.
#include "kelp/base/Value.h"
#include "kelp/math/BlendFunc.h"
#include "kelp/math/Color.h"
#include "kelp/math/Vec2.h"
#include <string>
#include <vector>

namespace kelp {

enum class EmitterMode { GRAVITY = 0, RADIUS = 1 };

/// Every field of a particle file, with the value used when the key is absent.
struct ParticleConfig {
    int maxParticles = 0;
    float duration = -1.0f; ///< seconds of emission, -1 for ever
    EmitterMode mode = EmitterMode::GRAVITY;
    float angle = 0, angleVar = 0; ///< degrees, counter-clockwise from +x
    float life = 0, lifeVar = 0;   ///< seconds
    float startSize = 0, startSizeVar = 0;
    float endSize = -1, endSizeVar = 0;    ///< -1: keep the start size
    float startSpin = 0, startSpinVar = 0; ///< degrees
    float endSpin = 0, endSpinVar = 0;
    Vec2 sourcePosition; ///< initial position of the node
    Vec2 posVar;         ///< emission offset variance
    Color4F startColor{0, 0, 0, 0}, startColorVar{0, 0, 0, 0};
    Color4F endColor{0, 0, 0, 0}, endColorVar{0, 0, 0, 0};
    BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
    std::string textureFileName; ///< as written in the file

    // Gravity mode
    Vec2 gravity;
    float speed = 0, speedVar = 0;
    float radialAccel = 0, radialAccelVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;

    // Radius mode
    float startRadius = 0, startRadiusVar = 0; ///< maxRadius
    float endRadius = 0, endRadiusVar = 0;     ///< minRadius (variance: minRadiusVariance)
    float rotatePerSecond = 0, rotatePerSecondVar = 0;

    /// maxParticles / particleLifespan (particles per second).
    float emissionRate() const;
    /// Reads the keys of a particle dictionary. Values read through their text
    /// form. False (and a log line naming `source`) when maxParticles is not positive.
    static bool fromDictionary(const ValueMap& dict, ParticleConfig& out, const std::string& source);
};

/// One live particle; positions are relative to where it was emitted from
/// (see ParticleEmitter::update).
struct Particle {
    Vec2 pos;      ///< offset from the emitter at birth
    Vec2 startPos; ///< emitter position at birth (space depends on the position type)
    Color4F color, deltaColor;
    float size = 0, deltaSize = 0;
    float rotation = 0, deltaRotation = 0;
    float timeToLive = 0;
    // gravity mode
    Vec2 dir;
    float radialAccel = 0, tangentialAccel = 0;
    // radius mode
    float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
};

class ParticleEmitter {
public:
    ParticleEmitter() = default;
    explicit ParticleEmitter(const ParticleConfig& config);

    const ParticleConfig& config() const { return config_; }
    ParticleConfig& config() { return config_; }

    /// Advances by dt seconds: ages and moves the living particles, then emits
    /// new ones born at `emitterPos` (the caller's choice of space). Emission
    /// accumulates time, so a rate of r per second emits floor(t * r) over t
    /// seconds while room is left under maxParticles.
    /// Without `looks` the particles only live and die (see the top).
    void update(float dt, const Vec2& emitterPos, bool looks = true);

    /// Stops emitting; living particles run out their lives.
    void stop();
    /// Removes every particle and starts emitting again from time 0.
    void reset();

    bool isActive() const { return active_; }
    /// Not emitting and no particle left: the system is done.
    bool isFinished() const { return !active_ && particles_.empty(); }
    float elapsed() const { return elapsed_; }
    /// Total particles emitted since the last reset.
    long emittedCount() const { return emitted_; }

    const std::vector<Particle>& particles() const { return particles_; }
    size_t particleCount() const { return particles_.size(); }

private:
    void emitOne(const Vec2& emitterPos, bool looks);

    ParticleConfig config_;
    std::vector<Particle> particles_;
    float emitCounter_ = 0;
    float elapsed_ = 0;
    bool active_ = true;
    long emitted_ = 0;
};

} // namespace kelp
