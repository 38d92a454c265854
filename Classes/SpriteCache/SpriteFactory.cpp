/*
 * Loads texture atlases for one layer and serves sprites and animation sequences from them by
 * frame name. addBatchWithFiles has to run first: it fills both the engine's shared frame cache
 * and m_batchByFrame. getSpriteByName needs a hit in both, while the free-sprite and sequence
 * methods ask only the shared cache, so they also find frames that another factory loaded.
 * Finished sequences stay in m_frameArrays until the factory is destroyed.
 */
#include "SpriteCache/SpriteFactory.h"

#include "core/TextFormat.h"

#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"
#include "kelp/scene/Sprite.h"
#include "kelp/scene/SpriteBatchNode.h"
#include "kelp/textures/SpriteFrame.h"
#include "kelp/textures/SpriteFrameCache.h"

#include <algorithm>

namespace {

constexpr int kBatchCapacity = 29;
// Frame names of a pattern fit the 40-byte buffer the atlases were named for.
constexpr size_t kPatternBufferSize = 40;

} // namespace

// ---- SpriteFrameArray ---------------------------------------------------------

SpriteFrameArray::~SpriteFrameArray() {
    // One release per stored entry balances the retain in pushBack, so a frame listed twice is
    // released twice.
    for (kelp::SpriteFrame* f : frames_) f->release();
}

void SpriteFrameArray::pushBack(kelp::SpriteFrame* frame) {
    // Lets getSpriteArrayByNameList pass a failed lookup straight in without storing a null entry.
    if (!frame) return;
    frame->retain();
    frames_.push_back(frame);
}

// ---- SpriteFactory ------------------------------------------------------------

SpriteFactory::SpriteFactory(kelp::Node* layer) : m_layer(layer) {}

SpriteFactory::~SpriteFactory() {
    // Cleared by hand because members are otherwise destroyed only after this body, and the
    // sequences should give up their references before the cache drops the frames.
    m_frameArrays.clear();
    kelp::SpriteFrameCache* frames = kelp::SpriteFrameCache::getInstance();
    for (const std::string& file : m_frameFiles) frames->removeSpriteFramesFromFile(file);
}

void SpriteFactory::addBatchWithFiles(const char* textureFile, const char* plistFile, int zOrder) {
    if (!textureFile || !plistFile) {
        kelp::log("addBatchWithFiles: missing file name");
        return;
    }
    kelp::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistFile);
    // Recorded before the batch is tried, so the destructor removes these frames even when the
    // batch could not be made.
    m_frameFiles.push_back(plistFile);

    kelp::SpriteBatchNode* batch = kelp::SpriteBatchNode::create(textureFile, kBatchCapacity);
    if (!batch) {
        // Without a batch its frames stay unmapped, so sprites of them fail
        // with the usual "batch not found" line instead of drawing nowhere.
        kelp::log("addBatchWithFiles: no batch for %s", textureFile);
        return;
    }
    if (m_layer) m_layer->addChild(batch, zOrder);

    // The list is read again here for its frame names, which become the keys of m_batchByFrame.
    // Without a "frames" map the batch stays in the layer but no name leads to it.
    kelp::ValueMap dict = kelp::FileUtils::getInstance().getValueMapFromFile(plistFile);
    auto it = dict.find("frames");
    if (it == dict.end() || it->second.getType() != kelp::Value::Type::MAP) return;
    for (const auto& entry : it->second.asValueMap()) {
        // emplace keeps an existing mapping: the earlier atlas wins.
        m_batchByFrame.emplace(entry.first, batch);
    }
}

kelp::Sprite* SpriteFactory::getSpriteByName(const char* name, const kelp::Vec2& position, int zOrder) {
    const char* shown = name ? name : "";
    auto it = m_batchByFrame.find(shown);
    if (it == m_batchByFrame.end()) {
        kelp::log("getSpriteByName %s fail,batch not found", shown);
        return nullptr;
    }
    // The cache is shared, so a frame may have been removed from it while its name is still mapped
    // to a batch here.
    kelp::SpriteFrame* frame = kelp::SpriteFrameCache::getInstance()->getSpriteFrameByName(shown);
    kelp::Sprite* sprite = frame ? kelp::Sprite::createWithSpriteFrame(frame) : nullptr;
    if (!sprite) {
        kelp::log("getSpriteByName %s fail,sprite not found", shown);
        return nullptr;
    }
    sprite->setPosition(position);
    // This zOrder ranks the sprite among the batch's children; the batch's own place in the layer
    // was set when the atlas was loaded.
    it->second->addChild(sprite, zOrder);
    return sprite;
}

