// Labels: TrueType sizes, wrapping and alignment in the rendered texture,
// the texture holding all the ink at every window scale, re-render rules, bitmap-font glyph placement and character-map cells.
#include "kelp/ui/Label.h"
#include "kelp/textures/Image.h"
#include "kelp/textures/Texture2D.h"
#include "kelp/textures/TextureCache.h"
#include "kelp/ui/CharMapSpacing.h"
#include "WidgetTestSupport.h"

using namespace kelp;
using namespace kelp::testing;

namespace {

// A skip in SetUp keeps the test body from running. The bitmap-font tests further down use a class
// of their own and so still run where the system fonts are missing.
class LabelTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (!fontFolder().ok()) GTEST_SKIP() << "system fonts missing";
    }
};

// Leftmost, rightmost, topmost and bottommost covered pixel of a texture
// (rows from the top).
struct Ink {
    // The start values lie beyond every real pixel, so the first covered one replaces all four.
    // Until then right is -1, which is what any() tests. The bounds are inclusive: the width in
    // pixels is right - left + 1.
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    bool any() const { return right >= 0; }
};

// Looks at alpha only, and counts a pixel above 64 of 255. Faint edges from smoothing are left
// out, so the bounds can lie slightly inside the true outline.
Ink inkOf(Texture2D* t) {
    Ink ink;
    const auto& px = t->getPixels();
    int w = t->getPixelsWide(), h = t->getPixelsHigh();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[(static_cast<size_t>(y) * w + x) * 4 + 3] > 64) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

TEST_F(LabelTest, SystemFontSizesFollowTextLinesAndDimensions) {
    Label* one = Label::createWithSystemFont("Hello", "Arial", 20);
    Label* two = Label::createWithSystemFont("Hello\nHello", "Arial", 20);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_GT(one->getContentSize().width, 20);
    // The height comes from the font's line height and not from the letters, so two lines are
    // exactly twice as high as one.
    EXPECT_FLOAT_EQ(one->getContentSize().height, one->getLineHeight());
    EXPECT_FLOAT_EQ(two->getContentSize().width, one->getContentSize().width);
    EXPECT_FLOAT_EQ(two->getContentSize().height, 2 * one->getLineHeight());
    EXPECT_EQ(two->getStringNumLines(), 2u);

    Label* boxed =
        Label::createWithSystemFont("Hi", "Arial", 20, Size(120, 45), TextHAlignment::CENTER, TextVAlignment::CENTER);
    // When both dimensions are set the label is exactly the box, however small the text.
    EXPECT_EQ(boxed->getContentSize(), Size(120, 45));

    Label* empty = Label::createWithSystemFont("", "Arial", 20);
    // An empty text has no height either, not even that of one line. The label stays usable: the
    // next setString gives it a size.
    EXPECT_EQ(empty->getContentSize(), Size(0, 0));
    empty->setString("x");
    EXPECT_GT(empty->getContentSize().width, 0);
}

TEST_F(LabelTest, AWidthAloneWrapsAndTheHeightFollows) {
    // A height of 0 leaves the height open, so it becomes the number of wrapped lines times the
    // line height.
    Label* l = Label::createWithSystemFont("the quick brown fox jumps over the lazy dog", "Arial", 20, Size(100, 0));
    ASSERT_TRUE(l);
    EXPECT_FLOAT_EQ(l->getContentSize().width, 100);
    EXPECT_GT(l->getStringNumLines(), 2u);
    EXPECT_FLOAT_EQ(l->getContentSize().height, l->getStringNumLines() * l->getLineHeight());
    Ink ink = inkOf(l->getTexture());
    ASSERT_TRUE(ink.any());
    EXPECT_LT(ink.right, 100);
    // Widening re-flows into fewer lines.
    size_t before = l->getStringNumLines();
    l->setDimensions(400, 0);
    EXPECT_LT(l->getStringNumLines(), before);
}

