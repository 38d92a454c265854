// The AngelCode text-format reader.
#include "kelp/ui/BMFontConfiguration.h"
#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"
#include <gtest/gtest.h>

using namespace kelp;

namespace {
const std::string kFixture = std::string(DEEPSHOT_TEST_DATA) + "/engine/ui/fixture.fnt";
}

TEST(BMFontConfiguration, ReadsMetricsCharsPagesAndKerning) {
    auto cfg = BMFontConfiguration::load(kFixture);
    ASSERT_TRUE(cfg);
    EXPECT_EQ(cfg->face, "Fixture Sans"); // quoted value with a space
    EXPECT_EQ(cfg->lineHeight, 20);
    EXPECT_EQ(cfg->base, 16);
    EXPECT_EQ(cfg->scaleW, 64);
    ASSERT_EQ(cfg->pages.size(), 1u);
    // The fixture names its page by file name alone; the reader puts the font file's folder in
    // front.
    EXPECT_EQ(cfg->pages.at(0), std::string(DEEPSHOT_TEST_DATA) + "/engine/ui/fixture_font.png");
    EXPECT_EQ(cfg->chars.size(), 5u);
    const BMFontChar* a = cfg->getChar('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width, 10);
    EXPECT_EQ(a->xoffset, 1);
    EXPECT_EQ(a->yoffset, 2);
    EXPECT_EQ(a->xadvance, 12);
    ASSERT_NE(cfg->getChar(19990), nullptr); // a CJK code point
    EXPECT_EQ(cfg->getChar('Z'), nullptr);
    // Kerning belongs to an ordered pair, and a pair that is not listed gives 0.
    EXPECT_EQ(cfg->kerning('A', 'B'), -2);
    EXPECT_EQ(cfg->kerning('B', 'A'), 0);
    // Loaded once per file.
    EXPECT_EQ(BMFontConfiguration::load(kFixture), cfg);
}

TEST(BMFontConfiguration, RejectsWhatIsNotAFont) {
    // The earlier sink is kept and put back at the end. The checks in between are EXPECTs, which
    // do not leave the test, so a failure still reaches that code.
    LogSink prev = setLogSink([](const std::string&) {});
    setLogToStderr(false);
    // The last two have proper char lines, but neither names a page and the first of them has no
    // common line.
    const char* bad[] = {"", "hello", "info face=x\nchar id=65 x=0", "common lineHeight=10\nchar id=65"};
    for (const char* text : bad) EXPECT_FALSE(BMFontConfiguration::parse(text, "bad.fnt")) << text;
    EXPECT_FALSE(BMFontConfiguration::load("no/such/font.fnt"));
    setLogToStderr(true);
    setLogSink(prev);
}

TEST(BMFontConfiguration, ToleratesOddLines) {
    const char* text = "common lineHeight=10 base=8 scaleW=16 scaleH=16 pages=1\r\n"
                       "page id=0 file=\"p.png\"\r\n"
                       "char id=65 x=1 y=2 width=-3 height=4 xadvance=5 bogus\r\n"
                       "char x=1\r\n"                  // no id: skipped
                       "kerning first=65 amount=3\r\n" // no second: skipped
                       "mystery a=b\r\n";
    // The second argument is just a name, no such file exists; its folder "dir/" becomes the
    // prefix of the page path.
    auto cfg = BMFontConfiguration::parse(text, "dir/odd.fnt");
    ASSERT_TRUE(cfg);
    EXPECT_EQ(cfg->chars.size(), 1u);
    // The width of -3 is raised to 0, while the other values on the line are kept, as the advance
    // shows.
    EXPECT_EQ(cfg->getChar('A')->width, 0);
    EXPECT_EQ(cfg->getChar('A')->xadvance, 5);
    EXPECT_EQ(cfg->kerningCount(), 0u);
    EXPECT_EQ(cfg->pages.at(0), "dir/p.png");
}
