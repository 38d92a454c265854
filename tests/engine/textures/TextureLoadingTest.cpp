// Images, the texture cache and atlases, with fixtures written into a
// temporary folder: PNG pages, a .pvr.ccz, plists with rotated and trimmed
// frames, a missing page and a malformed plist.
#include "kelp/app/Director.h"
#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"
#include "engine/scene/EngineTestSupport.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/Image.h"
#include "kelp/textures/SpriteFrame.h"
#include "kelp/textures/SpriteFrameCache.h"
#include "kelp/textures/Texture2D.h"
#include "kelp/textures/TextureCache.h"

#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kelp {
namespace {

namespace fs = std::filesystem;
using testing::EngineTest;

// Four bytes in r, g, b, a order with no padding, so a vector of these can be handed to Image as
// raw RGBA bytes through a reinterpret_cast. Another field or a wider type would break those
// casts.
struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Gives each test an empty temporary folder and a record of the log lines written while it runs.
// Tests build their fixtures in the folder, load them, and check both the result and what was
// logged.
class TextureLoading : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id keeps test processes running side by side out of each other's files.
        // Tests within one process share the name, which is why TearDown deletes the folder.
        dir = fs::temp_directory_path() / ("kelp_textures_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        setLogToStderr(false);
        // The sink captures this fixture, so TearDown has to detach it before the fixture goes
        // away.
        setLogSink([this](const std::string& line) { logged.push_back(line); });
    }
    void TearDown() override {
        setLogSink(nullptr);
        setLogToStderr(true);
        EngineTest::TearDown();
        // Comes after the engine's own teardown, so the files are still there while the engine
        // shuts down.
        fs::remove_all(dir);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // The stream is a temporary that is flushed and closed at the end of the statement, so the
    // file is complete when a test reads it.
    void writeText(const std::string& name, const std::string& text) { std::ofstream(path(name)) << text; }
    // Takes straight colours, not multiplied by alpha (the false argument), row by row from the
    // top; px has to hold w * h entries.
    void writePng(const std::string& name, int w, int h, const std::vector<Rgba>& px) {
        Image img;
        ASSERT_TRUE(img.initWithRawData(reinterpret_cast<const uint8_t*>(px.data()), w, h, false));
        ASSERT_TRUE(img.saveToFile(path(name)));
    }
    // Counts lines, not occurrences: a line naming the text twice adds one. Tests clear logged
    // first when they want the count for a single step.
    int logsMentioning(const std::string& text) const {
        int n = 0;
        for (const auto& l : logged) n += l.find(text) != std::string::npos;
        return n;
    }

    fs::path dir;
    std::vector<std::string> logged;
};

// Alpha is 255 or 0 with black, so premultiplying leaves these colours unchanged and they can be
// compared directly with loaded pixels.
const Rgba RED{255, 0, 0, 255}, BLUE{0, 0, 255, 255}, GREEN{0, 255, 0, 255}, CLEAR{0, 0, 0, 0};

TEST_F(TextureLoading, PngDecodesToPremultipliedRgba) {
    writePng("half.png", 2, 1, {{200, 100, 50, 128}, {10, 20, 30, 255}});
    Image img;
    ASSERT_TRUE(img.initWithImageFile(path("half.png")));
    EXPECT_EQ(img.getWidth(), 2);
    EXPECT_EQ(img.getHeight(), 1);
    EXPECT_TRUE(img.hasPremultipliedAlpha());
    const auto& d = img.getData();
    // Multiplying by alpha rounds to the nearest integer: (200 * 128 + 127) / 255 gives 100 and
    // (100 * 128 + 127) / 255 gives 50. The opaque second pixel keeps its 10.
    EXPECT_EQ(d[0], (200 * 128 + 127) / 255);
    EXPECT_EQ(d[1], (100 * 128 + 127) / 255);
    EXPECT_EQ(d[3], 128);
    EXPECT_EQ(d[4], 10);
    Image straight;
    // Passing false asks for the colours as stored, so the 200 comes back although alpha is 128.
    ASSERT_TRUE(straight.initWithImageFile(path("half.png"), false));
    EXPECT_EQ(straight.getData()[0], 200);
}

// Kept decodes answer by the bytes, not the name: a file rewritten under the
// same name decodes afresh, the same bytes under another name come from the
// kept copy, and a damaged file logs every time it is asked for.
TEST_F(TextureLoading, KeptDecodesFollowTheBytes) {
    // The setting is static, not per image, so the test switches it off again at its end.
    Image::setKeepsDecoded(true);
    writePng("a.png", 1, 1, {{200, 100, 50, 128}});
    Image first, straight;
    ASSERT_TRUE(first.initWithImageFile(path("a.png")));
    ASSERT_TRUE(straight.initWithImageFile(path("a.png"), false));
    EXPECT_EQ(straight.getData()[0], 200) << "premultiplied and straight copies are kept apart";
    // Same bytes under a new name: the result must match the first decode, including its
    // premultiplied flag.
    fs::copy_file(path("a.png"), path("b.png"));
    Image again;
    ASSERT_TRUE(again.initWithImageFile(path("b.png")));
    EXPECT_EQ(again.getData(), first.getData());
    EXPECT_TRUE(again.hasPremultipliedAlpha());
    // The name now stands for other bytes. A copy kept by name would still be 1 pixel wide; the
    // fresh decode is 2 wide and starts with blue, so byte 2 is 255.
    writePng("a.png", 2, 1, {BLUE, RED});
    Image rewritten;
    ASSERT_TRUE(rewritten.initWithImageFile(path("a.png")));
    EXPECT_EQ(rewritten.getWidth(), 2);
    EXPECT_EQ(rewritten.getData()[2], 255);
    // Starts like the PNG signature but has no valid content behind it, so decoding fails.
    writeText("bad.png", "\x89PNG not really");
    for (int i = 0; i < 2; ++i) {
        Image bad;
        EXPECT_FALSE(bad.initWithImageFile(path("bad.png")));
    }
    // Two attempts, two lines: a failure is not kept as an answer for the next request.
    EXPECT_EQ(logsMentioning("bad.png"), 2);
    Image::setKeepsDecoded(false);
}

TEST_F(TextureLoading, JpegDecodes) {
    // One flat colour keeps the loss from JPEG compression small, so the checks below can use
    // narrow bounds.
    std::vector<Rgba> px(16 * 16, RED);
    Image img;
    img.initWithRawData(reinterpret_cast<const uint8_t*>(px.data()), 16, 16, false);
    // The surface borrows the pixels of img instead of copying them, so img has to live until the
    // surface is freed. The pitch of 64 is 16 pixels of 4 bytes.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(img.getData().data(), 16, 16, 32, 64, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    int saved = IMG_SaveJPG(s, path("red.jpg").c_str(), 95);
    SDL_FreeSurface(s);
    if (saved != 0) GTEST_SKIP() << "SDL_image cannot write JPEG here";
    Image jpg;
    ASSERT_TRUE(jpg.initWithImageFile(path("red.jpg")));
    EXPECT_EQ(jpg.getWidth(), 16);
    // JPEG is lossy, so red and blue are checked against bounds. It stores no alpha, which
    // therefore has to come out as 255.
    EXPECT_GT(jpg.getData()[0], 240);
    EXPECT_LT(jpg.getData()[2], 16);
    EXPECT_EQ(jpg.getData()[3], 255);
}

// A header may claim any size; nothing above the limit is handed to a
// decoder, whatever the format (a 663-byte JPEG once asked for 22 GB).
TEST_F(TextureLoading, DeclaredSizeAboveTheLimitIsRefusedBeforeDecoding) {
    std::vector<Rgba> px(8 * 8, RED);
    writePng("small.png", 8, 8, px);
    std::ifstream in(path("small.png"), std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // In a PNG the width is at bytes 16 to 19 and the height at 20 to 23; this makes sure the
    // patching below stays inside the file.
    ASSERT_GT(png.size(), 24u);
    // Returns the small PNG with another declared size, written big-endian: 65292 becomes 00 00 FF
    // 0C. The header checksum is not recomputed, so the expected log text is what tells a refusal
    // over size from another decoding failure.
    auto pngSized = [&](uint32_t w, uint32_t h) {
        std::vector<uint8_t> b = png;
        for (int i = 0; i < 4; ++i) {
            b[16 + i] = uint8_t(w >> (24 - 8 * i));
            b[20 + i] = uint8_t(h >> (24 - 8 * i));
        }
        return b;
    };
    // A baseline JPEG's headers with a frame of the given size and a scan
    // that breaks off, as in the damaged file the fuzzer found.
    auto jpegSized = [](uint16_t w, uint16_t h, uint8_t sof) {
        // 20 bytes: the start marker, then a JFIF segment of a 2-byte marker and 16 bytes of
        // content including its length. The frame header therefore starts at offset 20.
        std::vector<uint8_t> b = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
        // 13 bytes: a marker whose second byte selects the kind of JPEG, then 11 bytes counting
        // the length field. Height comes before width, both big-endian.
        const std::vector<uint8_t> frame = {0xFF,       sof, 0, 11,   8, uint8_t(h >> 8), uint8_t(h), uint8_t(w >> 8),
                                            uint8_t(w), 1,   1, 0x11, 0};
        b.insert(b.end(), frame.begin(), frame.end());
        // An 8-byte scan header followed by two bytes of image data and no end marker.
        const std::vector<uint8_t> scan = {0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0, 0x12, 0x34};
        b.insert(b.end(), scan.begin(), scan.end());
        return b;
    };
    std::vector<uint8_t> noFrame = jpegSized(8, 8, 0xC0);
    // Cuts out exactly the 13-byte frame header at offset 20, leaving a JPEG that declares no size
    // at all.
    noFrame.erase(noFrame.begin() + 20, noFrame.begin() + 33);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* logs;
    };
    // The PNG cases differ in what is too large: both sides, one side of a mere 100000 pixels in
    // total, or the pixel count (8192 * 8192 = 67108864) with moderate sides. The JPEG cases cover
    // two frame kinds and a header without a size.
    const std::vector<Case> cases = {
        {"png_65292x65496", pngSized(65292, 65496), "declares 65292x65496"},
        {"png_one_side_too_long", pngSized(100000, 1), "declares 100000x1"},
        {"png_over_the_pixel_count", pngSized(8192, 8192), "declares 8192x8192"},
        {"jpeg_65496x65292", jpegSized(65496, 65292, 0xC0), "declares 65496x65292"},
        {"progressive_jpeg", jpegSized(30000, 30000, 0xC2), "declares 30000x30000"},
        {"jpeg_without_a_frame", noFrame, "no image size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logged.clear();
        Image img;
        EXPECT_FALSE(img.initWithImageData(c.bytes.data(), c.bytes.size(), true, c.name));
        EXPECT_TRUE(img.getData().empty());
        // One line naming the input and one giving the reason: the refusal is reported once, and
        // for the size rather than for some later decoding error.
        EXPECT_EQ(logsMentioning(c.name), 1);
        EXPECT_EQ(logsMentioning(c.logs), 1);
    }
    // Sizes inside the limit still decode.
    Image ok;
    // The unpatched bytes of the same PNG, which shows that the cases above failed because of
    // their patched headers.
    EXPECT_TRUE(ok.initWithImageData(png.data(), png.size(), true, "small.png"));
    EXPECT_EQ(ok.getWidth(), 8);
}

TEST_F(TextureLoading, PvrCczRoundTripAndDamage) {
    // The half-transparent green is the one pixel that premultiplying changes, so it shows whether
    // loading does so.
    std::vector<Rgba> px = {RED, {0, 255, 0, 128}, BLUE, CLEAR};
    std::vector<uint8_t> file = Image::encodePvrCcz(reinterpret_cast<const uint8_t*>(px.data()), 2, 2);
    ASSERT_EQ(std::string(file.begin(), file.begin() + 4), "CCZ!");
    {
        // The inner block closes the stream before the cache reads the file. Binary mode keeps
        // compressed bytes from being altered as line ends.
        std::ofstream out(path("tex.pvr.ccz"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    Texture2D* t = director->getTextureCache()->addImage(path("tex.pvr.ccz"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), 2);
    EXPECT_EQ(t->getPixelsHigh(), 2);
    EXPECT_TRUE(t->hasPremultipliedAlpha());
    const auto& d = t->getPixels();
    EXPECT_EQ((Rgba{d[0], d[1], d[2], d[3]}), RED);
    EXPECT_EQ((Rgba{d[4], d[5], d[6], d[7]}), (Rgba{0, 128, 0, 128})); // premultiplied on load
    EXPECT_EQ((Rgba{d[8], d[9], d[10], d[11]}), BLUE);

    struct Damage {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> truncated(file.begin(), file.begin() + long(file.size() / 2));
    std::vector<uint8_t> badLength = file;
    // Byte 12 is the highest byte of the big-endian length in the CCZ header, so the file now
    // claims about 2 GB for four pixels.
    badLength[12] = 0x7f; // absurd uncompressed length
    std::vector<uint8_t> badZlib = file;
    // Leaves the 16-byte header and the first 4 bytes of the zlib stream alone, so the header
    // still reads well and the damage lies in the compressed data.
    for (size_t i = 20; i < badZlib.size(); ++i) badZlib[i] ^= 0x5a;
    // Ten bytes end inside the 16-byte header, before the length field.
    std::vector<uint8_t> header(file.begin(), file.begin() + 10);
    for (const Damage& dmg :
         std::vector<Damage>{{"truncated", truncated}, {"length", badLength}, {"zlib", badZlib}, {"header", header}}) {
        SCOPED_TRACE(dmg.name);
        Image img;
        logged.clear();
        EXPECT_FALSE(img.initWithImageData(dmg.bytes.data(), dmg.bytes.size(), true, "bad.pvr.ccz"));
        EXPECT_GE(logsMentioning("bad.pvr.ccz"), 1);
    }
}

TEST_F(TextureLoading, CacheKeysByPathAndDropsUnused) {
    writePng("a.png", 1, 1, {RED});
    writePng("b.png", 1, 1, {BLUE});
    TextureCache* cache = director->getTextureCache();
    Texture2D* a = cache->addImage(path("a.png"));
    ASSERT_NE(a, nullptr);
    // A second request for the same path must return the same object, not another texture with
    // equal pixels.
    EXPECT_EQ(cache->addImage(path("a.png")), a);
    EXPECT_EQ(cache->getTextureForKey(path("a.png")), a);
    EXPECT_EQ(cache->getTextureForKey(path("b.png")), nullptr);
    Texture2D* b = cache->addImage(path("b.png"));
    Sprite* holder = Sprite::createWithTexture(b);
    // The scene keeps the sprite and the sprite keeps b, so b counts as used below. Nothing but
    // the cache holds a, which is dropped.
    scene->addChild(holder);
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey(path("a.png")), nullptr);
    EXPECT_EQ(cache->getTextureForKey(path("b.png")), b);
    cache->removeTexture(b);
    EXPECT_EQ(cache->getTextureCount(), 0u);
    EXPECT_EQ(holder->getTexture(), b); // the sprite still holds it

    logged.clear();
    EXPECT_EQ(cache->addImage(path("missing.png")), nullptr);
    EXPECT_EQ(Sprite::create(path("missing.png")), nullptr);
    // One line from the cache and one from the sprite: a missing file is reported at each request.
    EXPECT_EQ(logsMentioning("missing.png"), 2);
}

// Runs that never draw take sizes from the headers and decode on the first
// pixel read: same pixels as a decode at load, a file whose data is broken
// behind a good header logs then and has no pixels, a .pvr.ccz (no size
// before its zlib stream) still decodes at once.
TEST_F(TextureLoading, DecodeOnDemandKeepsSizesAndPixels) {
    writePng("half.png", 2, 1, {{200, 100, 50, 128}, {10, 20, 30, 255}});
    std::vector<uint8_t> png = *FileUtils::getInstance().getDataFromFile(path("half.png"));
    {
        std::ofstream out(path("broken.png"), std::ios::binary);
        // The PNG signature takes 8 bytes and the IHDR chunk 25, so 40 bytes keep the size and
        // break off 7 bytes into the next chunk.
        out.write(reinterpret_cast<const char*>(png.data()), 40); // IHDR kept, image data cut off
    }
    std::vector<Rgba> ccz = {RED, BLUE};
    std::vector<uint8_t> file = Image::encodePvrCcz(reinterpret_cast<const uint8_t*>(ccz.data()), 2, 1);
    {
        std::ofstream out(path("tex.pvr.ccz"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    TextureCache* cache = director->getTextureCache();
    // Copied by value, because the texture it comes from is dropped on the next line.
    const std::vector<uint8_t> eager = cache->addImage(path("half.png"))->getPixels();
    // Without this the cache would answer the next request with the texture already decoded under
    // the same path.
    cache->removeAllTextures();
    cache->setDecodeOnDemand(true);

    Texture2D* t = cache->addImage(path("half.png"));
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isDecodeDeferred());
    EXPECT_EQ(t->getPixelsWide(), 2);
    EXPECT_EQ(t->getPixelsHigh(), 1);
    EXPECT_TRUE(t->hasPremultipliedAlpha());
    // This read triggers the decode, so the deferred state has to be checked before it and again
    // after it.
    EXPECT_EQ(t->getPixels(), eager);
    EXPECT_FALSE(t->isDecodeDeferred());

    Texture2D* c = cache->addImage(path("tex.pvr.ccz"));
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->isDecodeDeferred());
    EXPECT_EQ(c->getPixelsWide(), 2);

    logged.clear();
    Texture2D* b = cache->addImage(path("broken.png"));
    // With decoding put off, a good header is enough to get a texture. The damage shows at the
    // first pixel read, which logs once and yields no pixels.
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getPixelsWide(), 2);
    EXPECT_EQ(logsMentioning("broken.png"), 0);
    EXPECT_TRUE(b->getPixels().empty());
    EXPECT_EQ(logsMentioning("broken.png"), 1);
    EXPECT_TRUE(b->getPixels().empty()); // tried once

    director->reset(); // the next test's engine decodes at load again
    EXPECT_FALSE(cache->isDecodeOnDemand());
}

// Bilinear texture coordinate of an upright point (fx from the left, fy from
// the top, both 0-1) on a sprite quad, turned into the page pixel sampled.
Rgba sample(const Texture2D* t, const V3F_C4B_T2F_Quad& q, float fx, float fy) {
    // Blending along the top and bottom edges and then between them follows whatever the four
    // corners say, so rotated and flipped quads need no special case here.
    auto lerp = [](Tex2F a, Tex2F b, float f) { return Tex2F{a.u + (b.u - a.u) * f, a.v + (b.v - a.v) * f}; };
    Tex2F top = lerp(q.tl.texCoords, q.tr.texCoords, fx);
    Tex2F bottom = lerp(q.bl.texCoords, q.br.texCoords, fx);
    Tex2F p = lerp(top, bottom, fy);
    // For the rotated frame, point (1/6, 1/4) gives u = 5.5 / 8 and v = 1.5 / 8, so page pixel (5,
    // 1), where SetUp stored upright (0, 0). Points should lie inside the quad: a coordinate of 1
    // would step past the last column or row.
    int x = int(std::floor(p.u * float(t->getPixelsWide())));
    int y = int(std::floor(p.v * float(t->getPixelsHigh())));
    const uint8_t* d = &t->getPixels()[size_t(y * t->getPixelsWide() + x) * 4];
    return Rgba{d[0], d[1], d[2], d[3]};
}

// Adds an 8x8 page and a plist with a plain, a rotated and a trimmed frame to the folder of each
// test. Tests needing other names or a wrong page build further plists from the same template.
class AtlasTest : public TextureLoading {
protected:
    // An upright 3x2 image: red top-left, green top-right, blue elsewhere.
    Rgba upright(int x, int y) const { return x == 0 && y == 0 ? RED : (x == 2 && y == 0 ? GREEN : BLUE); }

    void SetUp() override {
        TextureLoading::SetUp();
        // Page 8x8. "plain.png" upright at (0,0); "rot.png" stored turned 90
        // degrees clockwise at (4,1): upright (u,v) lands on footprint (1-v, u).
        std::vector<Rgba> page(64, CLEAR);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                page[size_t(y * 8 + x)] = upright(x, y);
                // The turned copy covers 2 columns and 3 rows. Upright (2, 0), the green corner,
                // goes to page x = 4 + 1 = 5, y = 1 + 2 = 3.
                page[size_t((1 + x) * 8 + 4 + (1 - y))] = upright(x, y);
            }
        for (int y = 5; y < 8; ++y)
            for (int x = 0; x < 4; ++x) page[size_t(y * 8 + x)] = GREEN; // "trim.png" 4x3 at (0,5)
        writePng("page.png", 8, 8, page);
        writeText("atlas.plist", atlasPlist("page.png", "plain.png", "rot.png", "trim.png"));
    }

    // Rectangles, offsets and source sizes are fixed; just the page and the frame names vary. The
    // rotated frame gives its upright size {3,2} although it covers 2x3 pixels of the page. Tests
    // rely on these numbers, so a change here has to be carried into their expected values.
    static std::string atlasPlist(const std::string& page, const std::string& plain, const std::string& rot,
                                  const std::string& trim) {
        return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>frames</key><dict>
  <key>)" + plain +
               R"(</key><dict>
    <key>frame</key><string>{{0,0},{3,2}}</string><key>offset</key><string>{0,0}</string>
    <key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{3,2}}</string>
    <key>sourceSize</key><string>{3,2}</string></dict>
  <key>)" + rot +
               R"(</key><dict>
    <key>frame</key><string>{{4,1},{3,2}}</string><key>offset</key><string>{0,0}</string>
    <key>rotated</key><true/><key>sourceColorRect</key><string>{{0,0},{3,2}}</string>
    <key>sourceSize</key><string>{3,2}</string></dict>
  <key>)" + trim +
               R"(</key><dict>
    <key>frame</key><string>{{0,5},{4,3}}</string><key>offset</key><string>{1,-1}</string>
    <key>rotated</key><false/><key>sourceColorRect</key><string>{{4,3},{4,3}}</string>
    <key>sourceSize</key><string>{10,8}</string></dict>
</dict>
<key>metadata</key><dict><key>format</key><integer>2</integer>
  <key>textureFileName</key><string>)" +
               page + R"(</string><key>size</key><string>{8,8}</string></dict>
</dict></plist>)";
    }
};