TEST_F(LabelTest, AlignmentPlacesTheInkInsideTheBox) {
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
    };
    const Case cases[] = {{TextHAlignment::LEFT, TextVAlignment::TOP},
                          {TextHAlignment::CENTER, TextVAlignment::CENTER},
                          {TextHAlignment::RIGHT, TextVAlignment::BOTTOM}};
    const int W = 200, H = 100;
    for (const auto& c : cases) {
        Label* l = Label::createWithSystemFont("Wig", "Arial", 24, Size(W, H), c.h, c.v);
        ASSERT_TRUE(l);
        Texture2D* t = l->getTexture();
        ASSERT_TRUE(t);
        // The texture holds the box and a clear pixel around it; ink counted from the box's top left.
        Rect r = l->getTextureRect();
        EXPECT_EQ(t->getPixelsWide(), W + 2);
        EXPECT_EQ(t->getPixelsHigh(), H + 2);
        Ink ink = inkOf(t);
        ASSERT_TRUE(ink.any());
        // Converts texture pixels to box pixels; the window is at scale 1, so a pixel is a unit.
        // The margin makes minX -1, hence dx = 1. Rows count from the top but y grows upwards, so
        // the top margin is maxY - H = 101 - 100 = 1.
        const int dx = static_cast<int>(-r.getMinX()), dy = static_cast<int>(r.getMaxY() - H);
        ink.left -= dx;
        ink.right -= dx;
        ink.top -= dy;
        ink.bottom -= dy;
        int inkW = ink.right - ink.left;
        // The tolerances leave room for the space that a font keeps beside, above and below its
        // letters; ink does not reach the box's edge even when the text does.
        switch (c.h) {
        case TextHAlignment::LEFT: EXPECT_LE(ink.left, 4); break;
        case TextHAlignment::CENTER: EXPECT_NEAR(ink.left + inkW / 2.0, W / 2.0, 4); break;
        case TextHAlignment::RIGHT: EXPECT_GE(ink.right, W - 5); break;
        }
        switch (c.v) {
        case TextVAlignment::TOP: EXPECT_LE(ink.top, 10); break;
        case TextVAlignment::CENTER: EXPECT_NEAR((ink.top + ink.bottom) / 2.0, H / 2.0, 8); break;
        case TextVAlignment::BOTTOM: EXPECT_GE(ink.bottom, H - 14); break;
        }
    }
}

TEST_F(LabelTest, RendersOnlyWhenTextOrStyleChanges) {
    Label* l = Label::createWithSystemFont("Score", "Arial", 18);
    scene()->addChild(l);
    frame();
    // The second frame shows that an unchanged label is drawn again from the texture it has.
    frame();
    EXPECT_EQ(l->getRenderCount(), 1);
    l->setString("Score");     // same text
    l->setColor(Color3B::RED); // node tint: no re-render
    l->setOpacity(100);
    frame();
    EXPECT_EQ(l->getRenderCount(), 1);
    l->setString("Score 2");
    // Setters just mark the label as out of date and the draw renders it, so the count goes from 1
    // to 2 here and not to 3.
    l->setString("Score 3"); // two changes before a draw render once
    frame();
    EXPECT_EQ(l->getRenderCount(), 2);
    // The text colour is part of the texture and costs a render, while setColor above tints the
    // quad and costs none.
    l->setTextColor(Color4B(255, 0, 0, 255));
    frame();
    EXPECT_EQ(l->getRenderCount(), 3);
    l->setSystemFontSize(30);
    frame();
    EXPECT_EQ(l->getRenderCount(), 4);
}

TEST_F(LabelTest, DrawsAsOneTexturedQuadTintedByTheNodeColour) {
    Label* l = Label::createWithSystemFont("Tint", "Arial", 18);
    l->setColor(Color3B(255, 0, 0));
    l->setOpacity(128);
    l->setPosition(100, 100);
    scene()->addChild(l);
    // Recording has to be on before the frame is drawn, or there are no operations to look at.
    renderer()->setRecording(true, true);
    frame();
    auto quads = renderer()->opsOfKind(NullRenderer::OpKind::QUADS);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0]->count, 1u);
    EXPECT_EQ(quads[0]->texture, l->getTexture());
    const auto& q = quads[0]->quads.at(0);
    EXPECT_EQ(q.tl.colors.a, 128);
    // Red 255 at opacity 128 is 255 * 128 / 255 = 128; without premultiplying it would still be
    // 255.
    EXPECT_EQ(q.tl.colors.r, 128); // premultiplied
    EXPECT_EQ(q.tl.colors.g, 0);
    Size s = l->getContentSize();
    Rect r = l->getTextureRect();
    // The anchor is in the middle, so the label's left edge is half its width left of x = 100. The
    // texture's rectangle then starts a little further left, by its clear margin.
    EXPECT_NEAR(q.bl.vertices.x, 100 - s.width / 2 + r.getMinX(), 1e-3);
    EXPECT_NEAR(q.bl.vertices.y, 100 - s.height / 2 + r.getMinY(), 1e-3);
    EXPECT_NEAR(q.tr.vertices.x - q.bl.vertices.x, r.size.width, 1e-3);
}

