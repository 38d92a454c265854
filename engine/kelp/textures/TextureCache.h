#pragma once
// Textures by resolved file path. The cache holds one reference to each; a
// texture nobody else holds goes with removeUnusedTextures().
#include "kelp/base/Ref.h"
#include <map>
#include <string>

namespace kelp {

class Image;
class Texture2D;

class TextureCache : public Ref {
public:
    TextureCache() = default;
    ~TextureCache() override;

    /// The texture of an image file, loaded on first use. Null with a log
    /// line when the file is missing or cannot be decoded. Not autoreleased:
    /// the cache owns it.
    Texture2D* addImage(const std::string& path);
    /// On: addImage(path) reads a PNG's or JPEG's size from its header and
    /// decodes the pixels only when something reads them (nothing does on
    /// the null renderer). Off by default: a drawing run decodes while
    /// loading, not in its first frames.
    void setDecodeOnDemand(bool on) { decodeOnDemand_ = on; }
    bool isDecodeOnDemand() const { return decodeOnDemand_; }
    /// Registers an already decoded image under `key`.
    Texture2D* addImage(Image* image, const std::string& key);
    /// Null when no texture is cached under that name (resolved like addImage).
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    /// Drops textures only the cache still holds.
    void removeUnusedTextures();
    size_t getTextureCount() const { return textures_.size(); }
    /// One line per texture: key, size, references.
    std::string getCachedTextureInfo() const;

private:
    std::string keyFor(const std::string& path) const;
    Texture2D* loadDeferred(const std::string& full);
    std::map<std::string, Texture2D*> textures_;
    bool decodeOnDemand_ = false;
};

} // namespace kelp
