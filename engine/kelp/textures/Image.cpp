/*
 * Decodes PNG, JPEG and .pvr.ccz bytes into tightly packed RGBA rows, and writes pixels back out
 * as PNG or .pvr.ccz. Loading goes from file to bytes, then to a lookup among results kept from
 * earlier loads, then to a decoder picked by the first four bytes, and last to the optional
 * premultiplying. Both decoders check the declared size before they allocate for it. Undecodable
 * bytes are logged and leave the image empty. The kept results are shared by all images and
 * guarded by one mutex, which is not held while decoding.
 */
#include "kelp/textures/Image.h"

#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <tuple>

namespace kelp {

namespace {

// The pixels decoded from some bytes, for setKeepsDecoded(true): keyed by the
// bytes' size and hash and whether they were premultiplied.
struct KeptImages {
    using Key = std::tuple<size_t, size_t, bool>;
    // A full copy of a decoded image, so a hit needs neither decoding nor premultiplying.
    struct Entry {
        int width = 0, height = 0;
        bool premultiplied = false;
        std::vector<uint8_t> pixels;
    };
    // Guards both `on` and `entries`; hold it for any access to them.
    std::mutex mutex;
    bool on = false;
    // Grows with each new key until keeping is switched off, which clears it.
    std::map<Key, Entry> entries;
};

// A function-local static is built on first use, and the language makes that safe when several
// threads arrive at once.
KeptImages& keptImages() {
    static KeptImages k;
    return k;
}
constexpr size_t kCczHeader = 16;
constexpr size_t kPvrHeader = 52;
// Every format's declared size is checked against these before anything is
// allocated: a damaged or hostile header can claim gigapixels in a few
// hundred bytes. 8x the largest atlas the game ships (2048 x 1024), and
// 64 MB decoded.
constexpr uint64_t kMaxSide = 8192;
constexpr uint64_t kMaxPixels = 4096ull * 4096ull;
constexpr uint64_t kMaxInflateRatio = 1032;

// Assembles the value byte by byte, so neither alignment nor the machine's byte order matters. The
// casts come before the shifts because shifting an int by 24 could reach its sign bit. Bytes 00 00
// 01 2C give 300.
uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void putBe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
void putLe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
// Both limits apply: 8192 x 2048 is exactly kMaxPixels and passes, 8192 x 4096 has allowed sides
// but too many pixels. The 64-bit arguments keep the product from wrapping, as the sides are
// tested first.
bool sizeAllowed(uint64_t w, uint64_t h) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

// The size a PNG declares in its IHDR chunk; false when there is none.
bool pngDeclaredSize(const uint8_t* d, size_t n, uint32_t& w, uint32_t& h) {
    // The chunk name follows the 8-byte signature and a 4-byte length; 24 bytes reach to the end
    // of the height. The signature itself is left to the caller.
    if (n < 24 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
    w = be32(d + 16);
    h = be32(d + 20);
    return true;
}

// The size of a JPEG's first frame header (SOFn); false when the markers
// end, break off or reach the scan without one.
bool jpegDeclaredSize(const uint8_t* d, size_t n, uint32_t& w, uint32_t& h) {
    // Hops from marker to marker. A segment whose marker is at 2 has its length at 4; a length of
    // 16 puts the next marker at 4 + 16 = 20.
    size_t i = 2; // past SOI
    while (i + 1 < n) {
        if (d[i] != 0xFF) return false;
        uint8_t m = d[i + 1];
        // Moves on one byte, so that the second 0xFF is tried as the start of the marker.
        if (m == 0xFF) { // fill byte
            ++i;
            continue;
        }
        i += 2;
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) continue; // no length
        // Stops at the end of the image or the start of the scan, and makes sure the two length
        // bytes are there to read.
        if (m == 0xD9 || m == 0xDA || i + 2 > n) return false;
        const size_t len = be16(d + i);
        // The length counts its own two bytes, so a smaller value is damage.
        if (len < 2) return false;
        // C4, C8 and CC lie in the same range but are not frame headers.
        const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (frame) {
            // Seven bytes hold the length (2), the sample precision (1), the height (2) and the
            // width (2), with height before width.
            if (len < 7 || i + 7 > n) return false;
            h = be16(d + i + 3);
            w = be16(d + i + 5);
            return true;
        }
        i += len;
    }
    return false;
}

} // namespace

// Reads the size from the header without decoding anything. Other formats, .pvr.ccz among them,
// give false, and then width and height are left untouched. The decoding limits are not applied
// here, just the range of int.
bool Image::declaredSize(const uint8_t* d, size_t n, int& width, int& height) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint32_t w = 0, h = 0;
    bool declared = false;
    if (n >= 8 && std::memcmp(d, kPng, 8) == 0)
        declared = pngDeclaredSize(d, n, w, h);
    else if (n >= 4 && d[0] == 0xFF && d[1] == 0xD8)
        declared = jpegDeclaredSize(d, n, w, h);
    if (!declared || w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// A file that cannot be read returns before the image is touched, so earlier pixels remain; bytes
// that are read replace them even if decoding fails.
bool Image::initWithImageFile(const std::string& path, bool premultiply) {
    std::optional<Data> data = FileUtils::getInstance().getDataFromFile(path);
    if (!data) {
        log("Image: cannot read '%s'", path.c_str());
        return false;
    }
    return initWithImageData(data->data(), data->size(), premultiply, path);
}

// Switching off frees the kept copies at once. Images already loaded own their pixels and are not
// affected.
void Image::setKeepsDecoded(bool on) {
    KeptImages& k = keptImages();
    std::lock_guard<std::mutex> lock(k.mutex);
    k.on = on;
    if (!on) k.entries.clear();
}

bool Image::initWithImageData(const uint8_t* data, size_t size, bool premultiply, const std::string& nameForLog) {
    pixels_.clear();
    width_ = height_ = 0;
    premultiplied_ = false;
    if (!data || size == 0) {
        log("Image: '%s' is empty", nameForLog.c_str());
        return false;
    }
    KeptImages& kept = keptImages();
    // Stays empty while keeping is off, which later tells that there is nothing to store.
    std::optional<KeptImages::Key> key;
    {
        std::lock_guard<std::mutex> lock(kept.mutex);
        if (kept.on) {
            const std::string_view bytes(reinterpret_cast<const char*>(data), size);
            // `premultiply` is part of the key because the same bytes give different pixels with
            // and without it.
            key = KeptImages::Key(size, std::hash<std::string_view>()(bytes), premultiply);
            auto it = kept.entries.find(*key);
            if (it != kept.entries.end()) {
                width_ = it->second.width;
                height_ = it->second.height;
                premultiplied_ = it->second.premultiplied;
                pixels_ = it->second.pixels;
                return true;
            }
        }
    }
    // Runs outside the lock so that other threads can load meanwhile. Two threads may decode the
    // same bytes; the later one then overwrites the entry with an equal result.
    const bool ok = decode(data, size, premultiply, nameForLog);
    if (ok && key) {
        std::lock_guard<std::mutex> lock(kept.mutex);
        // Checked again because keeping may have been switched off during the decoding, and an
        // entry added now would outlive that clearing.
        if (kept.on) kept.entries[*key] = KeptImages::Entry{width_, height_, premultiplied_, pixels_};
    }
    return ok;
}

bool Image::decode(const uint8_t* data, size_t size, bool premultiply, const std::string& nameForLog) {
    bool ok = (size >= 4 && std::memcmp(data, "CCZ!", 4) == 0) ? decodePvrCcz(data, size, nameForLog)
                                                               : decodeWithSdl(data, size, nameForLog);
    if (!ok) {
        pixels_.clear();
        width_ = height_ = 0;
        return false;
    }
    // Both decoders deliver plain colours and clear premultiplied_, so the call takes effect here.
    if (premultiply) premultiplyAlpha();
    return true;
}

// Copies width * height * 4 bytes, which the caller must supply. `premultiplied` states what the
// pixels already are and converts nothing. Bad arguments leave the image as it was.
bool Image::initWithRawData(const uint8_t* rgba, int width, int height, bool premultiplied) {
    if (!rgba || width <= 0 || height <= 0) return false;
    width_ = width;
    height_ = height;
    pixels_.assign(rgba, rgba + size_t(width) * size_t(height) * 4);
    premultiplied_ = premultiplied;
    return true;
}

// The flag makes a second call do nothing; multiplying twice would darken the edges. Adding 127
// rounds to the nearest value: 150 at alpha 100 gives 15127 / 255 = 59, where plain division would
// give 58.
void Image::premultiplyAlpha() {
    if (premultiplied_) return;
    for (size_t i = 0; i + 3 < pixels_.size(); i += 4) {
        unsigned a = pixels_[i + 3];
        if (a == 255) continue;
        pixels_[i] = uint8_t((pixels_[i] * a + 127) / 255);
        pixels_[i + 1] = uint8_t((pixels_[i + 1] * a + 127) / 255);
        pixels_[i + 2] = uint8_t((pixels_[i + 2] * a + 127) / 255);
    }
    premultiplied_ = true;
}

bool Image::decodeWithSdl(const uint8_t* data, size_t size, const std::string& nameForLog) {
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    if (!rw) {
        log("Image: cannot open '%s': %s", nameForLog.c_str(), SDL_GetError());
        return false;
    }
    // Only the two formats the content uses: handing unknown bytes to
    // IMG_Load_RW would run every decoder SDL_image has (its SVG reader
    // leaks on broken input, for one).
    const char* type = IMG_isPNG(rw) ? "PNG" : IMG_isJPG(rw) ? "JPG" : nullptr;
    // Until the loader takes over rw, each early return has to close it.
    if (!type) {
        SDL_RWclose(rw);
        log("Image: '%s' is not a PNG, JPEG or .pvr.ccz image", nameForLog.c_str());
        return false;
    }
    uint32_t w = 0, h = 0;
    const bool declared = type[0] == 'P' ? pngDeclaredSize(data, size, w, h) : jpegDeclaredSize(data, size, w, h);
    if (!declared || !sizeAllowed(w, h)) {
        SDL_RWclose(rw);
        if (!declared)
            log("Image: '%s' is a damaged %s: no image size before its data", nameForLog.c_str(), type);
        else
            log("Image: '%s' declares %ux%u pixels, above the %llux%llu (%llu pixels) limit; not decoded",
                nameForLog.c_str(), w, h, static_cast<unsigned long long>(kMaxSide),
                static_cast<unsigned long long>(kMaxSide), static_cast<unsigned long long>(kMaxPixels));
        return false;
    }
    // The 1 passes rw to SDL_image, which closes it whether or not the decoding succeeds.
    SDL_Surface* loaded = IMG_LoadTyped_RW(rw, 1, type);
    if (!loaded) {
        log("Image: cannot decode '%s': %s", nameForLog.c_str(), IMG_GetError());
        return false;
    }
    // RGBA32 means the bytes R, G, B, A in memory on any machine, so palette, grey and alpha-less
    // images all end up in the same layout. The result is a separate surface, so the loaded one
    // can be freed before the check.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        log("Image: cannot convert '%s': %s", nameForLog.c_str(), SDL_GetError());
        return false;
    }
    width_ = rgba->w;
    height_ = rgba->h;
    pixels_.resize(size_t(width_) * size_t(height_) * 4);
    // Rows are copied one at a time because a surface's pitch may be larger than width * 4, while
    // pixels_ has no padding.
    SDL_LockSurface(rgba);
    for (int y = 0; y < height_; ++y)
        std::memcpy(&pixels_[size_t(y) * width_ * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch, size_t(width_) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    premultiplied_ = false;
    return true;
}

bool Image::decodePvrCcz(const uint8_t* data, size_t size, const std::string& nameForLog) {
    if (size < kCczHeader) {
        log("Image: '%s' is a truncated .pvr.ccz", nameForLog.c_str());
        return false;
    }
    // The fields of the outer header are big-endian, those of the PVR header inside are
    // little-endian.
    uint16_t compression = be16(data + 4);
    uint32_t length = be32(data + 12);
    if (compression != 0) {
        log("Image: '%s' uses unsupported compression %u", nameForLog.c_str(), compression);
        return false;
    }
    // At least a whole PVR header, at most 64 MB of pixels plus 1 MB for header and metadata.
    if (length < kPvrHeader || length > kMaxPixels * 4 + 1024 * 1024) {
        log("Image: '%s' declares an implausible size %u", nameForLog.c_str(), length);
        return false;
    }
    // Deflate expands at most 1032:1, so a header claiming more than the
    // stream can hold is damaged; refuse it before allocating that much.
    if (uint64_t(length) > uint64_t(size - kCczHeader) * kMaxInflateRatio + 64) {
        // For example, 100 compressed bytes may claim up to 100 * 1032 + 64 = 103264 bytes.
        log("Image: '%s' declares %u bytes, more than its %zu compressed bytes can hold", nameForLog.c_str(), length,
            size - kCczHeader);
        return false;
    }
    std::vector<uint8_t> pvr(length);
    uLongf outLen = length;
    int zr = uncompress(pvr.data(), &outLen, data + kCczHeader, uLong(size - kCczHeader));
    // A stream that unpacks to less than declared can still return Z_OK, so the length is compared
    // as well.
    if (zr != Z_OK || outLen != length) {
        log("Image: '%s' has a damaged zlib stream (%d)", nameForLog.c_str(), zr);
        return false;
    }
    const uint8_t* h = pvr.data();
    // Read as little-endian, so a file written in the opposite byte order is refused here too.
    if (le32(h) != 0x03525650u) {
        log("Image: '%s' is not a PVR version 3 texture", nameForLog.c_str());
        return false;
    }
    const uint8_t expectFormat[8] = {'r', 'g', 'b', 'a', 8, 8, 8, 8};
    // Four channel names followed by the bits of each channel.
    if (std::memcmp(h + 8, expectFormat, 8) != 0) {
        log("Image: '%s' has an unsupported pixel format (RGBA8888 only)", nameForLog.c_str());
        return false;
    }
    uint32_t height = le32(h + 24), width = le32(h + 28);
    uint32_t meta = le32(h + 48);
    uint64_t pixels = uint64_t(width) * height;
    // The sum is done in 64 bits and cannot wrap. A 64 x 64 image without metadata needs 52 +
    // 16384 = 16436 bytes; data beyond that is allowed and ignored.
    if (!sizeAllowed(width, height) || uint64_t(kPvrHeader) + meta + pixels * 4 > uint64_t(length)) {
        log("Image: '%s' is truncated or has a bad size %ux%u", nameForLog.c_str(), width, height);
        return false;
    }
    width_ = int(width);
    height_ = int(height);
    // The metadata block is skipped unread.
    const uint8_t* src = h + kPvrHeader + meta;
    pixels_.assign(src, src + pixels * 4);
    premultiplied_ = false;
    return true;
}

// Writes the layout decodePvrCcz reads. Fields not set stay zero, among them the metadata size at
// 48, so the pixels follow the header directly. Nothing in the output records premultiplying, and
// loading treats the pixels as plain, so premultiplied input would be multiplied again by a
// premultiplying load. `rgba` must hold width * height * 4 bytes.
std::vector<uint8_t> Image::encodePvrCcz(const uint8_t* rgba, int width, int height) {
    const size_t pixelBytes = size_t(width) * size_t(height) * 4;
    std::vector<uint8_t> pvr(kPvrHeader + pixelBytes, 0);
    uint8_t* h = pvr.data();
    putLe32(h, 0x03525650u);
    const uint8_t format[8] = {'r', 'g', 'b', 'a', 8, 8, 8, 8};
    std::memcpy(h + 8, format, 8);
    putLe32(h + 24, uint32_t(height));
    putLe32(h + 28, uint32_t(width));
    putLe32(h + 32, 1); // depth
    putLe32(h + 36, 1); // surfaces
    putLe32(h + 40, 1); // faces
    putLe32(h + 44, 1); // mipmaps
    if (pixelBytes) std::memcpy(h + kPvrHeader, rgba, pixelBytes);

    // The worst-case size at first; compress() then replaces it with the real one, to which the
    // buffer is cut below.
    uLongf bound = compressBound(uLong(pvr.size()));
    std::vector<uint8_t> out(kCczHeader + bound);
    std::memcpy(out.data(), "CCZ!", 4);
    out[4] = 0;
    out[5] = 0; // zlib
    out[6] = 0;
    out[7] = 2; // version
    putBe32(out.data() + 8, 0);
    // The unpacked size, which the decoder compares with what the stream yields.
    putBe32(out.data() + 12, uint32_t(pvr.size()));
    compress(out.data() + kCczHeader, &bound, pvr.data(), uLong(pvr.size()));
    out.resize(kCczHeader + bound);
    return out;
}

// Writes a PNG from the pixels as they are; premultiplied colours are not turned back.
bool Image::saveToFile(const std::string& fullPath) const {
    if (pixels_.empty()) {
        log("Image: nothing to save to '%s'", fullPath.c_str());
        return false;
    }
    // The surface borrows pixels_ without copying, and freeing it leaves them alone. The cast is
    // needed because SDL takes a non-const pointer.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels_.data()), width_, height_, 32,
                                                        width_ * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        log("Image: cannot save '%s': %s", fullPath.c_str(), SDL_GetError());
        return false;
    }
    int r = IMG_SavePNG(s, fullPath.c_str());
    SDL_FreeSurface(s);
    if (r != 0) {
        log("Image: cannot save '%s': %s", fullPath.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

} // namespace kelp
