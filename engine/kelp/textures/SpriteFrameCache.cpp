/*
 * Turns atlas dictionaries into named sprite frames and holds them until they are removed. The
 * file loaders resolve the plist, parse it and pass it with a page texture to
 * addSpriteFramesWithDictionary, which reads the frames. Two tables work together: frames_ owns
 * one reference per entry, and framesByFile_ lists the names each atlas added. Removal by name,
 * texture or disuse updates both, since a stale name would let a later removal of the atlas take a
 * frame registered afterwards under that name.
 */
#include "kelp/textures/SpriteFrameCache.h"

#include "kelp/app/Director.h"
#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"
#include "kelp/math/Geometry.h"
#include "kelp/textures/SpriteFrame.h"
#include "kelp/textures/Texture2D.h"
#include "kelp/textures/TextureCache.h"

namespace kelp {

namespace {
SpriteFrameCache* g_instance = nullptr;

// Keeps the slash so a page name can be appended directly: "ui/hud.plist" gives "ui/", a bare file
// name gives an empty string.
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string replaceExtension(const std::string& path, const std::string& ext) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "v1.2/hero" becomes "v1.2/hero.png", not
    // "v1.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ext;
    return path.substr(0, dot) + ext;
}

// The result refers into the map or to the shared null value, so the map must outlive it.
const Value& get(const ValueMap& m, const char* key) {
    auto it = m.find(key);
    return it == m.end() ? Value::Null : it->second;
}
} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!g_instance) g_instance = new SpriteFrameCache();
    return g_instance;
}

void SpriteFrameCache::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

SpriteFrameCache::~SpriteFrameCache() { removeSpriteFrames(); }

// A name that resolves to no file is used as it stands, so a group added from a dictionary under
// an invented key can still be found and removed.
std::string SpriteFrameCache::keyFor(const std::string& plist) const {
    std::string full = FileUtils::getInstance().fullPathForFilename(plist);
    return full.empty() ? plist : full;
}

int SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    std::string full = FileUtils::getInstance().fullPathForFilename(plist);
    if (full.empty()) {
        log("SpriteFrameCache: atlas '%s' not found", plist.c_str());
        return 0;
    }
    if (framesByFile_.count(full)) return 0; // already loaded
    ValueMap dict = FileUtils::getInstance().getValueMapFromFile(full);
    if (dict.empty()) {
        log("SpriteFrameCache: atlas '%s' is empty or malformed", plist.c_str());
        return 0;
    }
    std::string page;
    const Value& meta = get(dict, "metadata");
    if (meta.getType() == Value::Type::MAP) page = get(meta.asValueMap(), "textureFileName").asString();
    std::string pagePath;
    if (!page.empty()) {
        pagePath = folderOf(full) + page;
    } else {
        pagePath = replaceExtension(full, ".png");
    }
    Texture2D* tex = nullptr;
    if (FileUtils::getInstance().isFileExist(pagePath))
        tex = Director::getInstance()->getTextureCache()->addImage(pagePath);
    // No group is recorded at this point, so after a missing page the atlas does not count as
    // loaded and a later call tries again.
    if (!tex) {
        log("SpriteFrameCache: page '%s' of atlas '%s' not found or unreadable", pagePath.c_str(), plist.c_str());
        return 0;
    }
    return addSpriteFramesWithDictionary(dict, tex, full);
}

int SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    // The page is loaded before the atlas is looked at, so addImage runs even when the atlas turns
    // out to be loaded already.
    Texture2D* tex = Director::getInstance()->getTextureCache()->addImage(textureFile);
    if (!tex) {
        log("SpriteFrameCache: page '%s' of atlas '%s' not found or unreadable", textureFile.c_str(), plist.c_str());
        return 0;
    }
    return addSpriteFramesWithFile(plist, tex);
}

int SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    std::string full = FileUtils::getInstance().fullPathForFilename(plist);
    if (full.empty()) {
        log("SpriteFrameCache: atlas '%s' not found", plist.c_str());
        return 0;
    }
    if (framesByFile_.count(full)) return 0;
    ValueMap dict = FileUtils::getInstance().getValueMapFromFile(full);
    if (dict.empty()) {
        log("SpriteFrameCache: atlas '%s' is empty or malformed", plist.c_str());
        return 0;
    }
    return addSpriteFramesWithDictionary(dict, texture, full);
}

