// The GLES2 backend on a real context: batching, textures, programs,
// clipping and read-back, checked through counters and read-back pixels.
#include "GLTestSupport.h"
#include "kelp/app/Director.h"
#include "kelp/base/Ref.h"
#include "kelp/renderer/GLProgram.h"
#include "kelp/textures/Texture2D.h"
#include <cmath>
#include <functional>
#include <string>

using namespace kelp;
using gltest::Frame;
using gltest::quad;

namespace {

// Checks a GL renderer by drawing small frames and comparing both its counters and the pixels it
// produced. A test opens a frame with begin, submits quads, triangles or clip layers, and closes
// it with endFrame or endAndRead; lastFrameStats is looked at after that. The view and its
// renderer outlive the single test, so SetUp and TearDown put back the offscreen switch, and SetUp
// the clock. The clip tests share the order beginStencil, mask drawing, endStencil, content,
// endClip.
class GLRendererTest : public ::testing::Test {
protected:
    // The macro's skip returns from this method before r is set. GoogleTest then leaves out the
    // test body but still runs TearDown, so r can be null there.
    void SetUp() override {
        GLTEST_REQUIRE_CONTEXT();
        r = gltest::sharedView()->getRenderer();
        // Dying textures and programs tell the director's renderer.
        Director::getInstance()->setRenderer(r);
        r->setOffscreen(false);
        r->setTime(0);
    }
    void TearDown() override {
        if (r) r->setOffscreen(false);
        // Has to come before the director loses its renderer: objects that die with the pool still
        // report to it.
        AutoreleasePool::current().drain();
        Director::getInstance()->setRenderer(nullptr);
    }
    // The projection spans 960 x 540 design units and so does the viewport size, so one unit is
    // one pixel and expected positions can be written as plain coordinates.
    void begin(Color4F clear = Color4F(0, 0, 0, 1)) { r->beginFrame(clear, gltest::projection960(), Size(960, 540)); }
    Frame endAndRead() {
        r->endFrame();
        return gltest::readFrame(*r);
    }
    // Submits a single quad per call, so any merging seen in the counters is the renderer's work.
    // Callers often pass a temporary quad that is gone before endFrame, so the tests count on
    // drawQuads not needing the pointer after it returns.
    void drawQuad(Texture2D* t, const V3F_C4B_T2F_Quad& q, GLProgram* p = nullptr,
                  BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED) {
        QuadCommand c;
        c.texture = t;
        c.program = p;
        c.blend = blend;
        c.quads = &q;
        c.quadCount = 1;
        r->drawQuads(c);
    }
    // A solid texture, kept alive by the test.
    RefPtr<Texture2D> solid(Color4B c, int w = 4, int h = 4) {
        // Four bytes per pixel, 64 for the default 4 x 4. The channels are stored as given, so a
        // translucent colour must come in already multiplied by its alpha, such as (0, 0, 128,
        // 128) for half-transparent blue.
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = c.r;
            px[i + 1] = c.g;
            px[i + 2] = c.b;
            px[i + 3] = c.a;
        }
        return RefPtr<Texture2D>(Texture2D::createWithData(px.data(), w, h, true));
    }

    GLRenderer* r = nullptr;
};