TEST_F(AtlasTest, RotatedAndPlainFramesSampleTheUprightImage) {
    SpriteFrameCache* sfc = SpriteFrameCache::getInstance();
    EXPECT_EQ(sfc->addSpriteFramesWithFile(path("atlas.plist")), 3);
    EXPECT_TRUE(sfc->isSpriteFramesWithFileLoaded(path("atlas.plist")));
    SpriteFrame* rot = sfc->getSpriteFrameByName("rot.png");
    ASSERT_NE(rot, nullptr);
    EXPECT_TRUE(rot->isRotated());
    // The rect keeps the page position with the upright size; the rotated flag says that width and
    // height swap on the page.
    EXPECT_EQ(rot->getRect(), Rect(4, 1, 3, 2));
    // Exact corners of the rotated frame: footprint x 4..6, y 1..4 on an 8x8 page.
    Sprite* r = Sprite::createWithSpriteFrameName("rot.png");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getContentSize(), Size(3, 2));
    const V3F_C4B_T2F_Quad& q = r->getQuad();
    // After a clockwise turn the upright top-left corner is at the top right of the footprint, (6,
    // 1), and the bottom-right corner is at its bottom left, (4, 4).
    EXPECT_FLOAT_EQ(q.tl.texCoords.u, 6 / 8.0f);
    EXPECT_FLOAT_EQ(q.tl.texCoords.v, 1 / 8.0f);
    EXPECT_FLOAT_EQ(q.br.texCoords.u, 4 / 8.0f);
    EXPECT_FLOAT_EQ(q.br.texCoords.v, 4 / 8.0f);

    struct Case {
        const char* frame;
        bool flipX, flipY;
    };
    for (const Case& c : std::vector<Case>{{"plain.png", false, false},
                                           {"rot.png", false, false},
                                           {"plain.png", true, false},
                                           {"rot.png", true, false},
                                           {"rot.png", false, true},
                                           {"rot.png", true, true}}) {
        SCOPED_TRACE(std::string(c.frame) + (c.flipX ? " flipX" : "") + (c.flipY ? " flipY" : ""));
        Sprite* s = Sprite::createWithSpriteFrameName(c.frame);
        ASSERT_NE(s, nullptr);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                // The expected pixel is mirrored in upright coordinates, also for the rotated
                // frame: with flipX, x = 0 must show upright column 2, so green at the top left.
                int sx = c.flipX ? 2 - x : x, sy = c.flipY ? 1 - y : y;
                // Samples pixel centres, such as 1/6, 3/6 and 5/6 across, where rounding cannot
                // tip the result into a neighbouring pixel.
                EXPECT_EQ(sample(s->getTexture(), s->getQuad(), (x + 0.5f) / 3, (y + 0.5f) / 2), upright(sx, sy))
                    << "at " << x << "," << y;
            }
    }
}

