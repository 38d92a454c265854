// Line breaking, alignment maths and UTF-8 helpers, measured with a fixed
// advance per character so the numbers are exact.
#include "kelp/ui/TextLayout.h"
#include <gtest/gtest.h>

using namespace kelp;

namespace {

// 10 units per character, CJK characters 20.
float measure(const std::u32string& run) {
    float w = 0;
    // Widths simply add up, with no kerning, so expected breaks can be worked out by hand: "hello
    // world" is 11 x 10 = 110.
    for (char32_t c : run) w += utf8::isCJK(c) ? 20.0f : 10.0f;
    return w;
}

std::vector<std::string> texts(const std::vector<TextLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(utf8::encode(l.text));
    return out;
}

} // namespace

TEST(Utf8, DecodeEncodeRoundTripAndLength) {
    const std::string samples[] = {"", "abc", "h\xC3\xA9llo", "\xE4\xB8\x96\xE7\x95\x8C", "\xF0\x9F\x90\x9F fish"};
    // Counted in code points, in the order of the samples: the last one is a single four-byte
    // character plus five ASCII ones, so 6.
    const size_t lengths[] = {0, 3, 5, 2, 6};
    for (size_t i = 0; i < std::size(samples); ++i) {
        EXPECT_EQ(utf8::encode(utf8::decode(samples[i])), samples[i]);
        EXPECT_EQ(utf8::length(samples[i]), lengths[i]) << samples[i];
    }
}

TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
    struct Case {
        std::string in;
        size_t count;
    };
    // Each rejected byte yields its own replacement: the cut-off three-byte sequence gives 2, the
    // overlong slash 2 and the encoded surrogate 3. In "a\xC3" the valid letter is kept, which
    // also makes 2.
    const Case cases[] = {{"\xFF", 1}, {"a\xC3", 2}, {"\xE4\xB8", 2}, {"\xC0\xAF", 2}, {"\xED\xA0\x80", 3}};
    for (const auto& c : cases) {
        std::u32string d = utf8::decode(c.in);
        EXPECT_EQ(d.size(), c.count);
        // Checking the last character is enough to see a replacement, since each input ends in a
        // bad byte.
        EXPECT_EQ(d.back(), U'\uFFFD');
    }
}

