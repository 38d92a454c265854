/*
 * Tests how ResourceCache copies resource names into caller buffers and how it hands out textures
 * and sprites. The path tests run both copying methods on a heap block with a known fill, so
 * missing zeros, wrong text and writes past either end all show. The image tests give each case
 * its own resource folder holding a 4x2 picture, point the engine's resource root at it and
 * restore the old root afterwards. Log capture ties a refused name to the message it must produce.
 */
#include "media/ResourceCache.h"

#include "kelp/app/Director.h"
#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"
#include "kelp/base/Ref.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/Texture2D.h"
#include "kelp/textures/TextureCache.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

using Logs = testsupport::LogCapture;

// Checks a buffer that is `size` bytes plus guard bytes on either side, so a
// copy that leaves its bounds shows up even without the sanitizer.
class GuardedBuffer {
public:
    // Fills the whole block with 'G', the usable part included, so holds() succeeds only if the
    // code under test wrote the zeros itself.
    explicit GuardedBuffer(int size) : size_(size), bytes_(new char[size + 2 * kGuard]) {
        std::memset(bytes_.get(), 'G', size + 2 * kGuard);
    }
    // The usable part starts 16 bytes into the block. With a size of 8 the block is 40 bytes:
    // guards at 0 to 15 and 24 to 39, data at 16 to 23.
    char* data() { return bytes_.get() + kGuard; }
    bool guardsIntact() const {
        for (int i = 0; i < kGuard; ++i) {
            if (bytes_[i] != 'G' || bytes_[kGuard + size_ + i] != 'G') return false;
        }
        return true;
    }
    // The text, then zeros up to the last byte.
    bool holds(const std::string& text) {
        // The text must not be longer than size_, because memcmp reads text.size() bytes from the
        // data part.
        if (std::memcmp(data(), text.data(), text.size()) != 0) return false;
        for (int i = int(text.size()); i < size_; ++i) {
            if (data()[i] != 0) return false;
        }
        return true;
    }

private:
    static constexpr int kGuard = 16;
    int size_;
    std::unique_ptr<char[]> bytes_;
};

TEST(ResourceCachePaths, CopiesStayInsideTheBuffer) {
    ResourceCache* cache = ResourceCache::sharedReourceCache();
    EXPECT_EQ(cache, ResourceCache::sharedReourceCache());
    struct Case {
        std::string name;
        int size;
        int result;
        std::string content;
    };
    const std::string long199(199, 'a');
    const std::string long200(200, 'b');
    // A name fits when its length plus one terminator byte is at most the size: "abc" needs 4 and
    // goes into 4, "abcd" needs 5 and is refused. Refused rows expect empty content, meaning a
    // fully zeroed buffer and not a shortened name.
    const Case cases[] = {
        {"Sound/ogg/click.ogg", 200, 1, "Sound/ogg/click.ogg"},
        {"", 200, 1, ""},
        {long199, 200, 1, long199}, // the longest name a 200-byte buffer takes
        {long200, 200, 0, ""},      // no room for the terminator: refused
        {"Images/Common/BackGround/BG_1.jpg", 8, 0, ""},
        {"abc", 4, 1, "abc"},
        {"abcd", 4, 0, ""},
        {"x", 1, 0, ""},
    };
    for (const auto& c : cases) {
        for (int which = 0; which < 2; ++which) {
            // Each pass needs a fresh buffer, or zeros and text left by the first method could
            // hide a fault in the second.
            GuardedBuffer buffer(c.size);
            Logs logs;
            int r = which == 0 ? cache->getResFilePath(c.name.c_str(), buffer.data(), c.size)
                               : cache->IsResExistByFilename(c.name.c_str(), buffer.data(), c.size);
            EXPECT_EQ(r, c.result) << c.name.size() << " bytes into " << c.size;
            EXPECT_TRUE(buffer.holds(c.content)) << c.name.size() << " bytes into " << c.size;
            EXPECT_TRUE(buffer.guardsIntact());
            EXPECT_EQ(logs.has("does not fit"), c.result == 0);
        }
    }
}