// The game names atlases relative to the resource root; a root given
// relative to the working folder finds the page beside the plist as an
// absolute one does, not a placeholder.
TEST_F(AtlasTest, PageBesideThePlistUnderARelativeRoot) {
    FileUtils& fu = FileUtils::getInstance();
    // Remembers the root before the loop changes it and puts it back in the destructor, so a
    // failed ASSERT that leaves the test early restores it too.
    struct RestoreRoot {
        std::string root = FileUtils::getInstance().getResourceRoot();
        ~RestoreRoot() { FileUtils::getInstance().setResourceRoot(root); }
    } restore;
    // Below the working folder: a relative root that climbs to "/" would
    // still land on the file with the root added twice.
    struct LocalCopy {
        // A relative path, so the folder is made in, and removed from, the current working folder;
        // that must not change during the test.
        fs::path here = "kelp_atlas_rel_" + std::to_string(::getpid());
        ~LocalCopy() { fs::remove_all(here); }
    } local;
    fs::create_directories(local.here);
    for (const char* f : {"page.png", "atlas.plist"}) fs::copy_file(dir / f, local.here / f);
    const std::string rel = local.here.string();
    // The same folder spelled three ways: absolute, relative, and relative with a leading "./".
    for (const std::string& root : {fs::absolute(local.here).string(), rel, "./" + rel}) {
        SCOPED_TRACE(root);
        logged.clear();
        fu.setResourceRoot(root);
        SpriteFrameCache* sfc = SpriteFrameCache::getInstance();
        // Both caches are emptied for each root. Otherwise frames or the page found under the
        // previous root would answer and hide a failed lookup.
        sfc->removeSpriteFrames();
        director->getTextureCache()->removeAllTextures();
        EXPECT_EQ(sfc->addSpriteFramesWithFile("atlas.plist"), 3);
        EXPECT_TRUE(sfc->isSpriteFramesWithFileLoaded("atlas.plist"));
        EXPECT_EQ(logsMentioning("not found"), 0);
        Sprite* s = Sprite::createWithSpriteFrameName("plain.png");
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->getTexture(), nullptr);
        // A tenth of the way in on a 3x2 image is pixel (0, 0), red, so the real page was loaded.
        EXPECT_EQ(sample(s->getTexture(), s->getQuad(), 0.1f, 0.1f), RED);
    }
}