TEST_F(LabelTest, LargeWindowsGetSharperTexturesOfTheSameSize) {
    Label* l = Label::createWithSystemFont("Coins", "Arial", 20, Size(120, 45));
    scene()->addChild(l);
    // Asking for the texture renders it now, at one pixel per unit, before the window grows.
    Texture2D* t1 = l->getTexture();
    EXPECT_EQ(t1->getPixelsWide(), 122); // the box and a clear pixel each side
    Size before = l->getContentSize();
    Director::getInstance()->setFrameSize(1920, 1080); // two pixels per design unit
    renderer()->setRecording(true, true);
    frame();
    EXPECT_EQ(l->getContentSize(), before);
    Texture2D* t2 = l->getTexture();
    // The box doubles but the margin stays one pixel on each side: 120 * 2 + 2 = 242 and 45 * 2 +
    // 2 = 92.
    EXPECT_EQ(t2->getPixelsWide(), 242);
    EXPECT_EQ(t2->getPixelsHigh(), 92);
    auto ops = renderer()->opsOfKind(NullRenderer::OpKind::QUADS);
    ASSERT_EQ(ops.size(), 1u);
    const auto& q = ops[0]->quads[0];
    EXPECT_NEAR(q.br.vertices.x - q.bl.vertices.x, 121, 1e-3); // 242 pixels at two a unit
    EXPECT_FLOAT_EQ(q.br.texCoords.u, 1.0f);
    // The director is shared by the whole process, so the size goes back to what other tests count
    // on.
    Director::getInstance()->setFrameSize(960, 540);
}

// Glyphs rasterised at a window's rounded pixel size run wider than the
// design measure times the scale; the texture must still hold every glyph.
TEST_F(LabelTest, TheTextureHoldsAllTheInkAtEveryWindowScale) {
    struct Case {
        const char* text;
        float size;
        Size dims;
        TextHAlignment h;
    };
    const Case cases[] = {
        {"Catch fish, win coins!", 18, Size::ZERO, TextHAlignment::LEFT},
        {"Wig!", 14, Size::ZERO, TextHAlignment::LEFT},
        {"MMMMMMMMMMMMMMMMMM!", 25, Size::ZERO, TextHAlignment::LEFT},
        {"jWj\nfly away, Wally!", 20, Size::ZERO, TextHAlignment::CENTER},
        {"Offline 999.99zz!", 16, Size::ZERO, TextHAlignment::RIGHT},
        {"Boxed, centred!", 18, Size(150, 30), TextHAlignment::CENTER},
        {"Boxed, right!", 18, Size(150, 30), TextHAlignment::RIGHT},
    };
    const float widths[] = {960, 1200, 1320, 1920}; // 1, 1.25, 1.375 and 2 pixels per unit
    for (float fw : widths) {
        Director::getInstance()->setFrameSize(fw, fw * 9 / 16);
        const float scale = fw / 960;
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << "scale " << scale << " \"" << c.text << "\"");
            Label* l = Label::createWithSystemFont(c.text, "Arial", c.size, c.dims, c.h);
            // The same text without its last glyph ("!"): the full text's ink must reach further.
            std::string cut(c.text);
            cut.pop_back();
            Label* shorter = Label::createWithSystemFont(cut, "Arial", c.size, c.dims, c.h);
            ASSERT_TRUE(l && shorter);
            Texture2D* t = l->getTexture();
            ASSERT_TRUE(t);
            const int w = t->getPixelsWide(), h = t->getPixelsHigh();
            const auto& px = t->getPixels();
            int edgeInk = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if ((x == 0 || y == 0 || x == w - 1 || y == h - 1) && px[(static_cast<size_t>(y) * w + x) * 4 + 3])
                        ++edgeInk;
            EXPECT_EQ(edgeInk, 0) << "ink on the texture's edge: a glyph is cut";
            // The texture's place in the label covers the content box at one pixel per window pixel.
            Rect r = l->getTextureRect();
            EXPECT_NEAR(r.size.width * scale, w, 1e-3);
            EXPECT_NEAR(r.size.height * scale, h, 1e-3);
            EXPECT_LE(r.getMinX(), 0.0f);
            EXPECT_LE(r.getMinY(), 0.0f);
            EXPECT_GE(r.getMaxX(), l->getContentSize().width);
            EXPECT_GE(r.getMaxY(), l->getContentSize().height);
            // Where the ink ends in the label's space, in design units.
            auto inkRight = [](Label* label) {
                Ink ink = inkOf(label->getTexture());
                Rect tr = label->getTextureRect();
                return tr.getMinX() + (ink.right + 1) * tr.size.width / label->getTexture()->getPixelsWide();
            };
            if (c.h == TextHAlignment::LEFT) {
                EXPECT_GT(inkRight(l), inkRight(shorter) + 1.0f);
            }
            Ink ink = inkOf(t);
            EXPECT_GT(ink.right - ink.left, inkOf(shorter->getTexture()).right - inkOf(shorter->getTexture()).left);
        }
    }
    Director::getInstance()->setFrameSize(960, 540);
}

