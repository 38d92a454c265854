// The armature description readers and the keyframe sampler.
#include "kelp/effects/ArmatureData.h"
#include "kelp/base/Log.h"
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>

using namespace kelp;

namespace {

// Binary mode keeps the bytes, line ends included, as they are on disk. A fixture that can't be
// opened gives an empty string rather than an error here; the readers refuse empty text, so the
// failure shows up at the caller's check on the parse.
std::string readFixture(const char* name) {
    std::ifstream f(std::string(DEEPSHOT_TEST_DATA) + "/engine/effects/" + name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Captures log lines for as long as it is in scope. The sink holds a pointer to this object, so an
// instance must stay in place and not be copied while it is installed.
struct Quiet {
    LogSink prev;
    std::vector<std::string> lines;
    Quiet() {
        prev = setLogSink([this](const std::string& l) { lines.push_back(l); });
        setLogToStderr(false);
    }
    // The old sink goes back before the members are destroyed, so no later log call can reach a
    // dead vector.
    ~Quiet() {
        setLogSink(prev);
        setLogToStderr(true);
    }
};

} // namespace

// The XML and JSON forms of one fixture must read to the same records.
class ArmatureReaderTest : public ::testing::TestWithParam<const char*> {
protected:
    // The ending of the parameter picks the reader, and the same name is passed on as the label
    // for messages. EXPECT is used because a fatal ASSERT can't stand in a function that returns a
    // value; after a failed parse the test body goes on to its own size checks.
    SkeletonData read() {
        SkeletonData s;
        std::string name = GetParam();
        std::string text = readFixture(GetParam());
        bool ok = name.ends_with(".xml") ? parseArmatureXml(text, s, name) : parseArmatureJson(text, s, name);
        EXPECT_TRUE(ok);
        return s;
    }
};

TEST_P(ArmatureReaderTest, ReadsBonesDisplaysAndMovements) {
    SkeletonData s = read();
    EXPECT_EQ(s.name, "fixture");
    ASSERT_EQ(s.armatures.size(), 1u);
    const ArmatureData& a = s.armatures[0];
    ASSERT_EQ(a.bones.size(), 2u);
    const BoneData* arm = a.getBone("arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->parent, "body");
    EXPECT_EQ(arm->z, 2);
    EXPECT_FLOAT_EQ(arm->x, 10.0f);
    ASSERT_EQ(arm->displays.size(), 1u);
    EXPECT_EQ(arm->displays[0].name, "fx_arm.png");
    EXPECT_FLOAT_EQ(arm->displays[0].anchorX, 0.0f);
    const BoneData* body = a.getBone("body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->displays.size(), 2u);
    EXPECT_FLOAT_EQ(body->displays[1].anchorX, 0.5f); // default
    EXPECT_FLOAT_EQ(body->scaleX, 1.0f);

    ASSERT_EQ(s.animations.size(), 1u);
    const MovementData* once = s.animations[0].getMovement("once");
    const MovementData* spin = s.animations[0].getMovement("spin");
    ASSERT_NE(once, nullptr);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(once->duration, 60);
    EXPECT_FALSE(once->loop);
    EXPECT_TRUE(spin->loop);
    EXPECT_EQ(spin->blendTime, 6);
    EXPECT_FLOAT_EQ(spin->speed, 2.0f);
    EXPECT_EQ(spin->tweenEasing, 2);
    const MovementBoneData* mb = once->getBone("body");
    ASSERT_NE(mb, nullptr);
    ASSERT_EQ(mb->frames.size(), 2u);
    // Frames come sorted whatever the file order.
    EXPECT_EQ(mb->frames[0].index, 0);
    EXPECT_EQ(mb->frames[0].event, "go");
    EXPECT_EQ(mb->frames[1].index, 60);
    EXPECT_EQ(mb->frames[1].opacity, 0);
    EXPECT_EQ(mb->frames[1].display, 1);
    // The sampler test leans on this flag: the arm still reads 90 degrees at frame 45, where a
    // tween from 90 at frame 30 to 0 at frame 60 would give 45.
    EXPECT_FALSE(once->getBone("arm")->frames[1].tween);
}

// Each name makes one run of the test above. A name that doesn't end in ".xml" goes to the JSON
// reader.
INSTANTIATE_TEST_SUITE_P(BothForms, ArmatureReaderTest, ::testing::Values("fixture_arm.xml", "fixture_arm.ExportJson"));

// The rate has a test of its own because the two forms differ here: the armature tests finish the
// 60-frame movement in 60 updates from the XML form and in 120 from this one.
TEST(ArmatureReader, FrameRateReadsThroughItsTextForm) {
    SkeletonData s;
    ASSERT_TRUE(parseArmatureJson(readFixture("fixture_arm.ExportJson"), s, "json"));
    EXPECT_FLOAT_EQ(s.frameRate, 30.0f);
}

TEST(ArmatureReader, BrokenInputLogsAndYieldsNothing) {
    Quiet q;
    struct Case {
        const char* text;
        bool xml;
    };
    const Case cases[] = {
        {"", true},  {"<skeleton", true}, {"<other/>", true},           {"<skeleton name='x'/>", true}, // no armature
        {"", false}, {"[1,2]", false},    {"{\"armatures\":5}", false}, {"{\"name\":\"x\",\"armatures\":[", false},
    };
    for (const auto& c : cases) {
        SkeletonData s;
        // A leftover name shows whether the reader resets the record it is given, even when the
        // parse then fails.
        s.name = "stale";
        bool ok = c.xml ? parseArmatureXml(c.text, s, "broken") : parseArmatureJson(c.text, s, "broken");
        EXPECT_FALSE(ok) << c.text;
        EXPECT_TRUE(s.armatures.empty());
        // Two of the inputs carry the name "x" before the point where they are refused, so a
        // partly filled name is accepted. The stale one is not.
        EXPECT_TRUE(s.name.empty() || s.name == "x") << c.text;
    }
    EXPECT_GE(q.lines.size(), std::size(cases));
}

// A damaged wave.ExportJson nested this deep overflowed the stack of the
// recursive reader; now it reads as no armature, like any broken file.
TEST(ArmatureReader, JsonNestedAMillionLevelsDeepIsRefused) {
    Quiet q;
    const std::string deepArray = std::string(1000000, '[') + std::string(1000000, ']');
    // The nesting sits inside a well-formed document with a proper root object, so its depth is
    // what stops the read. The bare array is no valid root in any case, as "[1,2]" shows above.
    const std::string deepBones = R"({"name":"wave","armatures":[{"name":"wave","bones":)" + deepArray + "}]}";
    for (const std::string* text : {&deepArray, &deepBones}) {
        SkeletonData s;
        EXPECT_FALSE(parseArmatureJson(*text, s, "wave.ExportJson"));
        EXPECT_TRUE(s.armatures.empty());
    }
    // One line for each text, in loop order, so the second line belongs to the nested bones. That
    // is the one whose label and depth message are checked.
    ASSERT_EQ(q.lines.size(), 2u);
    EXPECT_NE(q.lines[1].find("\"wave.ExportJson\""), std::string::npos) << q.lines[1];
    EXPECT_NE(q.lines[1].find("nested deeper than 256 levels"), std::string::npos) << q.lines[1];
}

TEST(ArmatureReader, OutOfRangeValuesAreClamped) {
    const char* xml = R"(<skeleton frameRate="-5"><armatures><armature name="a"><bone name="b"/></armature></armatures>
      <animations><animation name="a"><movement name="m" duration="-3" speed="0" blendTime="-1">
      <bone name="b"><frame index="-4" opacity="999" display="-7"/></bone></movement></animation></animations></skeleton>)";
    SkeletonData s;
    ASSERT_TRUE(parseArmatureXml(xml, s, "clamp"));
    // A rate of -5 is replaced by 60, not raised to the nearest positive value. A speed of 0
    // likewise becomes 1, while duration, blend time and frame index stop at 0.
    EXPECT_FLOAT_EQ(s.frameRate, 60.0f);
    const MovementData& m = s.animations[0].movements[0];
    EXPECT_EQ(m.duration, 0);
    EXPECT_FLOAT_EQ(m.speed, 1.0f);
    EXPECT_EQ(m.blendTime, 0);
    const FrameData& f = m.bones[0].frames[0];
    EXPECT_EQ(f.index, 0);
    EXPECT_EQ(f.opacity, 255);
    EXPECT_EQ(f.display, -1);
}

TEST(ArmatureSampler, InterpolatesHoldsAndSteps) {
    SkeletonData s;
    ASSERT_TRUE(parseArmatureXml(readFixture("fixture_arm.xml"), s, "xml"));
    const MovementData& once = *s.animations[0].getMovement("once");
    const MovementBoneData& body = *once.getBone("body");
    const MovementBoneData& arm = *once.getBone("arm");
    // The body runs from x 0 and opacity 255 at frame 0 to x 100 and opacity 0 at frame 60. At
    // frame 15 a quarter has passed, giving x 25 and 255 * 0.75 = 191.25; the sampled opacity is
    // not rounded.
    struct Case {
        const MovementBoneData* bone;
        float frame;
        float x, rotation, opacity;
        int display;
    };
    const Case cases[] = {
        {&body, -5, 0, 0, 255, 0}, // before the first keyframe: the first holds
        {&body, 0, 0, 0, 255, 0},      {&body, 15, 25, 0, 191.25f, 0},
        {&body, 30, 50, 0, 127.5f, 0},                            // display steps with the earlier keyframe
        {&body, 60, 100, 0, 0, 1},     {&body, 75, 100, 0, 0, 1}, // after the last: the last holds
        {&arm, 15, 0, 45, 255, 0},     {&arm, 30, 0, 90, 255, 0},
        {&arm, 45, 0, 90, 255, 0}, // tween="false" holds until the next keyframe
        {&arm, 60, 0, 0, 255, 0},
    };
    for (const auto& c : cases) {
        BonePose p = sampleMovementBone(*c.bone, c.frame, 0);
        EXPECT_NEAR(p.x, c.x, 1e-4) << c.bone->name << " at " << c.frame;
        EXPECT_NEAR(p.rotation, c.rotation, 1e-4) << c.bone->name << " at " << c.frame;
        EXPECT_NEAR(p.opacity, c.opacity, 1e-3) << c.bone->name << " at " << c.frame;
        EXPECT_EQ(p.display, c.display) << c.bone->name << " at " << c.frame;
    }
}

TEST(ArmatureSampler, EasingCurves) {
    struct Case {
        int easing;
        float t, expected;
    };
    // The values fit t for 0, t * t for 1, 1 - (1 - t) * (1 - t) for 2, and for 3 an ease in and
    // out that gives 2 * 0.25 * 0.25 = 0.125 at a quarter. The unknown curve 9 acts as linear. The
    // last two rows need t held to 0..1: without it, curve 1 would give 2.25 at 1.5.
    const Case cases[] = {{0, 0.25f, 0.25f},  {1, 0.5f, 0.25f}, {2, 0.5f, 0.75f}, {3, 0.25f, 0.125f},
                          {3, 0.75f, 0.875f}, {9, 0.3f, 0.3f},  {1, 1.5f, 1.0f},  {2, -1.0f, 0.0f}};
    for (const auto& c : cases) EXPECT_NEAR(applyTweenEasing(c.easing, c.t), c.expected, 1e-6) << c.easing;
}