TEST_F(AtlasTest, TrimmedFrameSitsAtItsOffset) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(path("atlas.plist"));
    Sprite* s = Sprite::createWithSpriteFrameName("trim.png");
    ASSERT_NE(s, nullptr);
    // The content size is that of the untrimmed source, not of the 4x3 pixels stored on the page.
    EXPECT_EQ(s->getContentSize(), Size(10, 8));
    // Centred in the 10x8 box, then moved by the offset (1, -1).
    EXPECT_EQ(s->getOffsetPosition(), Vec2(4, 1.5f));
    // Left is (10 - 4) / 2 + 1 = 4 and bottom is (8 - 3) / 2 - 1 = 1.5, with y pointing up. Adding
    // the trimmed 4x3 gives the top-right corner (8, 4.5).
    EXPECT_FLOAT_EQ(s->getQuad().bl.vertices.x, 4);
    EXPECT_FLOAT_EQ(s->getQuad().bl.vertices.y, 1.5f);
    EXPECT_FLOAT_EQ(s->getQuad().tr.vertices.x, 8);
    EXPECT_FLOAT_EQ(s->getQuad().tr.vertices.y, 4.5f);
    s->setFlippedX(true); // the trimmed rect mirrors inside the box
    // Mirrored in the box of width 10, the span 4 to 8 becomes 10 - 8 = 2 to 10 - 4 = 6.
    EXPECT_FLOAT_EQ(s->getQuad().bl.vertices.x, 2);
    EXPECT_FLOAT_EQ(s->getQuad().tr.vertices.x, 6);
    // Switching frames keeps the sprite consistent.
    s->setSpriteFrame("plain.png");
    EXPECT_EQ(s->getContentSize(), Size(3, 2));
    EXPECT_TRUE(s->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName("plain.png")));
    EXPECT_FALSE(s->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName("trim.png")));
}

