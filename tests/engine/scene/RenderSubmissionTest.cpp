// What the scene graph submits to the renderer: batch nodes as one quad
// run, clipping brackets in order (nested), draw and progress geometry,
// nine-slice quads.
#include "engine/scene/EngineTestSupport.h"
#include "kelp/scene/ClippingNode.h"
#include "kelp/scene/CoveredRect.h"
#include "kelp/scene/DrawNode.h"
#include "kelp/scene/Layer.h"
#include "kelp/scene/ProgressTimer.h"
#include "kelp/scene/Scale9Sprite.h"
#include "kelp/scene/Sprite.h"
#include "kelp/scene/SpriteBatchNode.h"
#include "kelp/textures/SpriteFrame.h"
#include "kelp/textures/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelp {
namespace {

using testing::EngineTest;
using Kind = NullRenderer::OpKind;

// Builds small scenes, draws them through the null renderer and reads back the operations it
// recorded, so what is checked is submissions, vertices and colours, not pixels. A test sets up
// its nodes, calls frames(1) and then queries the ops by kind; the ops describe the latest frame,
// so a changed node needs another frame before the next query. Progress timers, draw nodes and
// nine-slices also expose their geometry directly, and some checks read it without drawing. The
// CoveredRect tests call the cutting function alone and need no director. Free helpers measure
// area and test points, so that most expectations do not depend on how a shape was divided.
class RenderSubmission : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Has to follow the base set-up, which fetches the renderer; before it the pointer is
        // still null.
        renderer->setRecording(true, true);
    }
    // Opaque white, four bytes a texel. Two calls give two distinct textures even at the same
    // size, which the tests that tell submissions apart by texture rely on.
    Texture2D* texture(int w = 8, int h = 8) {
        std::vector<uint8_t> px(size_t(w * h * 4), 255);
        return Texture2D::createWithData(px.data(), w, h, true);
    }
    // Reduces the recorded ops to their kinds, in submission order, so that a whole frame can be
    // compared with one list.
    std::vector<Kind> kinds() const {
        std::vector<Kind> out;
        for (const auto& op : renderer->ops()) out.push_back(op.kind);
        return out;
    }
};

// The sprites get z orders 0 to 2 in turn and different rotations, and some carry a child below
// themselves. None of this may break the run, because they all share the page texture.
TEST_F(RenderSubmission, BatchNodeSubmitsOneRunIncludingNestedSprites) {
    Texture2D* page = texture(32, 32);
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(page);
    scene->addChild(batch);
    for (int i = 0; i < 50; ++i) {
        Sprite* s = Sprite::createWithTexture(page, Rect(0, 0, 8, 8));
        s->setPosition(float(i * 10), 100);
        s->setRotation(float(i * 7));
        batch->addChild(s, i % 3);
        if (i % 10 == 0) s->addChild(Sprite::createWithTexture(page, Rect(8, 8, 4, 4)), -1);
    }
    frames(1);
    auto quads = renderer->opsOfKind(Kind::QUADS);
    ASSERT_EQ(quads.size(), 1u);
    // 50 sprites plus the children of numbers 0, 10, 20, 30 and 40 make 55 quads.
    EXPECT_EQ(quads[0]->count, 55u);
    EXPECT_EQ(quads[0]->texture, page);
    EXPECT_EQ(renderer->frameStats().submissions, 1u);
}

// Builds the same two-sprite tree under a plain node and under a batch node at the same position,
// then compares the corners. The rotation, uneven scale, flip, opacity and nested child would each
// show up a difference between the two ways of computing a quad.
TEST_F(RenderSubmission, BatchedQuadsMatchUnbatchedOnes) {
    Texture2D* page = texture(32, 32);
    auto make = [&](Node* parent) {
        Sprite* s = Sprite::createWithTexture(page, Rect(4, 4, 8, 6));
        s->setPosition(100, 50);
        s->setRotation(30);
        s->setScale(2, 0.5f);
        s->setFlippedX(true);
        s->setOpacity(128);
        parent->addChild(s);
        Sprite* kid = Sprite::createWithTexture(page, Rect(0, 0, 4, 4));
        kid->setPosition(3, 3);
        s->addChild(kid);
    };
    Node* plain = Node::create();
    plain->setPosition(10, 10);
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(page);
    batch->setPosition(10, 10);
    // The plain tree goes in first, so its submissions come first; the indices below depend on
    // that.
    scene->addChild(plain);
    scene->addChild(batch);
    make(plain);
    make(batch);
    frames(1);
    auto quads = renderer->opsOfKind(Kind::QUADS);
    ASSERT_EQ(quads.size(), 3u); // two single sprites, then one batch run of two
    ASSERT_EQ(quads[2]->quads.size(), 2u);
    // The i-th sprite is the only quad of submission i on the plain side, but quad i of the single
    // run on the batch side.
    for (int i = 0; i < 2; ++i) {
        const V3F_C4B_T2F_Quad& a = quads[size_t(i)]->quads[0];
        const V3F_C4B_T2F_Quad& b = quads[2]->quads[size_t(i)];
        for (auto [va, vb] : {std::pair{&a.bl, &b.bl}, {&a.br, &b.br}, {&a.tl, &b.tl}, {&a.tr, &b.tr}}) {
            EXPECT_NEAR(va->vertices.x, vb->vertices.x, 1e-3f);
            EXPECT_NEAR(va->vertices.y, vb->vertices.y, 1e-3f);
            EXPECT_FLOAT_EQ(va->texCoords.u, vb->texCoords.u);
            EXPECT_EQ(va->colors, vb->colors);
        }
    }
    // White at opacity 128 gives 255 * 128 / 255 = 128 in each colour channel, with the alpha also
    // 128.
    EXPECT_EQ(quads[0]->quads[0].bl.colors, Color4B(128, 128, 128, 128)); // premultiplied opacity
}

