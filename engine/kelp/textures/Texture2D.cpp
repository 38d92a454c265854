/*
 * Fills textures with pixels, at once or on demand. Creation from data or an image ends in
 * updateWithData, which copies the pixels and raises the version. initDeferred records only a path
 * and size, and the first getPixels call decodes the file into mutable members, so even a const
 * read can change the object.
 */
#include "kelp/textures/Texture2D.h"

#include "kelp/base/Log.h"
#include "kelp/textures/Image.h"

namespace kelp {

namespace detail {
// Defined in Director.cpp: forwards to the active renderer (if any).
void notifyTextureReleased(Texture2D* texture);
} // namespace detail

Texture2D::~Texture2D() {
    if (rendererHandle) detail::notifyTextureReleased(this);
}

Texture2D* Texture2D::createWithData(const uint8_t* rgba, int width, int height, bool premultiplied) {
    auto* t = new Texture2D();
    if (t->initWithData(rgba, width, height, premultiplied)) {
        t->autorelease();
        return t;
    }
    // Autorelease waits for success, so a failed texture is in no pool and can be deleted
    // directly.
    delete t;
    return nullptr;
}

Texture2D* Texture2D::createWithImage(const Image* image) {
    auto* t = new Texture2D();
    if (t->initWithImage(image)) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

bool Texture2D::initWithImage(const Image* image) {
    if (!image || image->getData().empty()) {
        log("Texture2D: empty image");
        return false;
    }
    return initWithData(image->getData().data(), image->getWidth(), image->getHeight(), image->hasPremultipliedAlpha());
}

bool Texture2D::initWithData(const uint8_t* rgba, int width, int height, bool premultiplied) {
    if (width <= 0 || height <= 0) {
        log("Texture2D: bad size %dx%d", width, height);
        return false;
    }
    updateWithData(rgba, width, height, premultiplied);
    return true;
}

bool Texture2D::initDeferred(const std::string& fullPath, int width, int height) {
    if (width <= 0 || height <= 0 || fullPath.empty()) {
        log("Texture2D: bad size %dx%d", width, height);
        return false;
    }
    width_ = width;
    height_ = height;
    // Set ahead of the decode, which premultiplies by default.
    premultiplied_ = true;
    pixels_.clear();
    deferredPath_ = fullPath;
    ++version_;
    return true;
}

const std::vector<uint8_t>& Texture2D::getPixels() const {
    if (!deferredPath_.empty()) decodeDeferred();
    return pixels_;
}

void Texture2D::decodeDeferred() const {
    const std::string path = std::move(deferredPath_);
    // Cleared before decoding, so a bad file is tried and logged once; later reads return empty
    // pixels.
    deferredPath_.clear();
    Image image;
    if (!image.initWithImageFile(path)) return; // Image logged why; no pixels, as for a dropped copy
    // The declared size is already public: a reader told 64x64 expects 16384 bytes.
    if (image.getWidth() != width_ || image.getHeight() != height_) {
        log("Texture2D: '%s' declares %dx%d but decodes as %dx%d; no pixels", path.c_str(), width_, height_,
            image.getWidth(), image.getHeight());
        return;
    }
    pixels_ = std::move(image.getData());
}

void Texture2D::updateWithData(const uint8_t* rgba, int width, int height, bool premultiplied) {
    // Cancels a pending decode, which would otherwise overwrite these pixels on the next read.
    deferredPath_.clear();
    width_ = width;
    height_ = height;
    premultiplied_ = premultiplied;
    // Widened before multiplying, as 32768 x 32768 x 4 would overflow int.
    size_t bytes = size_t(width) * size_t(height) * 4;
    if (rgba)
        pixels_.assign(rgba, rgba + bytes);
    else
        pixels_.assign(bytes, 0);
    ++version_;
}

void Texture2D::dropPixels() {
    if (keepPixels_) return;
    pixels_.clear();
    // Clearing alone would keep the capacity allocated.
    pixels_.shrink_to_fit();
}

} // namespace kelp