// Frames drawn at more pixels than the design units they are shown at (the
// bosses): sizes and offsets in design units are the pixels / density.
TEST_F(AtlasTest, DenseFramesKeepTheirDesignSize) {
    std::string plist = atlasPlist("page.png", "plain2.png", "rot2.png", "dense.png");
    // Edits plist in place by inserting the key before the first closing dict tag after the
    // frame's name. That tag is the frame's own because frame entries contain no nested dict. The
    // name has to be in the plist.
    auto addDensity = [&](const std::string& frame, const std::string& value) {
        size_t at = plist.find("</dict>", plist.find("<key>" + frame + "</key>"));
        plist.insert(at, "<key>density</key><string>" + value + "</string>");
    };
    addDensity("dense.png", "2");
    addDensity("plain2.png", "-3"); // refused: 1, logged
    addDensity("rot2.png", "1000"); // refused too
    writeText("dense.plist", plist);
    logged.clear();
    SpriteFrameCache* sfc = SpriteFrameCache::getInstance();
    // A refused density does not cost the frame: all three are added, two of them with density 1
    // and a log line each.
    ASSERT_EQ(sfc->addSpriteFramesWithFile(path("dense.plist")), 3);
    EXPECT_EQ(logsMentioning("density"), 2);
    EXPECT_FLOAT_EQ(sfc->getSpriteFrameByName("plain2.png")->getDensity(), 1);
    EXPECT_FLOAT_EQ(sfc->getSpriteFrameByName("rot2.png")->getDensity(), 1);
    SpriteFrame* frame = sfc->getSpriteFrameByName("dense.png");
    ASSERT_NE(frame, nullptr);
    EXPECT_FLOAT_EQ(frame->getDensity(), 2);
    EXPECT_FLOAT_EQ(frame->clone()->getDensity(), 2);

    Sprite* s = Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->getDensity(), 2);
    EXPECT_EQ(s->getContentSize(), Size(5, 4)); // 10 x 8 pixels
    // The 4 x 3 pixels are 2 x 1.5 units, centred in the box and moved by the offset (1, -1) / 2.
    EXPECT_FLOAT_EQ(s->getQuad().bl.vertices.x, 2);
    // In units: left (5 - 2) / 2 + 0.5 = 2, bottom (4 - 1.5) / 2 - 0.5 = 0.75; adding 2 x 1.5
    // gives (4, 2.25).
    EXPECT_FLOAT_EQ(s->getQuad().bl.vertices.y, 0.75f);
    EXPECT_FLOAT_EQ(s->getQuad().tr.vertices.x, 4);
    EXPECT_FLOAT_EQ(s->getQuad().tr.vertices.y, 2.25f);
    // The same pixels are sampled as at density 1.
    sfc->addSpriteFramesWithFile(path("atlas.plist"));
    // The two plists share no frame names, so both can be loaded at once. This frame has the same
    // page rect as the dense one, so the texture coordinates must agree while the vertices differ.
    Sprite* plain = Sprite::createWithSpriteFrameName("trim.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(s->getQuad().tl.texCoords.u, plain->getQuad().tl.texCoords.u);
    EXPECT_FLOAT_EQ(s->getQuad().br.texCoords.v, plain->getQuad().br.texCoords.v);
    EXPECT_TRUE(s->isFrameDisplayed(frame));
    // Both frames show the same rect of the same page, so comparing texture and rect alone would
    // wrongly call this one displayed.
    EXPECT_FALSE(s->isFrameDisplayed(sfc->getSpriteFrameByName("trim.png")));
    EXPECT_FLOAT_EQ(s->getSpriteFrame()->getDensity(), 2);
    // Back to a plain frame: plain sizes again.
    s->setSpriteFrame(sfc->getSpriteFrameByName("plain2.png"));
    EXPECT_FLOAT_EQ(s->getDensity(), 1);
    EXPECT_EQ(s->getContentSize(), Size(3, 2));
}