// A grid sprite shows the same picture as its plain quad, cut into equal
// cells: shared corners, texture coordinates and colours in between.
TEST_F(RenderSubmission, GridSpriteCutsItsQuadIntoEqualCells) {
    // Both sprites get the same frame, position, rotation and scale, so the plain one serves as
    // the reference for the grid's outer corners.
    Texture2D* page = texture(32, 32);
    Sprite* plain = Sprite::createWithTexture(page, Rect(4, 4, 16, 8), true); // a rotated atlas frame
    Sprite* grid = Sprite::createWithTexture(page, Rect(4, 4, 16, 8), true);
    for (Sprite* s : {plain, grid}) {
        s->setPosition(200, 100);
        s->setRotation(20);
        s->setScale(3, 2);
        scene->addChild(s);
    }
    grid->setGrid(4, 3);
    EXPECT_EQ(grid->getGridColumns(), 4);
    EXPECT_EQ(grid->getGridRows(), 3);
    frames(1);
    auto quads = renderer->opsOfKind(Kind::QUADS);
    ASSERT_EQ(quads.size(), 2u);
    ASSERT_EQ(quads[1]->quads.size(), 12u);
    EXPECT_EQ(quads[1]->texture, page);
    const V3F_C4B_T2F_Quad& whole = quads[0]->quads[0];
    // Positions have gone through rotation and scale in floats and get a wider tolerance than
    // texture coordinates, which lie between 0 and 1, where 1e-3 would already be a noticeable
    // part of a texel.
    auto near = [](const V3F_C4B_T2F& a, const V3F_C4B_T2F& b) {
        EXPECT_NEAR(a.vertices.x, b.vertices.x, 1e-3f);
        EXPECT_NEAR(a.vertices.y, b.vertices.y, 1e-3f);
        EXPECT_NEAR(a.texCoords.u, b.texCoords.u, 1e-6f);
        EXPECT_NEAR(a.texCoords.v, b.texCoords.v, 1e-6f);
        EXPECT_EQ(a.colors, b.colors);
    };
    const auto& cells = quads[1]->quads;
    // With 4 columns, cell (row, column) is at row * 4 + column: cell 3 ends the bottom row, cell
    // 8 = 2 * 4 starts the top row, and cell 11 is the last.
    near(cells.front().bl, whole.bl); // row by row from the bottom left
    near(cells[3].br, whole.br);
    near(cells[8].tl, whole.tl);
    near(cells.back().tr, whole.tr);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            const V3F_C4B_T2F_Quad& cell = cells[size_t(r * 4 + c)];
            // Neighbours must agree on position, texture coordinate and colour at the corner they
            // share, or a seam would show. Each cell is compared with the one to its left and the
            // one below, which the loop order has already passed.
            if (c > 0) near(cell.bl, cells[size_t(r * 4 + c - 1)].br);
            if (r > 0) near(cell.bl, cells[size_t((r - 1) * 4 + c)].tl);
        }
    // The point half-way along and a third up, on the picture's own axes.
    const V3F_C4B_T2F& inner = cells[2].tl;
    // Cell 2 is the third column of the bottom row, so its left edge is 2/4 along and its top is
    // 1/3 up. Adding those shares of the two sides to the bottom-left corner is exact because the
    // turned and scaled quad is still a parallelogram.
    auto along = [&](float bl, float br, float tl) { return bl + (br - bl) / 2 + (tl - bl) / 3; };
    EXPECT_NEAR(inner.vertices.x, along(whole.bl.vertices.x, whole.br.vertices.x, whole.tl.vertices.x), 1e-3f);
    EXPECT_NEAR(inner.vertices.y, along(whole.bl.vertices.y, whole.br.vertices.y, whole.tl.vertices.y), 1e-3f);
    EXPECT_NEAR(inner.texCoords.u, along(whole.bl.texCoords.u, whole.br.texCoords.u, whole.tl.texCoords.u), 1e-6f);
    EXPECT_NEAR(inner.texCoords.v, along(whole.bl.texCoords.v, whole.br.texCoords.v, whole.tl.texCoords.v), 1e-6f);

    // 0 columns are raised to 1 and 500 rows lowered to 128.
    grid->setGrid(0, 500); // clamped
    EXPECT_EQ(grid->getGridColumns(), 1);
    EXPECT_EQ(grid->getGridRows(), 128);
    // A single cell brings the sprite back to one quad.
    grid->setGrid(1, 1);
    frames(1);
    quads = renderer->opsOfKind(Kind::QUADS);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[1]->quads.size(), 1u);
}