// Does not check whether the key was used before: a second call adds to the same group, and names
// already present are skipped.
int SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dict, Texture2D* texture, const std::string& key) {
    if (!texture) return 0;
    const Value& framesValue = get(dict, "frames");
    if (framesValue.getType() != Value::Type::MAP) {
        log("SpriteFrameCache: atlas '%s' has no frames dictionary", key.c_str());
        // Indexing creates an empty group, so the atlas counts as loaded and the file loaders
        // return early instead of parsing and logging again.
        framesByFile_[key];
        return 0;
    }
    int format = 0;
    const Value& meta = get(dict, "metadata");
    if (meta.getType() == Value::Type::MAP) format = get(meta.asValueMap(), "format").asInt();
    std::set<std::string>& mine = framesByFile_[key];
    int added = 0;
    for (const auto& [name, v] : framesValue.asValueMap()) {
        if (v.getType() != Value::Type::MAP) continue;
        const ValueMap& f = v.asValueMap();
        Rect rect;
        Vec2 offset;
        Size source;
        bool rotated = false;
        if (format == 3) {
            Size spriteSize = sizeFromString(get(f, "spriteSize").asString());
            Rect tr = rectFromString(get(f, "textureRect").asString());
            // A spriteSize with positive width replaces the size in textureRect, which then
            // supplies only the corner: 30x40 at 10,20 with spriteSize 32x40 gives 32x40 at 10,20.
            rect = Rect(tr.origin, spriteSize.width > 0 ? spriteSize : tr.size);
            offset = vec2FromString(get(f, "spriteOffset").asString());
            source = sizeFromString(get(f, "spriteSourceSize").asString());
            // Format 0 without an "x" key falls through to the string form below, as do the other
            // formats. Frames read from these number keys stay unrotated.
            rotated = get(f, "textureRotated").asBool();
        } else if (format == 0 && f.count("x")) {
            rect = Rect(get(f, "x").asFloat(), get(f, "y").asFloat(), get(f, "width").asFloat(),
                        get(f, "height").asFloat());
            offset = Vec2(get(f, "offsetX").asFloat(), get(f, "offsetY").asFloat());
            source = Size(get(f, "originalWidth").asFloat(), get(f, "originalHeight").asFloat());
        } else {
            rect = rectFromString(get(f, "frame").asString());
            offset = vec2FromString(get(f, "offset").asString());
            source = sizeFromString(get(f, "sourceSize").asString());
            rotated = get(f, "rotated").asBool();
        }
        // One unusable side replaces both: a source of 64x0 with a 30x40 rectangle becomes 30x40.
        if (source.width <= 0 || source.height <= 0) source = rect.size;
        if (rect.size.width <= 0 || rect.size.height <= 0) {
            log("SpriteFrameCache: frame '%s' of '%s' has an empty rectangle, skipped", name.c_str(), key.c_str());
            continue;
        }
        // The skipped name is not entered in this atlas's group, so removing this atlas leaves the
        // earlier frame in place.
        if (frames_.count(name)) {
            log("SpriteFrameCache: frame '%s' of '%s' is already defined, the first atlas keeps it", name.c_str(),
                key.c_str());
            continue;
        }
        // The creation reference passes to frames_, hence no autorelease; the removal methods
        // release it.
        auto* frame = new SpriteFrame();
        frame->initWithTexture(texture, rect, rotated, offset, source);
        if (f.count("density")) {
            const float density = get(f, "density").asFloat();
            // Both bounds are accepted. NaN fails the comparisons and is logged like any value out
            // of range, leaving the default.
            if (density >= 0.25f && density <= 8.0f)
                frame->setDensity(density);
            else
                log("SpriteFrameCache: frame '%s' of '%s' has density %g; using 1", name.c_str(), key.c_str(),
                    static_cast<double>(density));
        }
        frame->setName(name);
        frames_[name] = frame;
        mine.insert(name);
        ++added;
    }
    return added;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return framesByFile_.count(keyFor(plist)) != 0;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Unlike atlas loading, this replaces a name in use. Retaining first matters when the same
    // frame is added again: at a count of 1, releasing first would destroy it.
    frame->retain();
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        it->second->release();
        it->second = frame;
    } else {
        frames_[name] = frame;
    }
    // An earlier name is kept, so a frame registered under two names reports the first.
    if (frame->getName().empty()) frame->setName(name);
}

// The pointer is borrowed; a caller that keeps it past a removal must retain it.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    it->second->release();
    frames_.erase(it);
    // The atlas still counts as loaded afterwards, so loading its file again does not bring this
    // frame back.
    for (auto& kv : framesByFile_) kv.second.erase(name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = framesByFile_.find(keyFor(plist));
    if (it == framesByFile_.end()) return;
    for (const std::string& name : it->second) {
        auto f = frames_.find(name);
        if (f != frames_.end()) {
            f->second->release();
            frames_.erase(f);
        }
    }
    // With the group gone, the same file can be loaded again.
    framesByFile_.erase(it);
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
    for (auto it = frames_.begin(); it != frames_.end();) {
        // The texture is only compared, not dereferenced, so it does not matter if releasing the
        // frames drops its last reference. Null matches frames without a texture.
        if (it->second->getTexture() == texture) {
            // The groups come first because the key is read from the entry about to be erased.
            for (auto& kv : framesByFile_) kv.second.erase(it->first);
            it->second->release();
            it = frames_.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    for (auto& kv : frames_) kv.second->release();
    frames_.clear();
    framesByFile_.clear();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of 1 is the cache's own reference; a frame still waiting in an autorelease pool
        // counts as used.
        if (it->second->getReferenceCount() == 1) {
            for (auto& kv : framesByFile_) kv.second.erase(it->first);
            it->second->release();
            it = frames_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace kelp
