/*
 * Routes sprite, frame-sequence and particle requests to caches shared by the whole process.
 * Loading an atlas creates a factory under the layer's id, and later lookups pass that id to reach
 * it, so the load has to come first. Particle definitions sit in a separate map that needs no
 * layer. Clearing the batches empties both maps, while clearing the particles leaves the factories
 * alone.
 */
#include "SpriteCache/SpriteCache.h"

#include "media/ResourceCache.h"

#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"
#include "kelp/effects/ParticleSystem.h"
#include "kelp/scene/Node.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/SpriteFrameCache.h"

#include <filesystem>

namespace {

SpriteCache* s_instance = nullptr;

constexpr const char* kAssertTag = "kelp assert";
// The source path and line numbers are part of the log's contract: tools that
// read device logs match these exact lines.
constexpr const char* kAssertSource = "jni/../../Classes/SpriteCache/SpriteCache";

// The line number is a literal from the caller, not __LINE__, so edits to this file do not shift
// the logged text: getSpriteByTagAndName keeps printing line:81 wherever its code moves.
void assertLine(const char* function, int line) {
    kelp::log("%s: %s function:%s line:%d", kAssertTag, kAssertSource, function, line);
}

} // namespace

SpriteCache* SpriteCache::sharedSpriteCache() {
    if (!s_instance) s_instance = new SpriteCache();
    return s_instance;
}

// Resetting the pointer makes a second call harmless and lets the next access build a new
// instance. Pointers obtained from the old one are dead.
void SpriteCache::destory() {
    delete s_instance;
    s_instance = nullptr;
}

SpriteCache::~SpriteCache() { clearBatchCache(); }

void SpriteCache::addLayerBatchWithFiles(const char* textureFile, const char* plistFile, kelp::Node* layer,
                                         int zOrder) {
    const int tag = layer ? static_cast<int>(layer->getID()) : 0;
    if (tag == 0) {
        assertLine("addLayerBatchWithFiles", 31);
        if (!layer) return; // nothing to add batches to
    }
    auto it = m_factories.find(tag);
    // A second atlas for the same layer reuses the factory, so one frame-name map covers all the
    // atlases of that layer.
    if (it == m_factories.end()) it = m_factories.emplace(tag, std::make_unique<SpriteFactory>(layer)).first;
    it->second->addBatchWithFiles(textureFile, plistFile, zOrder);
}

SpriteFactory* SpriteCache::getFactory(int tag) const {
    auto it = m_factories.find(tag);
    return it == m_factories.end() ? nullptr : it->second.get();
}

kelp::Sprite* SpriteCache::getSpriteByTagAndName(int tag, const char* name, const kelp::Vec2& position, int zOrder) {
    SpriteFactory* factory = getFactory(tag);
    // A missing factory and a missing sprite both end in null here. The factory logs its own line
    // first, so an assertion line alone points to an unknown tag.
    kelp::Sprite* sprite = factory ? factory->getSpriteByName(name, position, zOrder) : nullptr;
    if (!sprite) assertLine("getSpriteByTagAndName", 81);
    return sprite;
}

kelp::Sprite* SpriteCache::getSpriteByNameWithoutBatch(int tag, const char* name, const kelp::Vec2& position) {
    SpriteFactory* factory = getFactory(tag);
    kelp::Sprite* sprite = factory ? factory->getSpriteByNameWithoutBatch(name, position) : nullptr;
    if (!sprite) assertLine("getSpriteByNameWithoutBatch", 97);
    return sprite;
}

const SpriteFrameArray* SpriteCache::getSpriteArrayByTagAndName(int tag, const char* pattern, int count) {
    SpriteFactory* factory = getFactory(tag);
    const SpriteFrameArray* frames = factory ? factory->getSpriteArrayByName(pattern, count) : nullptr;
    // Missing frames do not trigger this, since the factory then returns a shorter or empty array;
    // only an unknown tag or a null pattern does.
    if (!frames) assertLine("getSpriteArrayByTagAndName", 109);
    return frames;
}

const SpriteFrameArray* SpriteCache::getSpriteArrayByTagAndNameList(int tag, const char* key,
                                                                    const std::vector<std::string>& names) {
    SpriteFactory* factory = getFactory(tag);
    const SpriteFrameArray* frames = factory ? factory->getSpriteArrayByNameList(key, names) : nullptr;
    if (!frames) assertLine("getSpriteArrayByTagAndNameList", 121);
    return frames;
}

// Pointers to frame arrays handed out by this factory dangle afterwards, so animations must not
// still read them.
void SpriteCache::removeLayerBatchByTag(int tag) { m_factories.erase(tag); }

void SpriteCache::clearBatchCache() {
    // The factories go first: their destructors release the retained frames, which the frame cache
    // can then count as unused in the last step.
    m_factories.clear();
    m_particles.clear();
    kelp::SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
}

void SpriteCache::clearParticleCache() { m_particles.clear(); }

void SpriteCache::cachePaticle(const char* file) {
    // The null test must precede count(), which builds a std::string from the pointer. A failed
    // file is not stored, so each later call tries it again.
    if (!file || m_particles.count(file)) return;
    ResourceCache* resources = ResourceCache::sharedReourceCache();
    char path[ResourceCache::kPathBufferSize];
    resources->getResFilePath(file, path, ResourceCache::kPathBufferSize);
    if (!path[0]) return;

    kelp::ValueMap dict = kelp::FileUtils::getInstance().getValueMapFromFile(path);
    auto texture = dict.find("textureFileName");
    const std::string textureName = texture == dict.end() ? std::string() : texture->second.asString();
    char texturePath[ResourceCache::kPathBufferSize];
    resources->getResFilePath(textureName.c_str(), texturePath, ResourceCache::kPathBufferSize);
    if (!texturePath[0]) {
        kelp::log("cachePaticle %s: texture not found", file);
        return;
    }
    // The resolved path replaces the name inside the definition, so later particle systems need no
    // second lookup.
    dict["textureFileName"] = kelp::Value(std::string(texturePath));
    m_particles.emplace(file, std::move(dict));
}

const kelp::ValueMap* SpriteCache::getCachedParticle(const std::string& file) const {
    auto it = m_particles.find(file);
    // Map nodes do not move on insertion, so this pointer stays valid until the particle cache is
    // cleared.
    return it == m_particles.end() ? nullptr : &it->second;
}

kelp::ParticleSystem* SpriteCache::getParticleByFile(const char* file) {
    if (!file) return nullptr;
    cachePaticle(file);
    // cachePaticle reports no result, so this lookup is what tells success from failure.
    auto it = m_particles.find(file);
    if (it == m_particles.end()) return nullptr;
    // Particle files name their texture beside themselves.
    const std::string dir = std::filesystem::path(file).parent_path().string();
    // The copy keeps the cached definition unchanged, whatever the creation does with its
    // argument.
    kelp::ValueMap copy = it->second;
    return kelp::ParticleSystem::createWithDictionary(copy, dir);
}
