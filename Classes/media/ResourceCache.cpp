/*
 * Copies a resource name unchanged into the caller's buffer and builds textures and sprites from
 * it. The two path methods share one bounded copy and differ only in the name they log. A sprite
 * request goes through the texture request, which asks the engine's texture cache first and makes
 * a path only on a miss.
 */
#include "media/ResourceCache.h"

#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/Texture2D.h"
#include "kelp/textures/TextureCache.h"

#include <cstring>

namespace {

int copyName(const char* caller, const char* name, char* buffer, int size) {
    if (!buffer || size <= 0) {
        kelp::log("%s: no buffer", caller);
        return 0;
    }
    // Cleared before the name is checked, so a refused name leaves an empty text and the copy
    // below needs no terminator of its own.
    std::memset(buffer, 0, static_cast<size_t>(size));
    if (!name) {
        kelp::log("%s: no file name", caller);
        return 0;
    }
    size_t len = std::strlen(name);
    // The terminator needs one byte: a 200-byte buffer takes names of up to 199 bytes, and one of
    // 200 is refused.
    if (len >= static_cast<size_t>(size)) {
        kelp::log("%s: \"%s\" (%zu bytes) does not fit a %d-byte buffer", caller, name, len, size);
        return 0;
    }
    std::memcpy(buffer, name, len);
    return 1;
}

} // namespace

ResourceCache* ResourceCache::sharedReourceCache() {
    static ResourceCache instance;
    return &instance;
}

int ResourceCache::getResFilePath(const char* name, char* buffer, int size) {
    return copyName("getResFilePath", name, buffer, size);
}

int ResourceCache::IsResExistByFilename(const char* name, char* buffer, int size) {
    return copyName("IsResExistByFilename", name, buffer, size);
}

kelp::Texture2D* ResourceCache::getImageByFilename(const char* name) {
    if (!name || !*name) {
        kelp::log("getImageByFilename filename is null");
        return nullptr;
    }
    kelp::TextureCache* textures = kelp::Director::getInstance()->getTextureCache();
    if (!textures) {
        kelp::log("getImageByFilename: no texture cache");
        return nullptr;
    }
    // The raw name works as the key because the path is the same text.
    if (kelp::Texture2D* cached = textures->getTextureForKey(name)) {
        return cached;
    }
    char path[kPathBufferSize];
    if (!IsResExistByFilename(name, path, kPathBufferSize)) {
        return nullptr;
    }
    return textures->addImage(path);
}

kelp::Sprite* ResourceCache::getSpriteByFilename(const char* name) {
    if (!name || !*name) {
        kelp::log("getSpriteByFilename filename is null");
        return nullptr;
    }
    kelp::Texture2D* texture = getImageByFilename(name);
    return texture ? kelp::Sprite::createWithTexture(texture) : nullptr;
}
