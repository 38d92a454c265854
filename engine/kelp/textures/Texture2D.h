#pragma once
// A texture as the scene graph sees it: size and RGBA8888 pixels kept on the
// CPU. The backend uploads lazily and keeps its object in `rendererHandle`;
// `getVersion()` grows when the pixels change so it knows to upload again.
#include "kelp/base/Ref.h"
#include "kelp/math/MathUtil.h"
#include <cstdint>
#include <string>
#include <vector>

namespace kelp {

class Image;

class Texture2D : public Ref {
public:
    Texture2D() = default;
    ~Texture2D() override;

    /// Autoreleased texture from raw RGBA8888 pixels, top row first.
    static Texture2D* createWithData(const uint8_t* rgba, int width, int height, bool premultiplied);
    static Texture2D* createWithImage(const Image* image);

    bool initWithImage(const Image* image);
    bool initWithData(const uint8_t* rgba, int width, int height, bool premultiplied);
    /// Size only: the image file at `fullPath` is decoded (premultiplied)
    /// when its pixels are first read. For runs that never draw, where
    /// decoding every picture was most of the loading work.
    bool initDeferred(const std::string& fullPath, int width, int height);
    bool isDecodeDeferred() const { return !deferredPath_.empty(); }
    /// Replaces the pixels (any size); bumps the version.
    void updateWithData(const uint8_t* rgba, int width, int height, bool premultiplied);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    /// Size in design units (one pixel per unit).
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    bool hasPremultipliedAlpha() const { return premultiplied_; }
    /// Decodes a deferred image file first (see initDeferred).
    const std::vector<uint8_t>& getPixels() const;
    uint32_t getVersion() const { return version_; }

    /// Linear filtering (default) or nearest (setAliasTexParameters).
    void setAntiAliasTexParameters() {
        antiAlias_ = true;
        ++version_;
    }
    void setAliasTexParameters() {
        antiAlias_ = false;
        ++version_;
    }
    bool isAntiAlias() const { return antiAlias_; }

    /// When on, the CPU copy is dropped after the backend uploaded it
    /// (the backend calls dropPixels()); off by default so tests can read pixels.
    void setKeepPixels(bool keep) { keepPixels_ = keep; }
    bool keepsPixels() const { return keepPixels_; }
    void dropPixels();

    /// The cache key (resolved path) when the texture came from TextureCache.
    const std::string& getPath() const { return path_; }
    void setPath(const std::string& p) { path_ = p; }

    /// Backend state; 0 until the backend uploads.
    uintptr_t rendererHandle = 0;
    /// Version of the pixels the backend last uploaded (the backend's bookkeeping).
    uint32_t uploadedVersion = 0;

private:
    void decodeDeferred() const;

    int width_ = 0, height_ = 0;
    mutable std::vector<uint8_t> pixels_;
    mutable std::string deferredPath_;
    bool premultiplied_ = true;
    bool antiAlias_ = true;
    bool keepPixels_ = true;
    uint32_t version_ = 1;
    std::string path_;
};

} // namespace kelp