// The order is page, page, other, page. The last sprite cannot join the first run, since it would
// then be drawn before the foreign one, so the result is runs of 2, 1 and 1.
TEST_F(RenderSubmission, ForeignSpritesSplitTheRunButDrawInOrder) {
    Texture2D* page = texture();
    Texture2D* other = texture();
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(page);
    scene->addChild(batch);
    batch->addChild(Sprite::createWithTexture(page));
    batch->addChild(Sprite::createWithTexture(page));
    batch->addChild(Sprite::createWithTexture(other));
    batch->addChild(Sprite::createWithTexture(page));
    frames(1);
    auto quads = renderer->opsOfKind(Kind::QUADS);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0]->count, 2u);
    EXPECT_EQ(quads[1]->texture, other);
    EXPECT_EQ(quads[2]->count, 1u);
}

// The outer mask is a draw node and the inner mask a sprite, so the two show up as different
// kinds, TRIANGLES and QUADS, in the recorded list.
TEST_F(RenderSubmission, ClippingBracketsNestInOrder) {
    Texture2D* t = texture();
    DrawNode* outerMask = DrawNode::create();
    outerMask->drawSolidRect(Vec2(0, 0), Vec2(100, 100), Color4F::WHITE);
    ClippingNode* outer = ClippingNode::create(outerMask);
    outer->setAlphaThreshold(0.5f);
    scene->addChild(outer);
    outer->addChild(Sprite::createWithTexture(t));
    ClippingNode* inner = ClippingNode::create(Sprite::createWithTexture(t));
    inner->setInverted(true);
    outer->addChild(inner);
    inner->addChild(Sprite::createWithTexture(t));
    scene->addChild(Sprite::createWithTexture(t)); // after the clip: unmasked
    frames(1);
    // Between BEGIN_STENCIL and END_STENCIL comes the mask, between END_STENCIL and END_CLIP the
    // masked content. The inner clip opens after the outer one's sprite and closes first, hence
    // two END_CLIP in a row; the last QUADS is the sprite outside both.
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::BEGIN_FRAME, Kind::BEGIN_STENCIL, Kind::TRIANGLES, Kind::END_STENCIL,
                                          Kind::QUADS, Kind::BEGIN_STENCIL, Kind::QUADS, Kind::END_STENCIL, Kind::QUADS,
                                          Kind::END_CLIP, Kind::END_CLIP, Kind::QUADS, Kind::END_FRAME}));
    auto stencils = renderer->opsOfKind(Kind::BEGIN_STENCIL);
    EXPECT_FALSE(stencils[0]->inverted);
    EXPECT_FLOAT_EQ(stencils[0]->alphaThreshold, 0.5f);
    EXPECT_TRUE(stencils[1]->inverted);
    // Each stencil level that was opened has been closed again by the end of the frame.
    EXPECT_EQ(renderer->stencilDepth(), 0);
}

TEST_F(RenderSubmission, StencilFollowsTheClipperTransformAndLifeCycle) {
    // This reference keeps the mask alive once the clip is removed, so that isRunning() can still
    // be asked at the end.
    RefPtr<Sprite> keepMask(Sprite::createWithTexture(texture(10, 10)));
    Sprite* mask = keepMask.get();
    // The 10 x 10 mask is centred on its position, so (5, 5) puts its bottom-left corner on the
    // clipper's origin. In the world it then spans (100, 200) to (110, 210).
    mask->setPosition(5, 5);
    ClippingNode* clip = ClippingNode::create(mask);
    clip->setPosition(100, 200);
    clip->addChild(Sprite::createWithTexture(texture()));
    scene->addChild(clip);
    // The mask is not added with addChild, yet it must enter and exit together with the clipper.
    EXPECT_TRUE(mask->isRunning());
    frames(1);
    auto quads = renderer->opsOfKind(Kind::QUADS);
    ASSERT_GE(quads.size(), 1u);
    // The first quad of the frame is the mask, because the stencil is drawn before the content it
    // masks.
    EXPECT_NEAR(quads[0]->quads[0].bl.vertices.x, 100, 1e-4f);
    EXPECT_NEAR(quads[0]->quads[0].tr.vertices.y, 210, 1e-4f);
    clip->removeFromParent();
    EXPECT_FALSE(mask->isRunning());
}