TEST_F(LabelTest, UnknownFontNamesFallBackToArialWithOneLogLine) {
    LogCapture logs;
    Label* a = Label::createWithSystemFont("x", "No Such Face", 16);
    Label* b = Label::createWithSystemFont("y", "No Such Face", 16);
    ASSERT_TRUE(a && b);
    // The line is logged once per unknown name and not once per label.
    EXPECT_EQ(logs.countContaining("No Such Face"), 1u);
    EXPECT_NE(a->getFontFilePath().find("Arial.ttf"), std::string::npos);
    EXPECT_GT(a->getContentSize().width, 0);
}

TEST_F(LabelTest, MissingTrueTypeFileGivesNullAndALogLine) {
    LogCapture logs;
    EXPECT_EQ(Label::createWithTTF("x", "fonts/none.ttf", 16), nullptr);
    EXPECT_EQ(Label::createWithTTF(TTFConfig("fonts/none.ttf", 16), "x"), nullptr);
    // Both ways of creating a label report the file on their own, so a missing font is never just
    // a null.
    EXPECT_GE(logs.countContaining("fonts/none.ttf"), 2u);
    Label* ok = Label::createWithTTF("x", "fonts/Arial.ttf", 16);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->getLabelType(), Label::Type::TTF);
}

TEST_F(LabelTest, CJKTextMeasuresAndRenders) {
    if (fonts::fallbackFontPath().empty()) GTEST_SKIP() << "no CJK font";
    Label* latin = Label::createWithSystemFont("ab", "Arial", 20);
    // The escapes are UTF-8, three bytes for each of two CJK characters, written this way so the
    // source stays plain ASCII.
    Label* mixed = Label::createWithSystemFont("ab\xE4\xB8\x96\xE7\x95\x8C", "Arial", 20);
    ASSERT_TRUE(latin && mixed);
    EXPECT_GT(mixed->getContentSize().width, latin->getContentSize().width + 20);
    Ink ink = inkOf(mixed->getTexture());
    ASSERT_TRUE(ink.any());
    // The width above could be right with nothing drawn; ink beyond the Latin part shows that the
    // CJK glyphs are really in the texture.
    EXPECT_GT(ink.right, static_cast<int>(latin->getContentSize().width) + 10);
    // CJK wraps between characters without spaces.
    Label* wrapped =
        Label::createWithSystemFont("\xE4\xB8\x96\xE7\x95\x8C\xE4\xB8\x96\xE7\x95\x8C\xE4\xB8\x96\xE7\x95\x8C",
                                    "DroidSansFallback", 20, Size(50, 0));
    // Characters about as wide as the font size, 20, fit two to a line of 50, so six of them need
    // three lines.
    EXPECT_GE(wrapped->getStringNumLines(), 3u);
    // The CJK face asked for by name still draws Latin letters (it has none
    // of its own): as wide as the Latin face's, with CJK characters after.
    Label* named = Label::createWithSystemFont("ab", "DroidSansFallback", 20);
    Label* namedMixed = Label::createWithSystemFont("ab\xE4\xB8\x96\xE7\x95\x8C", "DroidSansFallback", 20);
    ASSERT_TRUE(named && namedMixed);
    EXPECT_EQ(named->getContentSize().width, latin->getContentSize().width);
    EXPECT_EQ(namedMixed->getContentSize().width, mixed->getContentSize().width);
}