TEST(Utf8, DropLastRemovesOneWholeCodePoint) {
    struct Case {
        std::string in, out;
    };
    // A multi-byte character goes as a whole, while a stray continuation byte goes alone and
    // leaves the text before it untouched. Empty input stays empty.
    const Case cases[] = {
        {"", ""},
        {"a", ""},
        {"ab", "a"},
        {"a\xC3\xA9", "a"},
        {"\xE4\xB8\x96\xE7\x95\x8C", "\xE4\xB8\x96"},
        {"x\xF0\x9F\x90\x9F", "x"},
        {"bad\x80", "bad"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8::dropLast(c.in), c.out) << c.in;
}

TEST(BreakLines, WrapsAtWordsCJKAndInsideOverlongWords) {
    struct Case {
        std::string text;
        float width;
        std::vector<std::string> lines;
    };
    // Words stay whole where they can. In "hi abcdefgh" at 40, "hi a" would fit, yet the long word
    // starts on its own line before it is cut. In the mixed case at 35, the CJK character plus "c"
    // would be 30, but "cd" would bring it to 40, so the word moves down whole.
    const Case cases[] = {
        {"", 0, {""}},
        {"hello world", 0, {"hello world"}},      // no width: no wrapping
        {"hello world", 110, {"hello world"}},    // exactly fits
        {"hello world", 100, {"hello", "world"}}, // the space at the break is dropped
        {"a b c d", 35, {"a b", "c d"}},
        {"one\ntwo", 0, {"one", "two"}},
        {"one\n\ntwo", 0, {"one", "", "two"}}, // empty lines keep their height
        {"line\r\nnext", 0, {"line", "next"}},
        {"abcdefghij", 40, {"abcd", "efgh", "ij"}}, // a word wider than the line is cut
        {"hi abcdefgh", 40, {"hi", "abcd", "efgh"}},
        {"\xE4\xB8\x96\xE7\x95\x8C\xE4\xBD\xA0\xE5\xA5\xBD",
         45,
         {"\xE4\xB8\x96\xE7\x95\x8C", "\xE4\xBD\xA0\xE5\xA5\xBD"}},
        {"ab\xE4\xB8\x96"
         "cd",
         40,
         {"ab\xE4\xB8\x96", "cd"}}, // CJK may break on both sides
        {"ab\xE4\xB8\x96"
         "cd",
         35,
         {"ab", "\xE4\xB8\x96", "cd"}},
        {"x", 5, {"x"}}, // one character always goes on a line
        {"  lead", 0, {"  lead"}},
    };
    for (const auto& c : cases) {
        auto lines = breakLines(utf8::decode(c.text), c.width, measure);
        EXPECT_EQ(texts(lines), c.lines) << '"' << c.text << "\" in " << c.width;
        for (const auto& l : lines) {
            // The width must not include the space dropped at a break: "hello" is 50, not 60.
            EXPECT_FLOAT_EQ(l.width, measure(l.text));
            // A single character may be wider than the limit, as otherwise breaking could never
            // advance; a width of 0 sets no limit.
            if (c.width > 0 && l.text.size() > 1) {
                EXPECT_LE(l.width, c.width) << c.text;
            }
        }
    }
}

TEST(PlaceLines, SizesAndOriginsForEachAlignment) {
    auto lines = breakLines(utf8::decode("abcd\nab"), 0, measure); // widths 40 and 20
    const float lh = 12;
    struct Case {
        Size dims;
        TextHAlignment h;
        TextVAlignment v;
        Size size;
        Vec2 first, second;
    };
    // Origins have y pointing up, and a zero dimension takes its size from the text. For RIGHT and
    // CENTER in 100 x 60, x is 100 - 40 = 60 and 100 - 20 = 80; the spare height 60 - 24 = 36
    // leaves 18 below, so the lines sit at 30 and 18. In the overflow case the size stays 30 x 10
    // and the first line starts at 10 - 12 = -2.
    const Case cases[] = {
        {Size(), TextHAlignment::LEFT, TextVAlignment::TOP, Size(40, 24), {0, 12}, {0, 0}},
        {Size(), TextHAlignment::CENTER, TextVAlignment::TOP, Size(40, 24), {0, 12}, {10, 0}},
        {Size(), TextHAlignment::RIGHT, TextVAlignment::TOP, Size(40, 24), {0, 12}, {20, 0}},
        {Size(100, 0), TextHAlignment::CENTER, TextVAlignment::TOP, Size(100, 24), {30, 12}, {40, 0}},
        {Size(100, 60), TextHAlignment::LEFT, TextVAlignment::TOP, Size(100, 60), {0, 48}, {0, 36}},
        {Size(100, 60), TextHAlignment::RIGHT, TextVAlignment::CENTER, Size(100, 60), {60, 30}, {80, 18}},
        {Size(100, 60), TextHAlignment::LEFT, TextVAlignment::BOTTOM, Size(100, 60), {0, 12}, {0, 0}},
        {Size(30, 10), TextHAlignment::LEFT, TextVAlignment::TOP, Size(30, 10), {0, -2}, {0, -14}}, // overflow
    };
    for (const auto& c : cases) {
        TextBlock b = placeLines(lines, lh, c.dims, c.h, c.v);
        EXPECT_EQ(b.size, c.size) << c.dims.width << "x" << c.dims.height;
        // Has to be fatal, because the checks below index both origins.
        ASSERT_EQ(b.origins.size(), 2u);
        EXPECT_EQ(b.origins[0], c.first) << c.dims.width << "x" << c.dims.height << " h" << int(c.h) << " v"
                                         << int(c.v);
        EXPECT_EQ(b.origins[1], c.second)
            << c.dims.width << "x" << c.dims.height << " h" << int(c.h) << " v" << int(c.v);
    }
}