TEST_F(RenderSubmission, DrawNodeShapes) {
    DrawNode* d = DrawNode::create();
    scene->addChild(d);
    d->drawSolidRect(Vec2(0, 0), Vec2(10, 10), Color4F(1, 0, 0, 0.5f));
    // Two triangles of three vertices; corners are not shared through indices.
    EXPECT_EQ(d->getVertices().size(), 6u);
    // Half alpha scales red to 0.5 * 255 = 127.5, which is rounded to 128, the same as the alpha.
    EXPECT_EQ(d->getVertices()[0].colors, Color4B(128, 0, 0, 128)); // premultiplied
    d->drawTriangle(Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Color4F::GREEN);
    const Vec2 poly[] = {Vec2(0, 0), Vec2(10, 0), Vec2(10, 10), Vec2(0, 10)};
    d->drawPolygon(poly, 4, Color4F::BLUE, 1, Color4F::WHITE); // 2 fill + 4 edges x 2
    d->drawDot(Vec2(50, 50), 5, Color4F::WHITE);
    d->drawSegment(Vec2(0, 0), Vec2(30, 0), 2, Color4F::WHITE);
    d->drawCircle(Vec2(0, 0), 10, 0, 12, true, Color4F::WHITE);
    d->drawRect(Vec2(0, 0), Vec2(5, 5), Color4F::WHITE);
    // Taken after the last shape and before drawing, for comparison with what the frame submits.
    size_t n = d->getVertices().size();
    EXPECT_EQ(n % 3, 0u);
    // The rectangle gives 6 vertices, the triangle 3 and the polygon (2 + 4 * 2) * 3 = 30. The
    // later shapes must add more, but how finely they are divided is left open.
    EXPECT_GT(n, 6u + 3u + 30u);
    frames(1);
    auto tris = renderer->opsOfKind(Kind::TRIANGLES);
    ASSERT_EQ(tris.size(), 1u);
    // All the shapes go out in one untextured submission, whose count is in triangles and not in
    // vertices.
    EXPECT_EQ(tris[0]->count, n / 3);
    EXPECT_EQ(tris[0]->texture, nullptr);
    d->clear();
    frames(1);
    EXPECT_EQ(renderer->frameStats().triangles, 0u);
}

// Area of the triangles (in alpha space of a 100x100 sprite at the origin).
float area(const std::vector<V3F_C4B_T2F>& v) {
    // The cross product of two sides is twice the signed area; fabs makes the winding irrelevant.
    // Overlapping triangles are counted twice, so a right total also speaks against overlap. An
    // empty list gives 0.
    float a = 0;
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        Vec2 p(v[i].vertices.x, v[i].vertices.y), q(v[i + 1].vertices.x, v[i + 1].vertices.y),
            r(v[i + 2].vertices.x, v[i + 2].vertices.y);
        a += std::fabs((q - p).cross(r - p)) / 2;
    }
    return a;
}

// A point is inside a triangle when it does not lie on different sides of its edges, whichever way
// the triangle is wound. A point on an edge gives a zero, which is neither sign, and so counts as
// covered.
bool covers(const std::vector<V3F_C4B_T2F>& v, const Vec2& pt) {
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        Vec2 p(v[i].vertices.x, v[i].vertices.y), q(v[i + 1].vertices.x, v[i + 1].vertices.y),
            r(v[i + 2].vertices.x, v[i + 2].vertices.y);
        float d1 = (q - p).cross(pt - p), d2 = (r - q).cross(pt - q), d3 = (p - r).cross(pt - r);
        bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos)) return true;
    }
    return false;
}

TEST_F(RenderSubmission, RadialProgressSweepsClockwiseFromTwelve) {
    Sprite* s = Sprite::createWithTexture(texture(100, 100));
    ProgressTimer* p = ProgressTimer::create(s);
    scene->addChild(p);
    EXPECT_EQ(p->getContentSize(), Size(100, 100));
    struct Row {
        float percent;
        float area;
        std::vector<Vec2> in, out;
    };
    // The sweep turns about the centre (50, 50). At 12.5 % it has reached the top-right corner:
    // the triangle (50, 50), (50, 100), (100, 100) has area 50 * 50 / 2 = 1250. At 25 % it is the
    // whole top-right quarter, 2500. The probe points sit just either side of the twelve and three
    // o'clock lines, or deep in a quarter.
    const std::vector<Row> rows = {
        {0, 0, {}, {Vec2(60, 90)}},
        {12.5f, 1250, {Vec2(55, 95)}, {Vec2(45, 95), Vec2(95, 55)}},
        {25, 2500, {Vec2(90, 90), Vec2(95, 55)}, {Vec2(95, 45), Vec2(10, 90)}},
        {50, 5000, {Vec2(90, 10)}, {Vec2(10, 10), Vec2(10, 90)}},
        {75, 7500, {Vec2(10, 10), Vec2(5, 45)}, {Vec2(10, 90)}},
        {100, 10000, {Vec2(10, 90), Vec2(45, 95)}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.percent);
        p->setPercentage(r.percent);
        const auto& v = p->getVertices();
        EXPECT_NEAR(area(v), r.area, 1.0f);
        for (Vec2 pt : r.in) EXPECT_TRUE(covers(v, pt)) << pt.x << "," << pt.y;
        for (Vec2 pt : r.out) EXPECT_FALSE(covers(v, pt)) << pt.x << "," << pt.y;
    }
    // Reversed, the first quarter lies left of twelve o'clock, so the top-left point is covered
    // and the top-right one is not.
    p->setReverseDirection(true);
    p->setPercentage(25);
    EXPECT_TRUE(covers(p->getVertices(), Vec2(10, 90)));
    EXPECT_FALSE(covers(p->getVertices(), Vec2(90, 90)));
    // Texture coordinates follow the sprite: the top-left corner maps to v = 0.
    p->setReverseDirection(false);
    // At 100 % the geometry reaches the corners of the sprite; the loop picks out the vertices at
    // (0, 100) among the others.
    p->setPercentage(100);
    for (const auto& vert : p->getVertices())
        if (vert.vertices.x == 0 && vert.vertices.y == 100) {
            EXPECT_FLOAT_EQ(vert.texCoords.u, 0);
            EXPECT_FLOAT_EQ(vert.texCoords.v, 0);
        }
    frames(1);
    // The timer submits its own triangles with the sprite's texture.
    auto tris = renderer->opsOfKind(Kind::TRIANGLES);
    ASSERT_EQ(tris.size(), 1u);
    EXPECT_EQ(tris[0]->texture, s->getTexture());
}

