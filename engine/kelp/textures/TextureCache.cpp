/*
 * Maps resolved file paths, or plain keys for names that don't resolve, to textures, and owns one
 * reference to each entry. Both addImage overloads return an existing entry before they build
 * anything, so a key keeps its first texture until it is removed. Adding stores the reference that
 * comes with new, and each removal path gives it back with one release. Callers that keep a
 * texture beyond its removal need a reference of their own.
 */
#include "kelp/textures/TextureCache.h"

#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"
#include "kelp/textures/Image.h"
#include "kelp/textures/Texture2D.h"

#include <cstdio>
#include <cstring>

namespace kelp {

TextureCache::~TextureCache() { removeAllTextures(); }

// Falls back to the name as given, so images registered from memory can have keys that match no
// file.
std::string TextureCache::keyFor(const std::string& path) const {
    std::string full = FileUtils::getInstance().fullPathForFilename(path);
    return full.empty() ? path : full;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) {
        log("TextureCache: empty image name");
        return nullptr;
    }
    std::string full = FileUtils::getInstance().fullPathForFilename(path);
    if (full.empty()) {
        auto it = textures_.find(path); // registered under a plain key
        if (it != textures_.end()) return it->second;
        log("TextureCache: image '%s' not found", path.c_str());
        return nullptr;
    }
    auto it = textures_.find(full);
    if (it != textures_.end()) return it->second;
    if (decodeOnDemand_) {
        // Null here is not final: data without a readable PNG or JPEG header, such as a CCZ
        // container, goes on to the full decode below, which also logs failures.
        if (Texture2D* tex = loadDeferred(full)) return tex;
    }
    Image image;
    if (!image.initWithImageFile(full)) return nullptr; // Image logged why
    auto* tex = new Texture2D();
    if (!tex->initWithImage(&image)) {
        delete tex;
        return nullptr;
    }
    tex->setPath(full);
    textures_[full] = tex;
    return tex;
}

// Reads the file's bytes but parses only the declared size. It fails without logging because
// addImage then tries the normal path.
Texture2D* TextureCache::loadDeferred(const std::string& full) {
    std::optional<Data> data = FileUtils::getInstance().getDataFromFile(full);
    int w = 0, h = 0;
    if (!data || !Image::declaredSize(data->data(), data->size(), w, h)) return nullptr;
    auto* tex = new Texture2D();
    if (!tex->initDeferred(full, w, h)) {
        delete tex;
        return nullptr;
    }
    tex->setPath(full);
    textures_[full] = tex;
    return tex;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (!image) return nullptr;
    std::string k = keyFor(key);
    auto it = textures_.find(k);
    // An existing entry wins and the passed image is ignored.
    if (it != textures_.end()) return it->second;
    auto* tex = new Texture2D();
    if (!tex->initWithImage(image)) {
        delete tex;
        return nullptr;
    }
    tex->setPath(k);
    textures_[k] = tex;
    return tex;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = textures_.find(keyFor(key));
    if (it != textures_.end()) return it->second;
    // An entry stored while its name did not resolve stays under the raw name, even if the name
    // resolves later.
    it = textures_.find(key);
    return it != textures_.end() ? it->second : nullptr;
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second == texture) {
            // Erasing first means the map never holds a pointer to a texture that the release may
            // destroy. The iterator is invalid afterwards, hence the return.
            textures_.erase(it);
            texture->release();
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = textures_.find(keyFor(key));
    if (it == textures_.end()) it = textures_.find(key);
    if (it == textures_.end()) return;
    Texture2D* t = it->second;
    textures_.erase(it);
    t->release();
}

void TextureCache::removeAllTextures() {
    std::map<std::string, Texture2D*> old;
    // The member map is already empty when the releases run, so anything they trigger sees no
    // entry that is being destroyed.
    old.swap(textures_);
    for (auto& kv : old) kv.second->release();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the cache's own reference, so this release destroys the texture.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

std::string TextureCache::getCachedTextureInfo() const {
    std::string out;
    char line[512];
    for (auto& kv : textures_) {
        std::snprintf(line, sizeof line, "\"%s\" rc=%u %dx%d\n", kv.first.c_str(), kv.second->getReferenceCount(),
                      kv.second->getPixelsWide(), kv.second->getPixelsHigh());
        out += line;
    }
    return out;
}

} // namespace kelp