kelp::Sprite* SpriteFactory::getSpriteByNameWithoutBatch(const char* name, const kelp::Vec2& position) {
    kelp::SpriteFrame* frame = name ? kelp::SpriteFrameCache::getInstance()->getSpriteFrameByName(name) : nullptr;
    kelp::Sprite* sprite = frame ? kelp::Sprite::createWithSpriteFrame(frame) : nullptr;
    if (!sprite) {
        kelp::log("getSpriteByNameWithoutBatch %s fail,sprite not found", name ? name : "");
        return nullptr;
    }
    sprite->setPosition(position);
    return sprite;
}

const SpriteFrameArray* SpriteFactory::getSpriteArrayByName(const char* pattern, int count) {
    if (!pattern) return nullptr;
    auto cached = m_frameArrays.find(pattern);
    // A hit ignores count: after a first request for 5 frames, a request for 8 gets the same
    // array.
    if (cached != m_frameArrays.end()) return cached->second.get();

    auto array = std::make_unique<SpriteFrameArray>();
    kelp::SpriteFrameCache* cache = kelp::SpriteFrameCache::getInstance();
    // No run is longer than the frames the atlases hold: a damaged count of
    // 2147483647 looked up (and logged) every name up to it.
    const int held = static_cast<int>(std::min<size_t>(cache->getSpriteFrameCount(), 1u << 20));
    // The cap of 1048576 keeps the cast to int in range. With 300 frames held, a count of 1000
    // becomes 300 and 12 stays 12; zero or less skips the loop and caches an empty array.
    if (count > held) {
        kelp::log("getSpriteArrayByName %s: %d frames asked, the atlases hold %d", pattern, count, held);
        count = held;
    }
    for (int n = 1; n <= count; ++n) {
        std::string name = formatText(pattern, n);
        // A 45-character name is cut to 39, leaving one byte of the 40 for the terminator, and is
        // looked up in that form.
        if (name.size() >= kPatternBufferSize) name.resize(kPatternBufferSize - 1);
        kelp::SpriteFrame* frame = cache->getSpriteFrameByName(name);
        // The run ends at its first missing frame, with one line.
        if (!frame) {
            // Numbering starts at 1, so if frame 4 is the missing one, n - 1 reports the 3 already
            // stored.
            kelp::log("getSpriteArrayByName %s: frame %s not found; the animation has %d of %d frames", pattern,
                      name.c_str(), n - 1, count);
            break;
        }
        array->pushBack(frame);
    }
    // Taken before the move empties the unique_ptr; the array itself does not move, so the pointer
    // holds for the factory's lifetime.
    const SpriteFrameArray* result = array.get();
    m_frameArrays.emplace(pattern, std::move(array));
    return result;
}

const SpriteFrameArray* SpriteFactory::getSpriteArrayByNameList(const char* key,
                                                                const std::vector<std::string>& names) {
    if (!key) return nullptr;
    // Keys share one map with the patterns of getSpriteArrayByName, so a key equal to a used
    // pattern returns that sequence.
    auto cached = m_frameArrays.find(key);
    if (cached != m_frameArrays.end()) return cached->second.get();

    auto array = std::make_unique<SpriteFrameArray>();
    kelp::SpriteFrameCache* cache = kelp::SpriteFrameCache::getInstance();
    for (const std::string& name : names) {
        kelp::SpriteFrame* frame = cache->getSpriteFrameByName(name);
        // A gap does not end this sequence: for names a, b, c with b missing, the result is a, c.
        if (!frame) kelp::log("getSpriteArrayByNameList %s: frame %s not found", key, name.c_str());
        array->pushBack(frame);
    }
    const SpriteFrameArray* result = array.get();
    m_frameArrays.emplace(key, std::move(array));
    return result;
}

kelp::SpriteBatchNode* SpriteFactory::getBatchForFrame(const std::string& name) const {
    auto it = m_batchByFrame.find(name);
    return it == m_batchByFrame.end() ? nullptr : it->second;
}
