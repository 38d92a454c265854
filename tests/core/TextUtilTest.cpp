#include "core/TextUtil.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "kelp/base/Clock.h"
#include "kelp/base/FileUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

using LogCatcher = testsupport::LogCapture;
using testsupport::TempDir;

namespace {

// Builds a string file: offsets[i] is stored as given (relative to byte 626),
// then `body` follows the table.
std::string stringFile(const std::vector<int>& offsets, const std::string& body) {
    std::string bytes(kStringTableBytes, '\0');
    for (size_t i = 0; i < offsets.size() && i < static_cast<size_t>(kStringCount); ++i) {
        bytes[2 * i] = static_cast<char>(offsets[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>((offsets[i] >> 8) & 0xFF);
    }
    return bytes + body;
}

// A well-formed file whose text i is "text <i>".
std::string numberedFile() {
    std::vector<int> offsets;
    std::string body;
    for (int i = 0; i < kStringCount; ++i) {
        offsets.push_back(static_cast<int>(body.size()));
        body += "text " + std::to_string(i);
        body.push_back('\0');
    }
    return stringFile(offsets, body);
}

// Points the resource root at a temporary folder holding lang/res_lang0.txt.
class StringStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReleaseString();
        oldRoot_ = kelp::FileUtils::getInstance().getResourceRoot();
        kelp::FileUtils::getInstance().setResourceRoot(dir_.path().string());
    }
    void TearDown() override {
        ReleaseString();
        kelp::FileUtils::getInstance().setResourceRoot(oldRoot_);
    }
    void writeLang(const std::string& bytes) { dir_.write("lang/res_lang0.txt", bytes); }

    TempDir dir_;
    std::string oldRoot_;
};

TEST_F(StringStoreTest, FirstAndLastIdsAndOutOfRange) {
    writeLang(numberedFile());
    ASSERT_NE(LoadString(0), nullptr);
    EXPECT_STREQ(LoadString(0), "text 0");
    EXPECT_STREQ(LoadString(312), "text 312");
    EXPECT_STREQ(LoadString(313), "");
    EXPECT_STREQ(LoadString(-1), "");
}

TEST_F(StringStoreTest, OutOfRangeIdsDoNotReadTheFile) {
    // No file exists: an in-range id tries to read it (and logs), out-of-range ones do not.
    LogCatcher log;
    EXPECT_STREQ(LoadString(313), "");
    EXPECT_STREQ(LoadString(-1), "");
    EXPECT_STREQ(LoadString(100000), "");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_STREQ(LoadString(5), "");
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(StringStoreTest, ZeroOffsetStartsRightAfterTheTable) {
    writeLang(stringFile({0}, std::string("first\0", 6)));
    EXPECT_STREQ(LoadString(0), "first");
    // Every other offset is 0 as well, so they share text 0.
    EXPECT_EQ(LoadString(7), LoadString(0));
}

TEST_F(StringStoreTest, SharedAndPlaceholderTexts) {
    std::string body("Coins: %d\0Level %d of %s\0", 26);
    std::vector<int> offsets(kStringCount, 0);
    offsets[1] = 10;
    offsets[2] = 10;
    writeLang(stringFile(offsets, body));
    EXPECT_STREQ(LoadString(0), "Coins: %d");
    EXPECT_EQ(LoadString(1), LoadString(2));
    EXPECT_EQ(formatText(LoadString(1), 3, "ten"), "Level 3 of ten");
}

TEST_F(StringStoreTest, DamagedEntriesReadAsNullOthersSurvive) {
    // Text 0 fine, text 1 points past the end, text 2 points exactly at the end,
    // text 3 starts inside the file but has no terminator before the end.
    std::string body("ok\0tail-without-end", 19);
    std::vector<int> offsets(kStringCount, 0);
    offsets[1] = 60000;
    offsets[2] = static_cast<int>(body.size());
    offsets[3] = 3;
    writeLang(stringFile(offsets, body));
    LogCatcher log;
    EXPECT_STREQ(LoadString(0), "ok");
    EXPECT_STREQ(LoadString(1), "");
    EXPECT_STREQ(LoadString(2), "");
    EXPECT_STREQ(LoadString(3), "");
    EXPECT_STREQ(LoadString(4), "ok");
    EXPECT_TRUE(log.has("3 damaged texts"));
}

TEST_F(StringStoreTest, LastTextWithoutTerminatorIsNull) {
    // The final text runs into the end of the file: nothing may read past it.
    std::string body("a\0bc", 4);
    std::vector<int> offsets(kStringCount, 0);
    offsets[312] = 2;
    writeLang(stringFile(offsets, body));
    EXPECT_STREQ(LoadString(0), "a");
    EXPECT_STREQ(LoadString(312), "");
}

TEST_F(StringStoreTest, TruncatedTableIsRejectedAndRetried) {
    LogCatcher log;
    writeLang(std::string(100, '\0'));
    EXPECT_STREQ(LoadString(0), "");
    EXPECT_TRUE(log.has("shorter than its offset table"));
    // Not read again for every text: once per game, until the texts are released.
    writeLang(numberedFile());
    EXPECT_STREQ(LoadString(9), "");
    ReleaseString();
    EXPECT_STREQ(LoadString(9), "text 9");
}

TEST_F(StringStoreTest, EmptyFileFails) {
    writeLang("");
    EXPECT_FALSE(Xal_LoadResource(0));
    EXPECT_STREQ(LoadString(0), "");
}

TEST_F(StringStoreTest, ReleaseMakesTheNextLoadReadAgain) {
    writeLang(numberedFile());
    EXPECT_STREQ(LoadString(1), "text 1");
    writeLang(stringFile({}, std::string("changed\0", 8)));
    EXPECT_STREQ(LoadString(1), "text 1"); // still the loaded copy
    ReleaseString();
    EXPECT_STREQ(LoadString(1), "changed");
}

TEST_F(StringStoreTest, LoadFromExplicitPath) {
    std::string path = dir_.write("other/strings.bin", numberedFile());
    EXPECT_TRUE(LoadResourceFromFile(path.c_str(), 0));
    EXPECT_STREQ(LoadString(200), "text 200");
    EXPECT_FALSE(LoadResourceFromFile(nullptr, 0));
    EXPECT_FALSE(LoadResourceFromFile((dir_.path() / "none.bin").string().c_str(), 0));
    EXPECT_STREQ(LoadString(200), "text 200"); // a failed load keeps what was there
}

TEST_F(StringStoreTest, GodTexts) {
    writeLang(numberedFile());
    struct Case {
        int god, which;
        const char* text;
    };
    const Case cases[] = {
        {1, 1, "text 44"},  {1, 0, "text 45"},  {1, 2, "text 45"},
        {21, 1, "text 84"}, {21, 0, "text 85"}, {0, 1, "text 42"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(getGodDesc(c.god, c.which), c.text) << c.god << "/" << c.which;
    }
    EXPECT_STREQ(getGodDesc(200, 1), "");
}

TEST(TimeText, Table) {
    struct Case {
        float t;
        bool tenths;
        const char* text;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {65.0f, false, "01:05"},       {7.5f, true, " 7.5"},      {3600.0f, false, "60:00"}, {0.0f, false, "00:00"},
        {59.9f, false, "00:59"},       {12.3f, true, "12.3"},     {0.04f, true, " 0.0"},     {6000.0f, false, "100:00"},
        {-5.0f, false, "00:00"},       {-2.0f, true, " 0.0"},     {nan, false, "00:00"},     {inf, false, "00:00"},
        {1e10f, false, "35791394:07"}, {5999.9f, false, "99:59"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetTimeStrByTime(c.t, c.tenths), c.text) << c.t << " " << c.tenths;
    }
}

TEST(Utf8, WordLengthByLeadByte) {
    struct Case {
        unsigned char lead;
        int length;
    };
    const Case cases[] = {
        {'A', 1},  {0x7F, 1}, {0x80, 1}, {0xBF, 1}, {0xC0, 2}, {0xD0, 2}, {0xDF, 2},
        {0xE0, 3}, {0xE4, 3}, {0xEF, 3}, {0xF0, 4}, {0xF4, 4}, {0xFF, 4},
    };
    for (const auto& c : cases) {
        const char text[2] = {static_cast<char>(c.lead), 0};
        EXPECT_EQ(GetUtf8WordLength(text), c.length) << int(c.lead);
    }
    EXPECT_EQ(GetUtf8WordLength(nullptr), 0);
    LogCatcher log;
    EXPECT_EQ(GetUtf8WordLength(""), 1);
    EXPECT_TRUE(log.has("Utf8 error 1"));
}

TEST(Utf8, DisplayWidth) {
    struct Case {
        const char* text;
        int width;
    };
    const Case cases[] = {
        {"abc\xE4\xB8\xAD\xE6\x96\x87", 7}, // three letters, two CJK characters
        {"\xD0\x96", 2},                    // a Cyrillic letter
        {"\xF0\x9F\x90\x9F!", 3},           // an emoji and a letter
        {"\x80\xBF", 2},                    // stray continuation bytes advance by one
        {"", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetUtf8Length(c.text), c.width) << (c.text ? c.text : "(null)");
    }
}

TEST(Utf8, CutOffCharacterDoesNotReadPastTheText) {
    // An exactly sized heap copy, so the sanitizer build sees any overrun.
    const char src[] = "a\xE4";
    auto text = std::make_unique<char[]>(sizeof src);
    std::memcpy(text.get(), src, sizeof src);
    EXPECT_EQ(GetUtf8Length(text.get()), 3);
}

TEST(Clock, CurrentTimeComesFromTheEngineClock) {
    kelp::Clock::setManual(1700000000.75);
    EXPECT_EQ(getcurrTime(), 1700000000);
    kelp::Clock::advance(3600.5);
    EXPECT_EQ(getcurrTime(), 1700003601);
    kelp::Clock::setSource(nullptr);
    EXPECT_GT(getcurrTime(), 1600000000);
}

} // namespace