TEST_F(RenderSubmission, BarProgressGrowsFromTheMidpoint) {
    Sprite* s = Sprite::createWithTexture(texture(100, 20));
    ProgressTimer* p = ProgressTimer::create(s);
    p->setType(ProgressTimer::Type::BAR);
    // The midpoint is a fraction of the size and marks where the bar starts, here the left edge.
    // The change rate (1, 0) lets only the width follow the percentage, while the height stays
    // full.
    p->setMidpoint(Vec2(0, 0.5f));
    p->setBarChangeRate(Vec2(1, 0));
    p->setPercentage(30);
    const auto& v = p->getVertices();
    // 30 % of 100 wide by the full 20 high. The points at 29 and 31 then pin down the moving edge.
    EXPECT_NEAR(area(v), 30 * 20, 1e-2f);
    EXPECT_TRUE(covers(v, Vec2(29, 10)));
    EXPECT_FALSE(covers(v, Vec2(31, 10)));
    // The bar now spans 100 - 30 = 70 to 100, so its edge lies between the probes at 69 and 71.
    p->setMidpoint(Vec2(1, 0.5f)); // from the right
    EXPECT_TRUE(covers(p->getVertices(), Vec2(71, 10)));
    EXPECT_FALSE(covers(p->getVertices(), Vec2(69, 10)));
    // Percentages above 100 are cut back to 100.
    p->setPercentage(150);
    EXPECT_FLOAT_EQ(p->getPercentage(), 100);
}

TEST_F(RenderSubmission, NineSliceKeepsCornersAndStretchesTheMiddle) {
    Texture2D* t = texture(30, 30);
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(t, Rect(0, 0, 30, 30)));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(30, 30));
    // Without explicit insets each cap takes a third of the frame, 30 / 3 = 10.
    EXPECT_FLOAT_EQ(s->getInsetLeft(), 10);
    s->setPreferredSize(Size(100, 50));
    // Quads are laid out row by row from the bottom left, so 0 is the bottom-left corner, 4 the
    // centre and 8 the top-right corner.
    const auto& q = s->getQuads();
    ASSERT_EQ(q.size(), 9u);
    // Bottom-left corner keeps 10x10 pixels of the image's bottom-left.
    EXPECT_FLOAT_EQ(q[0].tr.vertices.x, 10);
    EXPECT_FLOAT_EQ(q[0].tr.vertices.y, 10);
    // v runs downwards over the image: its bottom edge has v = 1 and its top edge v = 0.
    EXPECT_FLOAT_EQ(q[0].bl.texCoords.v, 1.0f);
    EXPECT_FLOAT_EQ(q[0].tr.texCoords.u, 10 / 30.0f);
    // The centre stretches to 80x30.
    EXPECT_FLOAT_EQ(q[4].br.vertices.x - q[4].bl.vertices.x, 80);
    EXPECT_FLOAT_EQ(q[4].tl.vertices.y - q[4].bl.vertices.y, 30);
    // Top-right corner ends at the size.
    EXPECT_FLOAT_EQ(q[8].tr.vertices.x, 100);
    EXPECT_FLOAT_EQ(q[8].tr.vertices.y, 50);
    EXPECT_FLOAT_EQ(q[8].tr.texCoords.v, 0.0f);
    // The rectangle is the middle part, so the right cap is what remains of the frame: 30 - 5 - 20
    // = 5.
    s->setCapInsets(Rect(5, 5, 20, 20));
    EXPECT_FLOAT_EQ(s->getInsetRight(), 5);
    scene->addChild(s);
    frames(1);
    auto quads = renderer->opsOfKind(Kind::QUADS);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0]->count, 9u);
}

TEST_F(RenderSubmission, LayerColorFillsItsSizePremultiplied) {
    LayerColor* l = LayerColor::create(Color4B(200, 100, 0, 128), 50, 20);
    l->setPosition(10, 10);
    scene->addChild(l);
    frames(1);
    auto quads = renderer->opsOfKind(Kind::QUADS);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0]->texture, nullptr);
    // 200 * 128 / 255 is about 100.4 and 100 * 128 / 255 about 50.2, rounded to 100 and 50.
    EXPECT_EQ(quads[0]->quads[0].bl.colors, Color4B(100, 50, 0, 128));
    // The layer's position is its bottom-left corner, so the top right is at 10 + 50 and 10 + 20.
    EXPECT_FLOAT_EQ(quads[0]->quads[0].tr.vertices.x, 60);
    EXPECT_FLOAT_EQ(quads[0]->quads[0].tr.vertices.y, 30);
    // Created without a size, a layer takes the design resolution set up by the fixture.
    EXPECT_EQ(LayerColor::create(Color4B::RED)->getContentSize(), Size(960, 540));
}