// ---- bitmap fonts ------------------------------------------------------------------

class LabelBMFontTest : public SceneTest {};

TEST_F(LabelBMFontTest, GlyphsSitAtPenPlusOffsetsWithKerning) {
    // The widths add up as 12 for A, less 2 for kerning, 9 for B and 8 for the 1, which gives 27.
    // A's rectangle starts at y = 20 - 2 - 14 = 4.
    LabelBMFont* l = LabelBMFont::create("AB1", testData("ui/fixture.fnt"));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // A: pen 0, xoffset 1; B: pen 12 - 2 (kerning A-B); 1: pen 19, xoffset 2.
    // One line of height 20: a glyph's top is 20 - yoffset.
    struct Expect {
        char32_t code;
        Rect rect, tex;
    };
    const Expect want[] = {{'A', Rect(1, 4, 10, 14), Rect(0, 0, 10, 14)},
                           {'B', Rect(10, 4, 8, 14), Rect(10, 0, 8, 14)},
                           {'1', Rect(21, 4, 6, 12), Rect(20, 0, 6, 12)}};
    const auto& g = l->getGlyphs();
    ASSERT_EQ(g.size(), std::size(want));
    for (size_t i = 0; i < g.size(); ++i) {
        EXPECT_EQ(g[i].code, want[i].code);
        EXPECT_EQ(g[i].rect, want[i].rect) << i;
        EXPECT_EQ(g[i].texRect, want[i].tex) << i;
    }
    EXPECT_EQ(l->getContentSize(), Size(27, 20));
}

TEST_F(LabelBMFontTest, LayoutTable) {
    struct Case {
        const char* text;
        float width;
        TextHAlignment align;
        Size size;
        size_t glyphs;
        float firstX, firstY; // first glyph's rect origin
    };
    // "A B" is 12 + 5 + 9 = 26, with no kerning across the space. "AZB" is 12 - 2 + 9 = 19, so the
    // skipped Z does not part the pair A-B. In "AB AB" all of it would be 43, over 25; it breaks
    // at the space, which then adds nothing to the line's width of 19.
    const Case cases[] = {
        {"A B", 0, TextHAlignment::LEFT, Size(26, 20), 2, 1, 4},     // the space advances 5 and draws nothing
        {"AZB", 0, TextHAlignment::LEFT, Size(19, 20), 2, 1, 4},     // Z is not in the font: skipped
        {"AB AB", 25, TextHAlignment::LEFT, Size(19, 40), 4, 1, 24}, // wraps: the first line sits on top
        {"AB\n1", 0, TextHAlignment::RIGHT, Size(19, 40), 3, 1, 24},
        {"AB\n1", 0, TextHAlignment::CENTER, Size(19, 40), 3, 1, 24},
        {"", 0, TextHAlignment::LEFT, Size(0, 0), 0, 0, 0},
    };
    for (const auto& c : cases) {
        LabelBMFont* l = LabelBMFont::create(c.text, testData("ui/fixture.fnt"), c.width, c.align);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->getContentSize(), c.size) << c.text;
        ASSERT_EQ(l->getGlyphs().size(), c.glyphs) << c.text;
        // The empty text has no first glyph to look at.
        if (c.glyphs) {
            EXPECT_FLOAT_EQ(l->getGlyphs()[0].rect.getMinX(), c.firstX) << c.text;
            EXPECT_FLOAT_EQ(l->getGlyphs()[0].rect.getMinY(), c.firstY) << c.text;
        }
    }
    // The second line of the aligned cases: "1" is 8 wide in a box of 19.
    LabelBMFont* right = LabelBMFont::create("AB\n1", testData("ui/fixture.fnt"), 0, TextHAlignment::RIGHT);
    // The line is moved by 19 - 8 = 11 for right and half of that, 5.5, for centre. The 2 is the
    // glyph's own xoffset.
    EXPECT_FLOAT_EQ(right->getGlyphs()[2].rect.getMinX(), 11 + 2);
    LabelBMFont* centre = LabelBMFont::create("AB\n1", testData("ui/fixture.fnt"), 0, TextHAlignment::CENTER);
    EXPECT_FLOAT_EQ(centre->getGlyphs()[2].rect.getMinX(), 5.5f + 2);
}

