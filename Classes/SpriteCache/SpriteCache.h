#pragma once
// The process-wide front of the sprite atlases: one SpriteFactory per layer,
// keyed by the layer's engine object id (never 0), and a cache of particle
// definitions whose texture paths are already resolved.
//
// Battle objects never hold a factory; they call here with the key of the
// layer they live in (BaseGameObject::getLayer()->getID()). A call with a key
// that has no factory writes an assertion line and returns null.
// Main thread only.
#include "SpriteCache/SpriteFactory.h"

#include "kelp/base/Value.h"
#include "kelp/math/Vec2.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kelp {
class Node;
class ParticleSystem;
class Sprite;
} // namespace kelp

class SpriteCache {
public:
    /// The instance, created on first use.
    static SpriteCache* sharedSpriteCache();
    /// Deletes the instance; the next sharedSpriteCache() makes a new one.
    static void destory();

    SpriteCache() = default;
    /// Runs clearBatchCache().
    virtual ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    /// Loads an atlas for `layer` (its factory is made on first use) at
    /// `zOrder` in the layer. Paths are resolved by the caller.
    void addLayerBatchWithFiles(const char* textureFile, const char* plistFile, kelp::Node* layer, int zOrder);

    /// A sprite of frame `name` in the batch of the layer `tag` that holds it.
    kelp::Sprite* getSpriteByTagAndName(int tag, const char* name, const kelp::Vec2& position, int zOrder);
    kelp::Sprite* getSpriteByTagAndName(int tag, const char* name, const kelp::Vec2& position) {
        return getSpriteByTagAndName(tag, name, position, 0);
    }
    /// A free sprite of frame `name` (checked against the layer's factory).
    kelp::Sprite* getSpriteByNameWithoutBatch(int tag, const char* name, const kelp::Vec2& position);
    /// See SpriteFactory::getSpriteArrayByName.
    const SpriteFrameArray* getSpriteArrayByTagAndName(int tag, const char* pattern, int count);
    /// See SpriteFactory::getSpriteArrayByNameList.
    const SpriteFrameArray* getSpriteArrayByTagAndNameList(int tag, const char* key,
                                                           const std::vector<std::string>& names);

    /// Deletes the factory of layer `tag`; nothing for a key without one.
    void removeLayerBatchByTag(int tag);
    /// Deletes every factory and particle definition, then lets the engine
    /// drop the sprite frames nothing uses any more.
    void clearBatchCache();
    void clearParticleCache();

    /// Reads and keeps one particle definition, its "textureFileName" resolved.
    /// A file or texture name that does not resolve is not kept.
    void cachePaticle(const char* file);
    /// A new (autoreleased) particle system from a copy of the cached
    /// definition (cached first if needed); null when there is none.
    kelp::ParticleSystem* getParticleByFile(const char* file);

    /// The factory of a layer, or null.
    SpriteFactory* getFactory(int tag) const;
    size_t getFactoryCount() const { return m_factories.size(); }
    bool isParticleCached(const std::string& file) const { return m_particles.count(file) != 0; }
    /// The cached definition of a particle file, or null.
    const kelp::ValueMap* getCachedParticle(const std::string& file) const;

private:
    std::map<int, std::unique_ptr<SpriteFactory>> m_factories;
    std::map<std::string, kelp::ValueMap> m_particles;
};