TEST_F(AtlasTest, MissingPageMissingAtlasAndMalformedPlist) {
    SpriteFrameCache* sfc = SpriteFrameCache::getInstance();
    // The plist itself is well formed and just its page is absent, so none of its frames may be
    // registered.
    writeText("nopage.plist", atlasPlist("nope.png", "n1.png", "n2.png", "n3.png"));
    logged.clear();
    EXPECT_EQ(sfc->addSpriteFramesWithFile(path("nopage.plist")), 0);
    EXPECT_EQ(logsMentioning("nope.png"), 1);
    EXPECT_EQ(sfc->getSpriteFrameByName("n1.png"), nullptr);
    logged.clear();
    // A frame lost with its atlas shows as the placeholder, logged once per name.
    Sprite* lost = Sprite::createWithSpriteFrameName("n1.png");
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->getContentSize(), Size(16, 16));
    // Placeholders share one texture, which is how the test recognises one.
    EXPECT_EQ(lost->getTexture(), Sprite::createPlaceholder()->getTexture());
    EXPECT_NE(Sprite::createWithSpriteFrameName("n1.png"), nullptr);
    // Two sprites were asked for under this name, yet there is one line.
    EXPECT_EQ(logsMentioning("n1.png"), 1);
    EXPECT_EQ(logsMentioning("placeholder"), 1);

    logged.clear();
    EXPECT_EQ(sfc->addSpriteFramesWithFile(path("absent.plist")), 0);
    EXPECT_EQ(logsMentioning("absent.plist"), 1);

    // Breaks off inside an open key, so there is no complete frame to keep.
    writeText("broken.plist", "<plist><dict><key>frames</key><dict><key>x");
    logged.clear();
    EXPECT_EQ(sfc->addSpriteFramesWithFile(path("broken.plist")), 0);
    EXPECT_GE(logsMentioning("broken.plist"), 1);
    // Checked last, so it covers all three failed loads: none left a frame behind.
    EXPECT_EQ(sfc->getSpriteFrameCount(), 0u);
}