// The area a set of upright quads covers, and whether a point lies in one.
double areaOf(const std::vector<V3F_C4B_T2F_Quad>& quads) {
    // Uses two opposite corners only, so it holds for unrotated quads; the absolute value lets
    // mirrored ones count too. Overlaps are added twice, which makes overlapping pieces fail an
    // area check.
    double a = 0;
    for (const V3F_C4B_T2F_Quad& q : quads)
        a += std::abs(double(q.tr.vertices.x - q.bl.vertices.x) * double(q.tr.vertices.y - q.bl.vertices.y));
    return a;
}
// Borders count as outside, unlike in covers(). A point on the seam between two pieces is
// therefore in neither, so probe points have to keep off the lines where a quad is cut.
bool inAny(const std::vector<V3F_C4B_T2F_Quad>& quads, Vec2 p) {
    for (const V3F_C4B_T2F_Quad& q : quads) {
        const float x0 = std::min(q.bl.vertices.x, q.tr.vertices.x), x1 = std::max(q.bl.vertices.x, q.tr.vertices.x);
        const float y0 = std::min(q.bl.vertices.y, q.tr.vertices.y), y1 = std::max(q.bl.vertices.y, q.tr.vertices.y);
        if (p.x > x0 && p.x < x1 && p.y > y0 && p.y < y1) return true;
    }
    return false;
}

// Texture coordinates run from 0 to 1 across the quad, with v = 0 at the top, so a point's u and v
// can be worked out from its position.
V3F_C4B_T2F_Quad upright(float x0, float y0, float x1, float y1) {
    V3F_C4B_T2F_Quad q;
    const Color4B c(255, 255, 255, 255);
    q.bl = {Vec3(x0, y0, 0), c, Tex2F{0, 1}};
    q.br = {Vec3(x1, y0, 0), c, Tex2F{1, 1}};
    q.tl = {Vec3(x0, y1, 0), c, Tex2F{0, 0}};
    q.tr = {Vec3(x1, y1, 0), c, Tex2F{1, 0}};
    return q;
}

TEST(CoveredRect, LeavesOutExactlyWhatTheHoleCovers) {
    struct Case {
        const char* what;
        Rect hole;
        size_t pieces;
        double area; ///< of the 100 x 50 quad at (0, 0)
    };
    // A hole wholly inside leaves 4 pieces around it, one over a corner 2, and one over a full
    // side 1. Only the overlap is subtracted: the corner hole spans 80 to 130 by 40 to 90, of
    // which 20 x 10 lies on the quad. A hole that is empty, apart or merely touching leaves the
    // quad whole as one piece.
    const Case cases[] = {
        {"no size", Rect(10, 10, 0, 0), 1, 5000},
        {"apart", Rect(200, 0, 10, 10), 1, 5000},
        {"touching an edge only", Rect(100, 0, 10, 50), 1, 5000},
        {"inside", Rect(10, 10, 20, 20), 4, 5000 - 400},
        {"whole", Rect(-5, -5, 200, 200), 0, 0},
        {"across the left side", Rect(-10, -10, 30, 100), 1, 5000 - 20 * 50},
        {"a corner", Rect(80, 40, 50, 50), 2, 5000 - 20 * 10},
        {"a band across", Rect(-10, 20, 200, 10), 2, 5000 - 100 * 10},
    };
    for (const Case& c : cases) {
        std::vector<V3F_C4B_T2F_Quad> out;
        appendOutside(upright(0, 0, 100, 50), c.hole, out);
        EXPECT_EQ(out.size(), c.pieces) << c.what;
        EXPECT_NEAR(areaOf(out), c.area, 1e-3) << c.what;
        // The points avoid the edges of the holes, where inAny() and containsPoint() could differ.
        for (Vec2 p : {Vec2(15, 15), Vec2(50, 25), Vec2(95, 45), Vec2(5, 45)}) {
            EXPECT_EQ(inAny(out, p), !c.hole.containsPoint(p)) << c.what << " at " << p.x << "," << p.y;
        }
    }
}

TEST(CoveredRect, PiecesSampleTheTextureWhereTheWholeQuadWould) {
    std::vector<V3F_C4B_T2F_Quad> out;
    appendOutside(upright(0, 0, 100, 50), Rect(25, 10, 50, 30), out);
    ASSERT_EQ(out.size(), 4u);
    for (const V3F_C4B_T2F_Quad& q : out) {
        for (const V3F_C4B_T2F* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
            // The same linear mapping as in upright(): at x = 25, u is 0.25, and at y = 10, v is
            // 0.8. A piece that kept the full 0 to 1 range would squeeze the picture.
            EXPECT_FLOAT_EQ(v->texCoords.u, v->vertices.x / 100.0f);
            EXPECT_FLOAT_EQ(v->texCoords.v, 1.0f - v->vertices.y / 50.0f);
        }
    }
}

