#pragma once
// A particle system node: a ParticleEmitter (the simulation) drawn as one
// run of textured quads. Built from a particle file in the designer layout
// (docs/formats.md) or from its dictionary.
//
// The node's position is the emitter. The file's sourcePositionx/y only give
// the initial position; callers normally move the node. Position types say
// how particles follow a moving emitter:
//  - FREE: once born, particles stay where they are in the world;
//  - RELATIVE: particles stay put in the parent's space (they follow the
//    parent, not the emitter);
//  - GROUPED: particles move with the emitter.
// The system updates every frame while running (the scheduler drives it).
// With auto-remove on, it removes itself from its parent once it stopped
// emitting and its last particle died.
#include "kelp/effects/ParticleEmitter.h"
#include "kelp/renderer/Renderer.h"
#include "kelp/scene/Node.h"
#include <string>
#include <vector>

namespace kelp {

class Texture2D;

class ParticleSystem : public Node {
public:
    enum class PositionType { FREE, RELATIVE, GROUPED };
    static constexpr float DURATION_INFINITY = -1.0f;

    /// Null (logged) when the file or its texture is missing, or the file is no particle file.
    static ParticleSystem* create(const std::string& plistFile);
    /// `textureDir` is where textureFileName is looked for first (the plist's
    /// folder); the name is then tried as given through FileUtils.
    static ParticleSystem* createWithDictionary(const ValueMap& dict, const std::string& textureDir = "");
    /// The same, texture name from the resources root (as cached particle definitions hold it).
    static ParticleSystem* create(const ValueMap& dict) { return createWithDictionary(dict); }
    /// A system of `config` with an explicit texture (tests, effects built in code).
    static ParticleSystem* createWithConfig(const ParticleConfig& config, Texture2D* texture);

    ParticleSystem();
    ~ParticleSystem() override;
    bool initWithConfig(const ParticleConfig& config, Texture2D* texture);

    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) override;

    /// Stops emitting; living particles finish their lives.
    void stopSystem();
    /// Clears the particles and emits from the beginning.
    void resetSystem();
    bool isActive() const { return emitter_.isActive(); }
    /// Not emitting any more and empty.
    bool isFinished() const { return emitter_.isFinished(); }
    size_t getParticleCount() const { return emitter_.particleCount(); }

    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    void setPositionType(PositionType t) { positionType_ = t; }
    PositionType getPositionType() const { return positionType_; }

    float getDuration() const { return emitter_.config().duration; }
    void setDuration(float seconds) { emitter_.config().duration = seconds; }
    int getTotalParticles() const { return emitter_.config().maxParticles; }
    void setTotalParticles(int n) { emitter_.config().maxParticles = n > 0 ? n : 0; }
    float getEmissionRate() const { return emitter_.config().emissionRate(); }
    float getLife() const { return emitter_.config().life; }

    Texture2D* getTexture() const { return texture_; }
    void setTexture(Texture2D* texture);
    /// The blend as given; premultiplied textures turn a SRC_ALPHA source into ONE when drawn.
    const BlendFunc& getBlendFunc() const { return emitter_.config().blend; }
    void setBlendFunc(const BlendFunc& blend) { emitter_.config().blend = blend; }
    /// The blend actually submitted.
    BlendFunc getEffectiveBlendFunc() const;

    const ParticleEmitter& getEmitter() const { return emitter_; }
    ParticleEmitter& getEmitter() { return emitter_; }

private:
    Vec2 emitterPosition() const;

    ParticleEmitter emitter_;
    Texture2D* texture_ = nullptr; // retained
    PositionType positionType_ = PositionType::FREE;
    bool autoRemove_ = false;
    std::vector<V3F_C4B_T2F_Quad> quads_;
};

/// The name the game uses for the same node.
using ParticleSystemQuad = ParticleSystem;

} // namespace kelp