TEST_F(AtlasTest, FirstAtlasKeepsANameAndRemovalIsPerFile) {
    SpriteFrameCache* sfc = SpriteFrameCache::getInstance();
    // One name clashes with the first atlas and two are new, hence the count of 2 and a single log
    // line for the clash.
    writeText("second.plist", atlasPlist("page.png", "plain.png", "other1.png", "other2.png"));
    sfc->addSpriteFramesWithFile(path("atlas.plist"));
    SpriteFrame* first = sfc->getSpriteFrameByName("plain.png");
    logged.clear();
    EXPECT_EQ(sfc->addSpriteFramesWithFile(path("second.plist")), 2);
    EXPECT_EQ(sfc->getSpriteFrameByName("plain.png"), first);
    EXPECT_EQ(logsMentioning("plain.png"), 1);
    // Removal goes by which file a frame came from, not by the names in the plist; otherwise the
    // shared name would vanish here as well.
    sfc->removeSpriteFramesFromFile(path("second.plist"));
    EXPECT_EQ(sfc->getSpriteFrameByName("other1.png"), nullptr);
    EXPECT_EQ(sfc->getSpriteFrameByName("plain.png"), first); // owned by the first atlas
    sfc->removeSpriteFramesFromFile(path("atlas.plist"));
    EXPECT_EQ(sfc->getSpriteFrameCount(), 0u);
    EXPECT_FALSE(sfc->isSpriteFramesWithFileLoaded(path("atlas.plist")));
}

TEST_F(AtlasTest, SpritesOutliveTheirFramesRemoval) {
    SpriteFrameCache* sfc = SpriteFrameCache::getInstance();
    sfc->addSpriteFramesWithFile(path("atlas.plist"));
    Sprite* s = Sprite::createWithSpriteFrameName("rot.png");
    scene->addChild(s);
    // Clearing both caches leaves the sprite as the holder of its texture.
    sfc->removeSpriteFrames();
    director->getTextureCache()->removeAllTextures();
    frames(2); // still draws from the texture it holds
    // One quad for the one sprite in the scene: it is still drawn, not skipped.
    EXPECT_EQ(renderer->frameStats().quads, 1u);
}

} // namespace
} // namespace kelp