TEST_F(GLRendererTest, ConsecutiveCompatibleSubmissionsMergeIntoOneDraw) {
    auto a = solid(Color4B::RED), b = solid(Color4B::GREEN);
    struct Step {
        Texture2D* texture;
        BlendFunc blend;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        size_t draws;
    };
    const BlendFunc pm = BlendFunc::ALPHA_PREMULTIPLIED, add = BlendFunc::ADDITIVE;
    // A run ends whenever texture or blend differs from the submission just before it. For a, b, a
    // that means 3 draws, since the third quad may not jump back to join the first; for pm, add,
    // add it means 2.
    const std::vector<Case> cases = {
        {"one texture", {{a.get(), pm}, {a.get(), pm}, {a.get(), pm}}, 1},
        {"texture change", {{a.get(), pm}, {a.get(), pm}, {b.get(), pm}}, 2},
        {"back and forth", {{a.get(), pm}, {b.get(), pm}, {a.get(), pm}}, 3},
        {"blend change", {{a.get(), pm}, {a.get(), add}, {a.get(), add}}, 2},
        {"untextured runs merge", {{nullptr, pm}, {nullptr, pm}}, 1},
        {"textured then untextured", {{a.get(), pm}, {nullptr, pm}, {a.get(), pm}}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        begin();
        float x = 0;
        for (const Step& s : c.steps) {
            drawQuad(s.texture, quad(x, 0, 10, 10), nullptr, s.blend);
            // Quads are 10 wide and 12 apart, so none overlap. Submission order is still expected
            // to hold, even where reordering could not change the picture.
            x += 12;
        }
        r->endFrame();
        EXPECT_EQ(r->lastFrameStats().drawCalls, c.draws);
        // Merging lowers the number of draws but must not lose a submission, so the quad count
        // equals the number of steps in every case.
        EXPECT_EQ(r->lastFrameStats().quads, c.steps.size());
    }
}

TEST_F(GLRendererTest, TrianglesJoinQuadRunsWithTheSameState) {
    auto a = solid(Color4B::RED);
    begin();
    drawQuad(a.get(), quad(0, 0, 10, 10));
    // Its texture is that of the quads on both sides and its blend is left at the default. Coming
    // through another call must not end the run.
    V3F_C4B_T2F v[3] = {{Vec3(20, 0, 0), Color4B::WHITE, {0, 0}},
                        {Vec3(30, 0, 0), Color4B::WHITE, {1, 0}},
                        {Vec3(25, 10, 0), Color4B::WHITE, {0, 1}}};
    const uint16_t idx[3] = {0, 1, 2};
    TrianglesCommand t;
    t.texture = a.get();
    t.vertices = v;
    t.vertexCount = 3;
    t.indices = idx;
    t.indexCount = 3;
    r->drawTriangles(t);
    drawQuad(a.get(), quad(40, 0, 10, 10));
    r->endFrame();
    EXPECT_EQ(r->lastFrameStats().drawCalls, 1u);
    // Two quads of two triangles each, plus the single one: 2 + 1 + 2 = 5.
    EXPECT_EQ(r->lastFrameStats().triangles, 5u);
}

TEST_F(GLRendererTest, LongRunsSplitOnlyAtTheSixteenBitIndexLimit) {
    auto a = solid(Color4B::WHITE);
    std::vector<V3F_C4B_T2F_Quad> quads;
    // Lays the quads out in rows of 960, one unit wide, with rows 2 units apart. Index 19999 falls
    // in column 799 of row 20, which is y = 40.
    for (int i = 0; i < 20000; ++i) quads.push_back(quad(float(i % 960), float((i / 960) * 2), 1, 1));
    begin();
    QuadCommand c;
    c.texture = a.get();
    c.quads = quads.data();
    c.quadCount = quads.size();
    r->drawQuads(c);
    Frame f = endAndRead();
    // A 16-bit index reaches 65536 vertices. At four vertices a quad that is 16384 quads per draw,
    // which leaves 3616 of the 20000 for a second one.
    EXPECT_EQ(r->lastFrameStats().drawCalls, 2u); // 16384 + 3616
    EXPECT_EQ(r->lastFrameStats().quads, 20000u);
    // The last quad (index 19999) made it to the screen.
    EXPECT_TRUE(gltest::near(f.at(19999 % 960, (19999 / 960) * 2), Color4B::WHITE)) << gltest::str(f.at(799, 40));
}

TEST_F(GLRendererTest, DrawsWhereTheProjectionSaysWithRowsTopFirst) {
    auto red = solid(Color4B::RED);
    begin(Color4F(0, 0, 1, 1));
    drawQuad(red.get(), quad(0, 0, 100, 50)); // bottom-left corner of the design area
    Frame f = endAndRead();
    ASSERT_EQ(f.width, 960);
    ASSERT_EQ(f.height, 540);
    EXPECT_GT(f.fraction(Rect(0, 0, 100, 50), Color4B::RED), 0.99);
    EXPECT_GT(f.fraction(Rect(100, 50, 860, 490), Color4B::BLUE), 0.99);
    // Row 0 of the read-back is the top of the screen.
    const uint8_t* topLeft = &f.rgba[0];
    // The clear colour shows here because the red quad sits at the bottom. If the rows came back
    // bottom first, this blue check and the red one below would both fail.
    EXPECT_EQ(topLeft[2], 255);
    const uint8_t* bottomLeft = &f.rgba[static_cast<size_t>(539) * 960 * 4];
    EXPECT_EQ(bottomLeft[0], 255);
}

// GLES2 samples a texture of such a size only with clamped edges and without mipmaps; otherwise it
// reads as black, which the colour checks would catch.
TEST_F(GLRendererTest, NonPowerOfTwoTexturesUploadLazilyAndFollowTheirVersion) {
    // 3 x 5: top row red, the rest green. v = 0 is the image's top row.
    std::vector<uint8_t> px(3 * 5 * 4, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x) {
            uint8_t* p = &px[(y * 3 + x) * 4];
            p[0] = y == 0 ? 255 : 0;
            p[1] = y == 0 ? 0 : 255;
            p[3] = 255;
        }
    RefPtr<Texture2D> t(Texture2D::createWithData(px.data(), 3, 5, true));
    // Without smoothing, each texel becomes a flat 10 x 10 block on the 30 x 50 quad. The red row
    // then covers y 140 to 150, so (115, 145) lies in it and (115, 110) lies well inside the
    // green.
    t->setAliasTexParameters();
    // A handle of 0 means there is no GL texture yet. Creating the texture object must not upload
    // anything; the first draw does.
    EXPECT_EQ(t->rendererHandle, 0u);
    begin();
    drawQuad(t.get(), quad(100, 100, 30, 50));
    Frame f = endAndRead();
    EXPECT_NE(t->rendererHandle, 0u);
    EXPECT_EQ(r->lastFrameStats().textureUploads, 1u);
    EXPECT_TRUE(gltest::near(f.at(115, 145), Color4B::RED)) << gltest::str(f.at(115, 145));
    EXPECT_TRUE(gltest::near(f.at(115, 110), Color4B::GREEN)) << gltest::str(f.at(115, 110));

    // Same version: no upload. New pixels: uploaded again.
    begin();
    drawQuad(t.get(), quad(100, 100, 30, 50));
    r->endFrame();
    EXPECT_EQ(r->lastFrameStats().textureUploads, 0u);
    std::vector<uint8_t> blue(3 * 5 * 4, 0);
    for (size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = blue[i + 3] = 255;
    // The size stays 3 x 5, so only the changed content can tell the renderer that its uploaded
    // copy is stale.
    t->updateWithData(blue.data(), 3, 5, true);
    begin();
    drawQuad(t.get(), quad(100, 100, 30, 50));
    f = endAndRead();
    EXPECT_EQ(r->lastFrameStats().textureUploads, 1u);
    EXPECT_TRUE(gltest::near(f.at(115, 145), Color4B::BLUE));
}

TEST_F(GLRendererTest, ReleasedTexturesAreFreedAndUploadAgainWhenDrawn) {
    auto t = solid(Color4B::GREEN);
    begin();
    drawQuad(t.get(), quad(0, 0, 10, 10));
    r->endFrame();
    ASSERT_NE(t->rendererHandle, 0u);
    // Frees the GL side while the test still holds the texture object. The handle must go back to
    // 0, or the next frame would draw with a deleted texture instead of uploading again.
    r->releaseTexture(t.get());
    EXPECT_EQ(t->rendererHandle, 0u);
    begin();
    drawQuad(t.get(), quad(0, 0, 10, 10));
    Frame f = endAndRead();
    EXPECT_EQ(r->lastFrameStats().textureUploads, 1u);
    EXPECT_TRUE(gltest::near(f.at(5, 5), Color4B::GREEN));
}

TEST_F(GLRendererTest, TexturesThatDropTheirPixelsDoSoAfterUpload) {
    auto t = solid(Color4B::RED);
    t->setKeepPixels(false);
    begin();
    drawQuad(t.get(), quad(0, 0, 10, 10));
    Frame f = endAndRead();
    // The red pixel below matters as much as this check: the pixels may go only once the GL copy
    // exists, or the quad would have nothing to show.
    EXPECT_TRUE(t->getPixels().empty());
    EXPECT_TRUE(gltest::near(f.at(5, 5), Color4B::RED));
}

TEST_F(GLRendererTest, OpaqueBlendReplacesAndPremultipliedBlendMixes) {
    // Half-transparent white, premultiplied: (128,128,128,128).
    auto half = solid(Color4B(128, 128, 128, 128));
    begin(Color4F(1, 0, 0, 1));
    drawQuad(half.get(), quad(0, 0, 50, 50), nullptr, BlendFunc::ALPHA_PREMULTIPLIED);
    drawQuad(half.get(), quad(100, 0, 50, 50), nullptr, BlendFunc::DISABLE);
    Frame f = endAndRead();
    // Premultiplied blending adds the source to what is left of the background. Red gives 128 +
    // 255 * 127 / 255 = 255, while green and blue give 128 + 0 = 128.
    EXPECT_TRUE(gltest::near(f.at(25, 25), Color4B(255, 128, 128, 255), 3)) << gltest::str(f.at(25, 25));
    EXPECT_TRUE(gltest::near(f.at(125, 25), Color4B(128, 128, 128, 255), 3)) << gltest::str(f.at(125, 25));
}

TEST_F(GLRendererTest, OpaqueRunsSkipBlendingWithoutChangingThePicture) {
    auto opaque = solid(Color4B(0, 0, 255, 255));
    auto translucent = solid(Color4B(0, 0, 128, 128));
    struct Case {
        const char* name;
        Texture2D* texture;
        Color4B vertex;
        BlendFunc blend;
        bool unblended;
    };
    // A quad may skip blending when texture and vertex alpha are both full and the blend then
    // amounts to a plain replacement. Both alpha blends do at alpha 1, as the background's factor
    // becomes 0. Additive never does, because it keeps the background.
    const std::vector<Case> cases = {
        {"opaque texture", opaque.get(), Color4B::WHITE, BlendFunc::ALPHA_PREMULTIPLIED, true},
        {"opaque texture, straight alpha blend", opaque.get(), Color4B::WHITE, BlendFunc::ALPHA_NON_PREMULTIPLIED,
         true},
        {"opaque colour layer", nullptr, Color4B(0, 0, 255, 255), BlendFunc::ALPHA_PREMULTIPLIED, true},
        {"fading sprite", opaque.get(), Color4B(128, 128, 128, 128), BlendFunc::ALPHA_PREMULTIPLIED, false},
        {"translucent texture", translucent.get(), Color4B::WHITE, BlendFunc::ALPHA_PREMULTIPLIED, false},
        {"additive", opaque.get(), Color4B::WHITE, BlendFunc::ADDITIVE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        begin(Color4F(1, 0, 0, 1));
        drawQuad(c.texture, quad(0, 0, 40, 40, c.vertex), nullptr, c.blend);
        Frame f = endAndRead();
        EXPECT_EQ(r->lastFrameStats().unblendedQuads, c.unblended ? 1u : 0u);
        if (c.unblended) {
            // The background is red, so any leftover of it would show in the first channel. That
            // is why the tolerance is just 1.
            EXPECT_TRUE(gltest::near(f.at(20, 20), Color4B(0, 0, 255, 255), 1)) << gltest::str(f.at(20, 20));
        }
    }
}

TEST_F(GLRendererTest, LargeQuadsOverOpaqueTexelsOfAPageSkipBlending) {
    // A 64x16 page: the left half opaque blue, the right half clear.
    std::vector<uint8_t> px(64 * 16 * 4, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * 64 + x) * 4];
            p[2] = p[3] = 255;
        }
    RefPtr<Texture2D> page(Texture2D::createWithData(px.data(), 64, 16, true));
    // Narrows a quad to the columns between u0 and u1; v still covers the full height of the page.
    auto part = [](float x, float y, float w, float h, float u0, float u1, Color4B c = Color4B::WHITE) {
        V3F_C4B_T2F_Quad q = quad(x, y, w, h, c);
        q.tl.texCoords.u = q.bl.texCoords.u = u0;
        q.tr.texCoords.u = q.br.texCoords.u = u1;
        return q;
    };
    // On the 64 wide page, u 0.1 to 0.4 covers texels 6.4 to 25.6, well inside the opaque 0 to 32.
    // Ending at 31.5 is too far: half a texel of filter reach touches 32, where the clear half
    // starts. The small case has the same texels and differs only in its size on screen.
    struct Case {
        const char* name;
        V3F_C4B_T2F_Quad q;
        bool unblended;
    } cases[] = {
        {"large, opaque texels", part(0, 0, 200, 200, 0.1f, 0.4f), true},
        {"the filter reaches the clear half", part(0, 0, 200, 200, 0.1f, 31.5f / 64), false},
        {"small", part(0, 0, 40, 40, 0.1f, 0.4f), false},
        {"fading", part(0, 0, 200, 200, 0.1f, 0.4f, Color4B(128, 128, 128, 128)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        begin(Color4F(1, 0, 0, 1));
        // The same run also holds a quad over the clear half, which keeps blending.
        const V3F_C4B_T2F_Quad run[2] = {c.q, part(300, 0, 200, 200, 0.6f, 0.9f)};
        QuadCommand cmd;
        cmd.texture = page.get();
        cmd.quads = run;
        cmd.quadCount = 2;
        r->drawQuads(cmd);
        Frame f = endAndRead();
        // At most 1, although the run holds two quads: the choice is made per quad, not for the
        // whole run.
        EXPECT_EQ(r->lastFrameStats().unblendedQuads, c.unblended ? 1u : 0u);
        // The second quad covers x 300 to 500 with clear texels. Drawn without blending it would
        // turn this point black instead of leaving the red background.
        EXPECT_TRUE(gltest::near(f.at(400, 100), Color4B(255, 0, 0, 255), 1)) << gltest::str(f.at(400, 100));
        if (c.unblended) {
            EXPECT_TRUE(gltest::near(f.at(100, 100), Color4B(0, 0, 255, 255), 1)) << gltest::str(f.at(100, 100));
        }
    }
}

// Two frames tell built-in values from the program's own. Subtracting u_CosTime.x from itself in
// the shader adds nothing to the colour but makes the shader refer to that uniform as well.
TEST_F(GLRendererTest, CustomProgramGetsBuiltinsAndItsOwnUniforms) {
    // Red from u_Time.y (seconds since first use) / 10, green from the
    // program's own uniform, blue from u_SinTime.w, alpha from the texture.
    const char* fsh = R"(varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_Texture0;
uniform vec4 u_Time;
uniform vec4 u_SinTime;
uniform vec4 u_CosTime;
uniform float u_green;
void main() {
    float a = texture2D(u_Texture0, v_texCoord).a;
    gl_FragColor = vec4(u_Time.y / 10.0, u_green, u_SinTime.w, a) + vec4(0.0, 0.0, 0.0, u_CosTime.x - u_CosTime.x);
}
)";
    const char* vsh = R"(attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";
    RefPtr<GLProgram> p(GLProgram::createWithByteArrays(vsh, fsh));
    ASSERT_TRUE(p);
    p->setUniformsForBuiltins();
    // Set before the program has been built, since the first draw does that. The value has to be
    // kept until then.
    p->setUniformFloat("u_green", 0.5f);
    auto t = solid(Color4B::WHITE);

    // The program's time counts from its first use, not from the renderer's clock. With the clock
    // at 10 its time is 0, so red and blue are 0 and green is 0.5 * 255, about 128.
    r->setTime(10.0); // first use: t = 0
    begin();
    drawQuad(t.get(), quad(0, 0, 20, 20), p.get());
    Frame f = endAndRead();
    EXPECT_FALSE(p->failed);
    EXPECT_NE(p->rendererHandle, 0u);
    EXPECT_TRUE(gltest::near(f.at(10, 10), Color4B(0, 128, 0, 255), 3)) << gltest::str(f.at(10, 10));

    r->setTime(12.0); // t = 2: red 0.2, blue sin(2)
    // Changes a uniform of a program that is already built. It must reach the next frame without a
    // rebuild, which the build counter confirms.
    p->setUniformFloat("u_green", 1.0f);
    begin();
    drawQuad(t.get(), quad(0, 0, 20, 20), p.get());
    f = endAndRead();
    // sin(2) is about 0.909, which gives 232. Red is 2 / 10 * 255 = 51.
    const auto blue = static_cast<uint8_t>(std::lround(std::sin(2.0) * 255));
    EXPECT_TRUE(gltest::near(f.at(10, 10), Color4B(51, 255, blue, 255), 3)) << gltest::str(f.at(10, 10));
    EXPECT_EQ(r->lastFrameStats().programBuilds, 0u); // built once, in the first frame
}

TEST_F(GLRendererTest, BrokenProgramLogsItsInfoLogAndFallsBackToTheDefault) {
    const char* vsh =
        "attribute vec4 a_position; uniform mat4 u_MVPMatrix; void main() { gl_Position = u_MVPMatrix * a_position; }";
    const char* fsh = "void main() { gl_FragColor = vec4(1.0) this is not glsl; }";
    RefPtr<GLProgram> p(GLProgram::createWithByteArrays(vsh, fsh));
    ASSERT_TRUE(p);
    auto t = solid(Color4B::GREEN);
    // Must exist before the first draw, because the program is compiled there and the error is
    // logged at that point.
    gltest::LogCapture log;
    begin();
    drawQuad(t.get(), quad(0, 0, 20, 20), p.get());
    drawQuad(t.get(), quad(30, 0, 20, 20), p.get()); // not rebuilt: failed once
    Frame f = endAndRead();
    EXPECT_TRUE(p->failed);
    EXPECT_TRUE(log.contains("failed to build")) << (log.lines.empty() ? "" : log.lines.back());
    EXPECT_TRUE(log.contains("fragment shader"));
    // Two quads asked for the program but one failure is counted: the failed flag keeps the second
    // draw from compiling it again.
    EXPECT_EQ(r->lastFrameStats().programFailures, 1u);
    // Drawn with the default textured program instead.
    EXPECT_TRUE(gltest::near(f.at(10, 10), Color4B::GREEN)) << gltest::str(f.at(10, 10));
    EXPECT_TRUE(gltest::near(f.at(40, 10), Color4B::GREEN));
}

TEST_F(GLRendererTest, FragmentSourcesGetTheDefaultPrecision) {
    // No precision statement of its own: compiles only with the prepended one.
    const char* vsh =
        "attribute vec4 a_position; uniform mat4 u_MVPMatrix; void main() { gl_Position = u_MVPMatrix * a_position; }";
    // GLSL ES has no default precision for floats in fragment shaders, so this float uniform alone
    // would stop the compile.
    const char* fsh = "uniform float u_level; void main() { gl_FragColor = vec4(u_level, 0.0, 0.0, 1.0); }";
    RefPtr<GLProgram> p(GLProgram::createWithByteArrays(vsh, fsh));
    p->setUniformFloat("u_level", 1.0f);
    // Asks for the program object directly, so the build is checked without a frame or a draw.
    EXPECT_NE(r->programObjectFor(p.get()), 0u);
    EXPECT_FALSE(p->failed);
}

TEST_F(GLRendererTest, BadTriangleIndicesAreSkippedWithALogLine) {
    V3F_C4B_T2F v[3] = {};
    // With three vertices the highest valid index is 2. The single 7 rejects the whole command,
    // hence no draw call at all.
    const uint16_t idx[3] = {0, 1, 7};
    TrianglesCommand t;
    t.vertices = v;
    t.vertexCount = 3;
    t.indices = idx;
    t.indexCount = 3;
    gltest::LogCapture log;
    begin();
    r->drawTriangles(t);
    r->endFrame();
    EXPECT_EQ(r->lastFrameStats().drawCalls, 0u);
    EXPECT_TRUE(log.contains("past its 3 vertices"));
}

// --- Clipping -------------------------------------------------------------------

constexpr Color4B kBack(0, 0, 0, 255);
// Differs from the background in all three colour channels, so near and fraction, which ignore
// alpha, cannot confuse the two.
constexpr Color4B kFill(255, 255, 255, 255);

// An upright untextured rectangle clips by scissor; a textured mask, even a
// solid one, goes through the stencil. Both must clip alike.
enum class Mask { Scissor, Stencil };

class GLClipTest : public GLRendererTest {
protected:
    // A skip in the base method returns from that method only, so this one carries on and has to
    // test r itself.
    void SetUp() override {
        GLRendererTest::SetUp();
        if (r) white = solid(Color4B::WHITE);
    }
    // Leaves the clip open: the caller draws its content next and must close it with one endClip
    // per call.
    void mask(Mask kind, float x, float y, float w, float h) {
        r->beginStencil(false, 1.0f);
        drawQuad(kind == Mask::Stencil ? white.get() : nullptr, quad(x, y, w, h));
        r->endStencil();
    }
    RefPtr<Texture2D> white;
};

TEST_F(GLClipTest, ClipShowsContentOnlyInsideTheMask) {
    for (Mask kind : {Mask::Scissor, Mask::Stencil}) {
        SCOPED_TRACE(kind == Mask::Scissor ? "scissor" : "stencil");
        begin();
        mask(kind, 100, 100, 200, 100);
        drawQuad(nullptr, quad(0, 0, 960, 540, kFill));
        r->endClip();
        Frame f = endAndRead();
        // The two background checks stay 10 units clear of the mask, and the last check looks at
        // the edge itself. Its 203 x 103 window holds 20909 pixels, of which exactly 20000 may be
        // filled, so a single stray pixel fails it.
        EXPECT_GT(f.fraction(Rect(100, 100, 200, 100), kFill), 0.99);
        EXPECT_GT(f.fraction(Rect(0, 0, 90, 540), kBack), 0.99);
        EXPECT_GT(f.fraction(Rect(310, 0, 650, 540), kBack), 0.99);
        // Exactly the pixels the mask's triangles would have covered.
        EXPECT_NEAR(f.fraction(Rect(99, 99, 203, 103), kFill), 200.0 * 100.0 / (203.0 * 103.0), 1e-9);
        // Both routes must give the same picture, so only these counters can tell which one was
        // taken.
        EXPECT_EQ(r->lastFrameStats().stencilLayers, kind == Mask::Stencil ? 1u : 0u);
        EXPECT_EQ(r->lastFrameStats().scissorLayers, kind == Mask::Scissor ? 1u : 0u);
    }
}

TEST_F(GLClipTest, MasksThatAreNoUprightRectangleKeepTheStencil) {
    const float c = std::cos(0.3f), sn = std::sin(0.3f);
    // Turns a point by 0.3 radians around the middle of the screen, (480, 270).
    auto turned = [&](float x, float y) { return Vec3(480 + c * x - sn * y, 270 + sn * x + c * y, 0); };
    V3F_C4B_T2F_Quad tilted = quad(0, 0, 1, 1);
    tilted.tl.vertices = turned(-100, 50), tilted.bl.vertices = turned(-100, -50);
    tilted.tr.vertices = turned(100, 50), tilted.br.vertices = turned(100, -50);
    // Two triangles over the same half of a rectangle leave its other half open.
    const V3F_C4B_T2F half[6] = {{Vec3(100, 100, 0), kFill, {}}, {Vec3(300, 100, 0), kFill, {}},
                                 {Vec3(300, 200, 0), kFill, {}}, {Vec3(100, 100, 0), kFill, {}},
                                 {Vec3(300, 200, 0), kFill, {}}, {Vec3(300, 100, 0), kFill, {}}};
    // Upright and untextured, so its shape would suit a scissor. Its alpha is 100 / 255, about
    // 0.39, which is below the 0.5 threshold, so no pixel of it counts and nothing may show
    // through.
    V3F_C4B_T2F_Quad faint = quad(100, 100, 200, 100, Color4B(0, 0, 0, 100));
    struct Case {
        const char* name;
        std::function<void()> draw;
        float threshold;
    } cases[] = {
        {"turned", [&] { drawQuad(nullptr, tilted); }, 1.0f},
        {"half covered",
         [&] {
             TrianglesCommand t;
             t.vertices = half;
             t.vertexCount = 6;
             // Sent without indices, so the six vertices are taken in order as two triangles.
             // Their areas add up to 20000, the same as the full 200 x 100 rectangle, so neither
             // the total area nor the bounds reveal the open half.
             r->drawTriangles(t);
         },
         1.0f},
        {"below the alpha threshold", [&] { drawQuad(nullptr, faint); }, 0.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        begin();
        r->beginStencil(false, k.threshold);
        k.draw();
        r->endStencil();
        drawQuad(nullptr, quad(0, 0, 960, 540, kFill));
        r->endClip();
        Frame f = endAndRead();
        EXPECT_EQ(r->lastFrameStats().scissorLayers, 0u);
        EXPECT_EQ(r->lastFrameStats().stencilLayers, 1u);
        // Compared as std::string, because comparing the char pointers would compare addresses.
        if (std::string(k.name) == "half covered") {
            // The edge runs from (100, 100) to (300, 200). At x = 260 it is at y = 180, above this
            // square; at x = 140 it is at y = 120, below the next one.
            EXPECT_GT(f.fraction(Rect(260, 110, 30, 30), kFill), 0.99); // the covered corner
            EXPECT_GT(f.fraction(Rect(110, 160, 30, 30), kBack), 0.99); // the open one
        } else if (std::string(k.name) == "below the alpha threshold") {
            EXPECT_GT(f.fraction(Rect(110, 110, 180, 80), kBack), 0.99);
        } else {
            EXPECT_TRUE(gltest::near(f.at(480, 270), kFill));
            // The turned mask's bounds reach about 110 units sideways and 77 up and down. This
            // point, 95 left and 60 below the centre, lies inside those bounds but outside the
            // mask, so a scissor around the bounds would wrongly fill it.
            EXPECT_TRUE(gltest::near(f.at(380 + 5, 270 - 60), kBack)); // outside the turned corner
        }
    }
}

TEST_F(GLRendererTest, InvertedClipLeavesAHole) {
    begin();
    r->beginStencil(true, 1.0f);
    drawQuad(nullptr, quad(400, 200, 100, 100));
    r->endStencil();
    drawQuad(nullptr, quad(0, 0, 960, 540, kFill));
    r->endClip();
    drawQuad(nullptr, quad(0, 0, 10, 10, Color4B::RED)); // after the clip: unclipped
    Frame f = endAndRead();
    // The hole is checked 5 units in from its edges, and the fill in an area well away from it.
    EXPECT_GT(f.fraction(Rect(405, 205, 90, 90), kBack), 0.99);
    EXPECT_GT(f.fraction(Rect(20, 20, 300, 300), kFill), 0.99);
    EXPECT_TRUE(gltest::near(f.at(5, 5), Color4B::RED));
}

TEST_F(GLClipTest, NestedClipsIntersectAndUnwindInOrder) {
    for (Mask outer : {Mask::Scissor, Mask::Stencil}) {
        for (Mask inner : {Mask::Scissor, Mask::Stencil}) {
            SCOPED_TRACE(std::string(outer == Mask::Scissor ? "scissor" : "stencil") + " around " +
                         (inner == Mask::Scissor ? "scissor" : "stencil"));
            begin();
            mask(outer, 100, 100, 400, 300); // outer: x 100..500
            drawQuad(nullptr, quad(0, 0, 960, 540, Color4B::BLUE));
            mask(inner, 300, 0, 400, 540); // inner: x 300..700
            // Both kinds of layer count towards the depth, so it is 2 in all four combinations.
            EXPECT_EQ(r->stencilDepth(), 2);
            drawQuad(nullptr, quad(0, 0, 960, 540, Color4B::RED));
            // Removes the inner layer only. The green strip drawn next lies inside the inner mask
            // for x 300 to 700, so it would show there if the outer layer had been removed
            // instead.
            r->endClip();
            // The outer clip again: y 0..20 lies outside it.
            drawQuad(nullptr, quad(0, 0, 960, 20, Color4B::GREEN));
            r->endClip();
            EXPECT_EQ(r->stencilDepth(), 0);
            drawQuad(nullptr, quad(900, 500, 10, 10, Color4B::GREEN)); // unclipped again
            Frame f = endAndRead();
            // The masks overlap in x 300 to 500, y 100 to 400. The three regions checked here keep
            // 10 units away from the mask edges.
            EXPECT_GT(f.fraction(Rect(310, 110, 180, 280), Color4B::RED), 0.99);  // both
            EXPECT_GT(f.fraction(Rect(110, 110, 180, 280), Color4B::BLUE), 0.99); // outer only
            EXPECT_GT(f.fraction(Rect(510, 110, 180, 280), kBack), 0.99);         // inner only
            EXPECT_GT(f.fraction(Rect(0, 0, 960, 20), kBack), 0.99);
            EXPECT_TRUE(gltest::near(f.at(905, 505), Color4B::GREEN));
        }
    }
}

TEST_F(GLRendererTest, AlphaThresholdCountsOnlyOpaqueEnoughMaskPixels) {
    // Left half opaque, right half transparent.
    std::vector<uint8_t> px(8 * 2 * 4, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) std::fill_n(&px[(y * 8 + x) * 4], 4, uint8_t(255));
    RefPtr<Texture2D> mask(Texture2D::createWithData(px.data(), 8, 2, true));
    // Smoothing would spread the step in alpha over the middle of the quad. Without it the opaque
    // half ends at x = 200, as each of the 8 texels is 50 units wide.
    mask->setAliasTexParameters();
    for (float threshold : {0.5f, 1.0f}) {
        SCOPED_TRACE(threshold);
        begin();
        r->beginStencil(false, threshold);
        drawQuad(mask.get(), quad(0, 0, 400, 100));
        r->endStencil();
        drawQuad(nullptr, quad(0, 0, 960, 540, kFill));
        r->endClip();
        Frame f = endAndRead();
        EXPECT_GT(f.fraction(Rect(10, 10, 180, 80), kFill), 0.99);
        // Below 1 the transparent half does not count; at 1 the whole quad does.
        EXPECT_GT(f.fraction(Rect(210, 10, 180, 80), threshold < 1.0f ? kBack : kFill), 0.99);
    }
}

TEST_F(GLClipTest, ClipsDeeperThanTheStencilDoNotClipButStayBalanced) {
    gltest::LogCapture log;
    begin();
    // Opens nine layers with the same mask, so the ninth, which cannot clip, leaves the picture
    // unchanged.
    for (int i = 0; i < 9; ++i) mask(Mask::Stencil, 0, 0, 500, 540);
    drawQuad(nullptr, quad(0, 0, 960, 540, kFill));
    // One endClip for every layer opened, including the one that did not clip. Skipping it for
    // that layer would put the count out of step.
    for (int i = 0; i < 9; ++i) r->endClip();
    // Lies outside the mask's x range of 0 to 500, so it shows only if all the layers are gone.
    drawQuad(nullptr, quad(900, 500, 10, 10, Color4B::RED));
    Frame f = endAndRead();
    EXPECT_TRUE(log.contains("deeper than"));
    EXPECT_GT(f.fraction(Rect(10, 10, 480, 500), kFill), 0.99);
    EXPECT_GT(f.fraction(Rect(510, 10, 380, 480), kBack), 0.99); // the 8 real levels still clip
    EXPECT_TRUE(gltest::near(f.at(905, 505), Color4B::RED));
}

TEST_F(GLRendererTest, OffscreenFramesReadBackAfterTheSwapAndKeepClipping) {
    r->setOffscreen(true);
    begin(Color4F(0, 1, 0, 1));
    r->beginStencil(true, 1.0f);
    drawQuad(nullptr, quad(0, 0, 480, 540));
    r->endStencil();
    drawQuad(nullptr, quad(0, 0, 960, 540, Color4B::RED));
    r->endClip();
    r->endFrame();
    // A window's back buffer need not keep its content after a swap, so reading afterwards works
    // only if the frame was drawn to a target of its own.
    gltest::sharedView()->swapBuffers();
    Frame f = gltest::readFrame(*r);
    ASSERT_EQ(f.width, 960);
    EXPECT_GT(f.fraction(Rect(0, 0, 470, 540), Color4B::GREEN), 0.99);
    EXPECT_GT(f.fraction(Rect(490, 0, 470, 540), Color4B::RED), 0.99);
    // One draw for the mask and one for the red content.
    EXPECT_EQ(r->lastFrameStats().drawCalls, 2u); // the copy to the window is not counted
}

} // namespace