TEST_F(LabelBMFontTest, DrawsOneRunOfQuadsFromThePage) {
    LabelBMFont* l = LabelBMFont::create("AB1", testData("ui/fixture.fnt"));
    scene()->addChild(l);
    renderer()->setRecording(true, true);
    frame();
    auto ops = renderer()->opsOfKind(NullRenderer::OpKind::QUADS);
    // Three glyphs from one page go out as a single operation with three quads, not one operation
    // each.
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0]->count, 3u);
    const auto& q = ops[0]->quads[0];
    EXPECT_FLOAT_EQ(q.tl.texCoords.u, 0);
    // A is 10 x 14 pixels at the corner of a page of 64 x 32.
    EXPECT_FLOAT_EQ(q.br.texCoords.u, 10.0f / 64);
    EXPECT_FLOAT_EQ(q.br.texCoords.v, 14.0f / 32);
    l->setString("");
    frame();
    // An empty label issues no draw at all, rather than one with zero quads.
    EXPECT_TRUE(renderer()->opsOfKind(NullRenderer::OpKind::QUADS).empty());
}

TEST_F(LabelBMFontTest, MissingFontsGiveNullWithALogLine) {
    LogCapture logs;
    EXPECT_EQ(LabelBMFont::create("x", "Images/Font/none.fnt"), nullptr);
    EXPECT_EQ(Label::createWithBMFont("Images/Font/none.fnt", "x"), nullptr);
    EXPECT_GE(logs.countContaining("none.fnt"), 2u);
}

// ---- character maps ---------------------------------------------------------------

TEST_F(LabelBMFontTest, CharacterMapCellsFromTheStartCharacter) {
    // 32 x 20 image of 8 x 10 cells: 4 columns, 2 rows, '0' in the first.
    LabelAtlas* l = LabelAtlas::create("0159", testData("ui/fixture_charmap.png"), 8, 10, '0');
    ASSERT_TRUE(l);
    EXPECT_EQ(l->getString(), "0159");
    // Four characters of 8 units each: the blank for '9' still takes its place in the width.
    EXPECT_EQ(l->getContentSize(), Size(32, 10));
    EXPECT_EQ(l->getAnchorPoint(), Vec2(0.5f, 0.5f));
    const auto& g = l->getGlyphs();
    ASSERT_EQ(g.size(), 3u); // '9' lies past the last cell: a blank
    EXPECT_EQ(g[0].texRect, Rect(0, 0, 8, 10));
    EXPECT_EQ(g[1].texRect, Rect(8, 0, 8, 10));
    // '5' is cell 5 counted from '0': with 4 columns that is row 5 / 4 = 1 and column 5 % 4 = 1,
    // so the origin is (8, 10).
    EXPECT_EQ(g[2].texRect, Rect(8, 10, 8, 10)); // '5': second row, second column
    EXPECT_EQ(g[2].rect, Rect(16, 0, 8, 10));
    l->setString("12");
    EXPECT_EQ(l->getContentSize(), Size(16, 10));
    l->setString(" "); // below the start character: a blank cell
    EXPECT_EQ(l->getContentSize(), Size(8, 10));
    EXPECT_TRUE(l->getGlyphs().empty());
}

