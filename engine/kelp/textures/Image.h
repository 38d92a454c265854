#pragma once
// Decoded images in RGBA8888, top row first. PNG and JPEG decode through
// SDL_image; our ".pvr.ccz" container (docs/formats.md) through zlib. Pixels
// are premultiplied on load unless asked otherwise, because textures hold
// premultiplied alpha.
#include "kelp/base/Ref.h"
#include <cstdint>
#include <string>
#include <vector>

namespace kelp {

class Image : public Ref {
public:
    Image() = default;

    /// Reads through FileUtils; false (with a log line naming the file) when
    /// it is missing or cannot be decoded.
    bool initWithImageFile(const std::string& path, bool premultiply = true);
    /// Detects the format from the bytes (PNG, JPEG, CCZ!).
    bool initWithImageData(const uint8_t* data, size_t size, bool premultiply = true,
                           const std::string& nameForLog = "<memory>");
    /// Copies raw RGBA8888 pixels (top row first) as they are.
    bool initWithRawData(const uint8_t* rgba, int width, int height, bool premultiplied);

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const std::vector<uint8_t>& getData() const { return pixels_; }
    std::vector<uint8_t>& getData() { return pixels_; }
    bool hasPremultipliedAlpha() const { return premultiplied_; }
    /// Multiplies colour by alpha in place (no-op when already premultiplied).
    void premultiplyAlpha();

    /// Writes a PNG (pixels as stored). False with a log line on failure.
    bool saveToFile(const std::string& fullPath) const;

    /// The size a PNG (its IHDR) or JPEG (its first frame header) declares,
    /// read without decoding; false for other data or a header that breaks off.
    static bool declaredSize(const uint8_t* data, size_t size, int& width, int& height);

    /// On: every image decoded from bytes stays decoded for the rest of the
    /// process, and the same bytes again are copied from there instead of
    /// decoded (test processes load the same atlases in every case). Off by
    /// default; failures are never kept, so each one logs again.
    static void setKeepsDecoded(bool on);
    /// Builds a ".pvr.ccz" file (docs/formats.md) from straight-alpha RGBA pixels.
    static std::vector<uint8_t> encodePvrCcz(const uint8_t* rgba, int width, int height);

private:
    bool decode(const uint8_t* data, size_t size, bool premultiply, const std::string& nameForLog);
    bool decodePvrCcz(const uint8_t* data, size_t size, const std::string& nameForLog);
    bool decodeWithSdl(const uint8_t* data, size_t size, const std::string& nameForLog);

    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    bool premultiplied_ = false;
};

} // namespace kelp
