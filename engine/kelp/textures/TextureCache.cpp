/*
 * Loads image files into textures and hands the same texture back for repeated requests. The map
 * key is the path as FileUtils resolves it, or the given name when nothing resolves, so different
 * spellings of one file meet in a single entry. With decode on demand set, addImage(path) first
 * tries loadDeferred(), which needs only the size from headerSize(), and falls back to a full
 * decode when that fails. The map owns one reference per entry: the remove methods take the entry
 * out and release that reference, so a caller who wants to keep a texture must hold its own.
 */
#include "kelp/textures/TextureCache.h"

#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"
#include "kelp/textures/Image.h"
#include "kelp/textures/Texture2D.h"

#include <cstdio>
#include <cstring>

namespace kelp {

namespace {
// The casts come before the shifts because a byte of 0x80 or more, promoted to int, would be
// shifted into the sign bit.
uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

// The size a PNG (IHDR) or JPEG (first SOFn) declares; false for anything
// else or a header that breaks off, which then gets a full decode.
bool headerSize(const uint8_t* d, size_t n, int& w, int& h) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Width and height end at byte 24: 8 bytes of signature, 4 of chunk length, 4 of chunk type,
    // then two 4-byte numbers.
    if (n >= 24 && std::memcmp(d, kPng, 8) == 0 && std::memcmp(d + 12, "IHDR", 4) == 0) {
        const uint32_t pw = be32(d + 16), ph = be32(d + 20);
        // Sizes above 0x7FFFFFFF would turn negative in the int results.
        if (pw == 0 || ph == 0 || pw > 0x7FFFFFFF || ph > 0x7FFFFFFF) return false;
        w = int(pw);
        h = int(ph);
        return true;
    }
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
    size_t i = 2;
    // Four bytes cover the marker and the length after it, so be16(d + i) below stays inside the
    // buffer.
    while (i + 4 <= n) {
        if (d[i] != 0xFF) return false;
        const uint8_t m = d[i + 1];
        if (m == 0xFF) { // fill byte
            ++i;
            continue;
        }
        i += 2;
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) continue; // markers without a length
        if (m == 0xD9 || m == 0xDA) return false;
        const size_t len = be16(d + i);
        if (len < 2) return false;
        // C4, C8 and CC lie in the SOF range but are not frame headers, so they carry no size.
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            if (len < 7 || i + 7 > n) return false;
            // After the length (2 bytes) and the precision (1 byte) come height, then width, hence
            // the offsets 3 and 5.
            h = be16(d + i + 3);
            w = be16(d + i + 5);
            return w > 0 && h > 0;
        }
        // The length counts its own two bytes, so this lands on the next marker; a jump past the
        // end just ends the loop.
        i += len;
    }
    return false;
}
} // namespace

TextureCache::~TextureCache() { removeAllTextures(); }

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
        // A null here is not an error: the full decode below gets its turn and does the logging.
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

Texture2D* TextureCache::loadDeferred(const std::string& full) {
    std::optional<Data> data = FileUtils::getInstance().getDataFromFile(full);
    int w = 0, h = 0;
    if (!data || !headerSize(data->data(), data->size(), w, h)) return nullptr;
    auto* tex = new Texture2D();
    if (!tex->initDeferred(full, w, h)) {
        delete tex;
        return nullptr;
    }
    tex->setPath(full);
    textures_[full] = tex;
    return tex;
}

// An existing entry under the key wins, and the passed image is then ignored.
Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (!image) return nullptr;
    std::string k = keyFor(key);
    auto it = textures_.find(k);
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
    it = textures_.find(key);
    return it != textures_.end() ? it->second : nullptr;
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second == texture) {
            // The entry goes before the reference does, so the map holds no pointer to a texture
            // that release() may have destroyed.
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
    // Swapping first leaves the cache already empty while the textures are released.
    old.swap(textures_);
    for (auto& kv : old) kv.second->release();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the cache's own reference, so releasing it destroys the texture.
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