TEST_F(LabelBMFontTest, CharacterMapCellsAdvanceByWhatIsDrawnInThem) {
    // Four 10 x 4 cells from '0': a narrow stroke (columns 3 to 5), a cell
    // drawn edge to edge, a blank one, and a stroke at columns 0 and 1 with
    // a faint smudge at 7 that is no stroke.
    constexpr int kCellW = 10, kCellH = 4, kW = 4 * kCellW;
    std::vector<uint8_t> rgba(static_cast<size_t>(kW) * kCellH * 4, 0);
    auto paint = [&](int cell, int from, int to, uint8_t alpha) {
        for (int y = 0; y < kCellH; ++y)
            for (int x = from; x <= to; ++x) {
                uint8_t* p = &rgba[(static_cast<size_t>(y) * kW + cell * kCellW + x) * 4];
                p[0] = p[1] = p[2] = p[3] = alpha;
            }
    };
    paint(0, 3, 5, 255);
    paint(1, 0, 9, 255);
    paint(3, 0, 1, 255);
    paint(3, 7, 7, 10);
    RefPtr<Image> image(new Image());
    ASSERT_TRUE(image->initWithRawData(rgba.data(), kW, kCellH, true));
    image->release(); // the RefPtr holds the one reference
    ASSERT_TRUE(Director::getInstance()->getTextureCache()->addImage(image.get(), "spacing-map"));

    LabelAtlas* l = LabelAtlas::create("0", "spacing-map", kCellW, kCellH, '0');
    ASSERT_TRUE(l);
    struct Case {
        const char* text;
        float width;
        std::vector<Rect> rects; ///< each drawn glyph, in the label
        std::vector<float> texLeft;
    };
    // The gap between two strokes is one pixel for a 10-pixel cell; a blank
    // cell keeps a third of the cell, a full one the whole cell.
    const Case cases[] = {
        {"0", 4, {Rect(0.5f, 0, 3, 4)}, {3}},
        {"00", 8, {Rect(0.5f, 0, 3, 4), Rect(4.5f, 0, 3, 4)}, {3, 3}},
        {"1", 10, {Rect(0, 0, 10, 4)}, {10}},
        {"01", 14, {Rect(0.5f, 0, 3, 4), Rect(4, 0, 10, 4)}, {3, 10}},
        {"020", 11, {Rect(0.5f, 0, 3, 4), Rect(7.5f, 0, 3, 4)}, {3, 3}},
        {"3", 3, {Rect(0.5f, 0, 2, 4)}, {30}},
        {"9", 10, {}, {}}, // past the map: a whole blank cell, as before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        l->setString(c.text);
        EXPECT_FLOAT_EQ(l->getContentSize().width, c.width);
        const auto& g = l->getGlyphs();
        ASSERT_EQ(g.size(), c.rects.size());
        for (size_t i = 0; i < g.size(); ++i) {
            EXPECT_EQ(g[i].rect, c.rects[i]) << "glyph " << i;
            EXPECT_FLOAT_EQ(g[i].texRect.origin.x, c.texLeft[i]) << "glyph " << i;
            EXPECT_FLOAT_EQ(g[i].texRect.size.width, c.rects[i].size.width) << "glyph " << i;
        }
    }
    // Wrapping measures with the same advances: "0000" is 16 wide, so 12
    // holds three of them on the first line.
    l->setMaxLineWidth(12);
    l->setString("0000");
    EXPECT_EQ(l->getStringNumLines(), 2u);
    Director::getInstance()->getTextureCache()->removeTextureForKey("spacing-map");
    CharMapSpacing::purgeCache();
}

TEST_F(LabelBMFontTest, MissingCharacterMapGivesNull) {
    LogCapture logs;
    EXPECT_EQ(LabelAtlas::create("1", "Images/Font/none.png", 8, 10, ' '), nullptr);
    // The image exists here; it is the cell width of 0 that is refused, as no number of columns
    // follows from it.
    EXPECT_EQ(LabelAtlas::create("1", testData("ui/fixture_charmap.png"), 0, 10, ' '), nullptr);
    EXPECT_GE(logs.lines.size(), 2u);
}

} // namespace