TEST_F(RenderSubmission, NodesLeaveOutTheirCoveredRect) {
    // A colour layer, a grid sprite and a nine-slice, each with its middle
    // covered: what they submit misses the middle and keeps the rest.
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, 150), 100, 100);
    layer->setPosition(0, 0);
    layer->setCoveredRect(Rect(20, 20, 60, 60));
    Sprite* grid = Sprite::createWithTexture(texture(16, 16), Rect(0, 0, 16, 16));
    grid->setAnchorPoint(Vec2(0, 0));
    // 16 texels become 100 points, so a grid cell of 4 texels is 25 points wide on screen.
    grid->setScale(100.0f / 16.0f);
    grid->setPosition(200, 0);
    grid->setGrid(4, 4);
    // The four middle cells (50 x 50 on screen), in the sprite's own pixels;
    // cells the rectangle only touches stay.
    grid->setCoveredRect(Rect(3, 3, 10, 10));
    Scale9Sprite* plate =
        Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(texture(30, 30), Rect(0, 0, 30, 30)));
    plate->setAnchorPoint(Vec2(0, 0));
    plate->setPreferredSize(Size(100, 100));
    plate->setPosition(400, 0);
    plate->setCoveredRect(Rect(20, 20, 60, 60));
    for (Node* n : {static_cast<Node*>(layer), static_cast<Node*>(grid), static_cast<Node*>(plate)}) scene->addChild(n);
    frames(1);
    auto ops = renderer->opsOfKind(Kind::QUADS);
    ASSERT_EQ(ops.size(), 3u);
    for (size_t i = 0; i < ops.size(); ++i) {
        // The three nodes stand 200 apart and are added in that order, so op i covers x from 200 *
        // i to 200 * i + 100.
        const float x = 200.0f * static_cast<float>(i);
        EXPECT_FALSE(inAny(ops[i]->quads, Vec2(x + 55, 45))) << i;
        EXPECT_TRUE(inAny(ops[i]->quads, Vec2(x + 5, 45))) << i;
        EXPECT_TRUE(inAny(ops[i]->quads, Vec2(x + 95, 95))) << i;
        // The grid loses four cells of 25 x 25, which is 2500; the other two lose exactly 60 x 60
        // = 3600.
        EXPECT_NEAR(areaOf(ops[i]->quads), i == 1 ? 10000 - 2500 : 10000 - 3600, 1e-2) << i;
    }
    EXPECT_EQ(ops[1]->count, 12u); // 16 cells less the 4 in the middle

    // An empty rectangle switches the cut-out off again.
    layer->setCoveredRect(Rect());
    grid->setCoveredRect(Rect());
    plate->setCoveredRect(Rect());
    frames(1);
    ops = renderer->opsOfKind(Kind::QUADS);
    ASSERT_EQ(ops.size(), 3u);
    for (size_t i = 0; i < ops.size(); ++i) EXPECT_NEAR(areaOf(ops[i]->quads), 10000, 1e-2) << i;
}

TEST_F(RenderSubmission, NineSliceSaysWhereItPaintsOpaque) {
    // A 30 x 30 frame (caps of 10 texels) stretched to 100 x 100: caps of 10
    // points, a middle of 80 points for 10 texels. A linear filter reads one
    // texel past each slice, so an edge of the sprite keeps one texel of its
    // slice's scale out, and a clear texel next to a slice spoils it.
    struct Case {
        const char* what;
        int pageWidth;               ///< the frame's page; texels past x 30 are clear
        // The lambdas in the table capture nothing, so they convert to a plain function pointer.
        bool (*clear)(int x, int y); ///< clear texels of the frame (from its top left)
        uint8_t opacity;
        Rect opaque;
    };
    // The candidates are the middle column, the middle row and the centre alone. Column and row
    // are equally large here, 80 x 98, and with everything opaque the column is reported. A clear
    // bottom row spoils the column but not the row; a clear rim spoils both. The clear texel at
    // (15, 15) is in the centre slice, which all three contain, so nothing is left.
    const Case cases[] = {
        {"all opaque: the middle column", 30, [](int, int) { return false; }, 255, Rect(10, 1, 80, 98)},
        {"clear neighbours on the page are not read", 40, [](int, int) { return false; }, 255, Rect(10, 1, 80, 98)},
        {"a clear rim: the centre alone", 30, [](int x, int y) { return x == 0 || y == 0 || x == 29 || y == 29; }, 255,
         Rect(10, 10, 80, 80)},
        {"a clear last row: the middle row", 30, [](int, int y) { return y == 29; }, 255, Rect(1, 10, 98, 80)},
        {"a clear centre texel: nothing", 30, [](int x, int y) { return x == 15 && y == 15; }, 255, Rect()},
        {"half transparent: nothing", 30, [](int, int) { return false; }, 128, Rect()},
    };
    for (const Case& c : cases) {
        // Starts fully opaque and then clears all four channels of the chosen texels, since the
        // colour has to be zero too where alpha is premultiplied.
        std::vector<uint8_t> px(size_t(c.pageWidth * 30 * 4), 255);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < c.pageWidth; ++x)
                if (x >= 30 || c.clear(x, y))
                    for (int k = 0; k < 4; ++k) px[(size_t(y) * c.pageWidth + x) * 4 + k] = 0;
        Texture2D* page = Texture2D::createWithData(px.data(), c.pageWidth, 30, true);
        Scale9Sprite* plate =
            Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(page, Rect(0, 0, 30, 30)));
        plate->setPreferredSize(Size(100, 100));
        plate->setOpacity(c.opacity);
        // Worked out from the texture, size and opacity; the sprite is neither in a scene nor
        // drawn.
        const Rect r = plate->getOpaqueRect();
        EXPECT_NEAR(r.origin.x, c.opaque.origin.x, 1e-3) << c.what;
        EXPECT_NEAR(r.origin.y, c.opaque.origin.y, 1e-3) << c.what;
        EXPECT_NEAR(r.size.width, c.opaque.size.width, 1e-3) << c.what;
        EXPECT_NEAR(r.size.height, c.opaque.size.height, 1e-3) << c.what;
    }
}