// A null name still clears a valid buffer, while a null buffer or a size of zero or less returns 0
// without touching the guards.
TEST(ResourceCachePaths, NoNameOrNoBuffer) {
    ResourceCache* cache = ResourceCache::sharedReourceCache();
    GuardedBuffer buffer(200);
    EXPECT_EQ(cache->getResFilePath(nullptr, buffer.data(), 200), 0);
    EXPECT_TRUE(buffer.holds(""));
    EXPECT_EQ(cache->getResFilePath("a.png", nullptr, 200), 0);
    EXPECT_EQ(cache->getResFilePath("a.png", buffer.data(), 0), 0);
    EXPECT_EQ(cache->IsResExistByFilename("a.png", buffer.data(), -5), 0);
    EXPECT_TRUE(buffer.guardsIntact());
}

class ResourceCacheImages : public ::testing::Test {
protected:
    void SetUp() override {
        kelp::Director::getInstance()->reset();
        // The counter with the process id keeps folders apart, both between tests in one process
        // and between test processes running side by side.
        static std::atomic<int> n{0};
        dir_ = std::filesystem::temp_directory_path() /
               ("deepshot-res-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::create_directories(dir_ / "Images");
        std::filesystem::copy_file(std::string(DEEPSHOT_TEST_DATA) + "/media/picture_4x2.png", dir_ / "Images/bg.png");
        oldRoot_ = kelp::FileUtils::getInstance().getResourceRoot();
        kelp::FileUtils::getInstance().setResourceRoot(dir_.string());
    }
    void TearDown() override {
        // Pending autoreleased objects are let go first, while the director and its texture cache
        // are still as the test left them.
        kelp::AutoreleasePool::current().drain();
        kelp::Director::getInstance()->reset();
        kelp::FileUtils::getInstance().setResourceRoot(oldRoot_);
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the tear-down.
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path dir_;
    std::string oldRoot_;
};

TEST_F(ResourceCacheImages, SecondLookUpReturnsTheCachedTexture) {
    ResourceCache* cache = ResourceCache::sharedReourceCache();
    kelp::Texture2D* first = cache->getImageByFilename("Images/bg.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getPixelsWide(), 4);
    EXPECT_EQ(first->getPixelsHigh(), 2);
    // Taken after the first load, so an equal count later means the second look-up added no
    // texture.
    size_t count = kelp::Director::getInstance()->getTextureCache()->getTextureCount();
    // The file now holds no picture: a second load would fail, the cache does not.
    std::ofstream(dir_ / "Images/bg.png", std::ios::trunc) << "not a picture";
    EXPECT_EQ(cache->getImageByFilename("Images/bg.png"), first);
    EXPECT_EQ(kelp::Director::getInstance()->getTextureCache()->getTextureCount(), count);
}

TEST_F(ResourceCacheImages, SpriteShowsTheTexture) {
    ResourceCache* cache = ResourceCache::sharedReourceCache();
    kelp::Sprite* sprite = cache->getSpriteByFilename("Images/bg.png");
    ASSERT_NE(sprite, nullptr);
    // The sprite was made first, so this look-up must find the very texture that the sprite
    // request put in the cache.
    EXPECT_EQ(sprite->getTexture(), cache->getImageByFilename("Images/bg.png"));
    EXPECT_FLOAT_EQ(sprite->getContentSize().width, 4.0f);
}

TEST_F(ResourceCacheImages, MissingOrEmptyNames) {
    ResourceCache* cache = ResourceCache::sharedReourceCache();
    {
        Logs logs;
        EXPECT_EQ(cache->getSpriteByFilename(""), nullptr);
        // Checked before the null call, so the message can only come from the empty name.
        EXPECT_TRUE(logs.has("getSpriteByFilename filename is null"));
        EXPECT_EQ(cache->getSpriteByFilename(nullptr), nullptr);
    }
    {
        Logs logs;
        EXPECT_EQ(cache->getImageByFilename(""), nullptr);
        EXPECT_EQ(cache->getImageByFilename(nullptr), nullptr);
        EXPECT_TRUE(logs.has("getImageByFilename filename is null"));
    }
    EXPECT_EQ(cache->getImageByFilename("Images/none.png"), nullptr);
    EXPECT_EQ(cache->getSpriteByFilename("Images/none.png"), nullptr);
    // A name too long for the path buffer is refused before the texture cache sees it.
    Logs logs;
    EXPECT_EQ(cache->getImageByFilename(std::string(250, 'c').c_str()), nullptr);
    EXPECT_TRUE(logs.has("does not fit"));
}

} // namespace