TEST_F(RenderSubmission, NineSliceLeavesOutEveryCoveredRect) {
    // The fixed rectangle and the moving ones together; a hole over the fixed
    // one's edge and one apart from the sprite change nothing more.
    Scale9Sprite* plate =
        Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(texture(30, 30), Rect(0, 0, 30, 30)));
    plate->setAnchorPoint(Vec2(0, 0));
    plate->setPreferredSize(Size(100, 100));
    plate->setCoveredRect(Rect(10, 10, 20, 20));
    // The second rectangle overlaps the fixed one in the 10 x 10 square from (20, 20) to (30, 30),
    // which must be taken away once only.
    plate->setCoveredRects({Rect(50, 50, 30, 10), Rect(20, 20, 20, 20), Rect(300, 300, 10, 10)});
    scene->addChild(plate);
    frames(1);
    auto ops = renderer->opsOfKind(Kind::QUADS);
    ASSERT_EQ(ops.size(), 1u);
    // 400 + 300 + 400 less their overlap of 100.
    EXPECT_NEAR(areaOf(ops[0]->quads), 10000 - 1000, 1e-2);
    for (Vec2 p : {Vec2(15, 15), Vec2(35, 35), Vec2(60, 55)}) EXPECT_FALSE(inAny(ops[0]->quads, p));
    for (Vec2 p : {Vec2(5, 5), Vec2(45, 15), Vec2(60, 65), Vec2(95, 95)}) EXPECT_TRUE(inAny(ops[0]->quads, p));

    // Emptying the list leaves the fixed rectangle in force: 20 x 20 = 400 stays cut out.
    plate->setCoveredRects({});
    frames(1);
    ops = renderer->opsOfKind(Kind::QUADS);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_NEAR(areaOf(ops[0]->quads), 10000 - 400, 1e-2);
}

TEST_F(RenderSubmission, SpritesWholeUnderTheHiddenRectAreLeftOut) {
    // Inside whole (upright and turned), across its edge, touching it from
    // inside, and apart: only the first two and the touching one are hidden.
    struct Case {
        const char* what;
        Vec2 at;
        float rotation;
        bool hidden;
    };
    // The hidden rectangle spans 100 to 300 both ways. An 8 x 8 sprite centred on 104 begins
    // exactly at 100 and still counts as inside; centred on 101 it begins at 97 and must be drawn
    // whole.
    const Case cases[] = {
        {"inside", Vec2(150, 150), 0, true},          {"inside, turned", Vec2(200, 200), 30, true},
        {"touching inside", Vec2(104, 104), 0, true}, {"across the edge", Vec2(101, 150), 0, false},
        {"apart", Vec2(400, 400), 0, false},
    };
    Texture2D* page = texture(8, 8);
    std::vector<Sprite*> sprites;
    for (const Case& c : cases) {
        Sprite* s = Sprite::createWithTexture(page, Rect(0, 0, 8, 8));
        s->setPosition(c.at);
        s->setRotation(c.rotation);
        scene->addChild(s);
        sprites.push_back(s);
    }
    renderer->setHiddenRect(Rect(100, 100, 200, 200));
    frames(1);
    auto ops = renderer->opsOfKind(Kind::QUADS);
    for (const Case& c : cases) {
        bool drawn = false;
        // The sprites stand apart from each other, so a quad over a sprite's centre can only be
        // its own.
        for (const auto* op : ops) drawn = drawn || inAny(op->quads, c.at);
        EXPECT_EQ(drawn, !c.hidden) << c.what;
    }
    // The rectangle stays set from frame to frame, so it is cleared explicitly. After that each
    // sprite is submitted separately, although they share a texture.
    renderer->setHiddenRect(Rect());
    frames(1);
    EXPECT_EQ(renderer->opsOfKind(Kind::QUADS).size(), std::size(cases));
}

} // namespace
} // namespace kelp
