/*
 * Checks how command-line arguments become a RunOptions value or an error text. Two tables drive
 * most of it: accepted argument lists, each with a function that inspects the parsed fields, and
 * refused ones, each with a piece of text the error must contain. The accepted table runs on a
 * parser with two extra game options registered, the refused one on a bare parser, so the same
 * argument can be valid in one and unknown in the other. Smaller tests cover defaults,
 * registration, usage text, the argc and argv form, and the number parsers underneath.
 */
#include "kelp/app/RunOptions.h"

#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

using kelp::ParseResult;
using kelp::RunOptions;
using kelp::RunOptionsParser;

namespace {

// One flag and one option with a value, in the order name, takes a value, value label, help text.
// The checks are EXPECT because ASSERT needs a function that returns void.
RunOptionsParser gameParser() {
    RunOptionsParser p;
    EXPECT_TRUE(p.registerOption({"autoplay", false, "", "let the bot play"}));
    EXPECT_TRUE(p.registerOption({"level", true, "N", "start level"}));
    return p;
}

// Each case touches different fields, so it brings its own check function instead of an expected
// value.
struct GoodCase {
    const char* name;
    std::vector<std::string> args;
    std::function<void(const RunOptions&)> check;
};

// Only a part of the message is compared, so the rest of the wording can change without breaking
// the table.
struct BadCase {
    const char* name;
    std::vector<std::string> args;
    const char* messagePart; // the error must say this
};

} // namespace

TEST(RunOptions, DefaultsWithoutArguments) {
    ParseResult r = RunOptionsParser().parse({});
    ASSERT_TRUE(r.ok) << r.error;
    const RunOptions& o = r.options;
    EXPECT_EQ(o.mode, RunOptions::Mode::Window);
    EXPECT_FALSE(o.headless());
    EXPECT_TRUE(o.rendering());
    // Seed, fixed step, frames and seconds test false when not given. For the seed this matters
    // because 0 is a valid value, as the "seed zero" case shows, and must differ from no seed at
    // all.
    EXPECT_FALSE(o.seed);
    EXPECT_FALSE(o.fixedDt);
    EXPECT_FALSE(o.frames);
    EXPECT_FALSE(o.seconds);
    EXPECT_TRUE(o.screenshot.empty());
    EXPECT_EQ(o.screenshotEvery, 0.0);
    EXPECT_TRUE(o.taps.empty());
    EXPECT_TRUE(o.keys.empty());
    EXPECT_FALSE(o.help);
    EXPECT_FALSE(o.windowSize);
    EXPECT_FALSE(o.fullscreen);
}

TEST(RunOptions, AcceptsWellFormedCommandLines) {
    const std::vector<GoodCase> cases = {
        {"headless",
         {"--headless"},
         [](const RunOptions& o) {
             // Headless still renders, only without a window mode; that is what separates it from
             // the next case.
             EXPECT_EQ(o.mode, RunOptions::Mode::Headless);
             EXPECT_TRUE(o.headless());
             EXPECT_TRUE(o.rendering());
         }},
        {"no-render",
         {"--no-render"},
         [](const RunOptions& o) {
             // NoRender counts as headless too, so code that asks only headless() cannot tell
             // whether pictures are available and must ask rendering().
             EXPECT_EQ(o.mode, RunOptions::Mode::NoRender);
             EXPECT_TRUE(o.headless());
             EXPECT_FALSE(o.rendering());
         }},
        {"no-render wins over headless",
         {"--headless", "--no-render"},
         [](const RunOptions& o) { EXPECT_EQ(o.mode, RunOptions::Mode::NoRender); }},
        {"seed limits", {"--seed", "4294967295"}, [](const RunOptions& o) { EXPECT_EQ(*o.seed, 4294967295u); }},
        {"seed zero", {"--seed=0"}, [](const RunOptions& o) { EXPECT_EQ(*o.seed, 0u); }},
        {"deterministic run",
         {"--fixed-dt", "--frames", "120", "--seconds", "2.5"},
         [](const RunOptions& o) {
             EXPECT_TRUE(o.fixedDt);
             EXPECT_EQ(*o.frames, 120);
             EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
         }},
        {"screenshots",
         {"--screenshot", "out/a.png", "--screenshot-every", "0.5", "shots"},
         [](const RunOptions& o) {
             // --screenshot-every takes two arguments, the interval and then the folder. It can be
             // combined with a single --screenshot.
             EXPECT_EQ(o.screenshot, "out/a.png");
             EXPECT_DOUBLE_EQ(o.screenshotEvery, 0.5);
             EXPECT_EQ(o.screenshotDir, "shots");
         }},
        {"data dir with equals",
         {"--data-dir=/tmp/save dir"},
         [](const RunOptions& o) { EXPECT_EQ(o.dataDir, "/tmp/save dir"); }},
        {"taps sorted by time, stable",
         {"--tap", "10,20@2", "--tap", "-5.5,3e2@0.5", "--tap", "1,1@2"},
         [](const RunOptions& o) {
             // The tap at 0.5 moves to the front, and the two at time 2 keep their command-line
             // order, x = 10 before x = 1. The value "-5.5,3e2" also shows that one leading dash
             // is allowed in a value and that 3e2 is read as 300.
             ASSERT_EQ(o.taps.size(), 3u);
             EXPECT_FLOAT_EQ(o.taps[0].x, -5.5f);
             EXPECT_FLOAT_EQ(o.taps[0].y, 300.0f);
             EXPECT_DOUBLE_EQ(o.taps[0].time, 0.5);
             EXPECT_FLOAT_EQ(o.taps[1].x, 10.0f);
             EXPECT_FLOAT_EQ(o.taps[2].x, 1.0f);
         }},
        {"tap with spaces around numbers",
         {"--tap", " 480 , 270 @ 1"},
         [](const RunOptions& o) {
             // Spaces around the numbers are accepted inside a tap, although parseNumber itself
             // refuses them.
             ASSERT_EQ(o.taps.size(), 1u);
             EXPECT_FLOAT_EQ(o.taps[0].x, 480.0f);
             EXPECT_DOUBLE_EQ(o.taps[0].time, 1.0);
         }},
        {"holds sorted by their press, exponents in the times",
         {"--hold", "10,20@2-3.5", "--hold", "480,270@1e-1-2e0"},
         [](const RunOptions& o) {
             // The dash in "1e-1-2e0" that belongs to the exponent must not be taken for the
             // separator: the press is 1e-1 = 0.1 and the release 2e0 = 2. That hold was given
             // second but is pressed first, so it sorts to index 0.
             ASSERT_EQ(o.holds.size(), 2u);
             EXPECT_FLOAT_EQ(o.holds[0].x, 480.0f);
             EXPECT_DOUBLE_EQ(o.holds[0].start, 0.1);
             EXPECT_DOUBLE_EQ(o.holds[0].end, 2.0);
             EXPECT_FLOAT_EQ(o.holds[1].y, 20.0f);
             EXPECT_DOUBLE_EQ(o.holds[1].start, 2.0);
             EXPECT_DOUBLE_EQ(o.holds[1].end, 3.5);
         }},
        {"back key",
         {"--key", "back@3", "--key=back@0"},
         [](const RunOptions& o) {
             // Keys are sorted by time like taps, so back@0 comes before back@3. Both the spaced
             // and the equals form are used.
             ASSERT_EQ(o.keys.size(), 2u);
             EXPECT_DOUBLE_EQ(o.keys[0].time, 0.0);
             EXPECT_EQ(o.keys[1].key, "back");
         }},
        {"help", {"--help"}, [](const RunOptions& o) { EXPECT_TRUE(o.help); }},
        {"window size",
         {"--window", "1260x540"},
         [](const RunOptions& o) {
             // The size is optional, so it is checked before it is dereferenced.
             ASSERT_TRUE(o.windowSize);
             EXPECT_EQ(*o.windowSize, std::make_pair(1260, 540));
             EXPECT_FALSE(o.fullscreen);
         }},
        {"window size forms and full screen",
         {"--window=640X480", "--fullscreen", "--window", "800*1280"},
         [](const RunOptions& o) {
             // A small x, a capital X and a star all separate width from height. The later
             // --window replaces the earlier one, giving 800 x 1280 and not 640 x 480.
             EXPECT_EQ(*o.windowSize, std::make_pair(800, 1280));
             EXPECT_TRUE(o.fullscreen);
         }},
        {"registered flag and value",
         {"--autoplay", "--level", "7"},
         [](const RunOptions& o) {
             // A flag that was given is stored with an empty value, so get returns that and not
             // the "x" passed as fallback. The fallback is used only for a name that was not
             // given.
             EXPECT_TRUE(o.has("autoplay"));
             EXPECT_EQ(o.get("autoplay", "x"), "");
             EXPECT_EQ(o.get("level"), "7");
             EXPECT_EQ(o.get("missing", "fallback"), "fallback");
         }},
        {"last repeat wins", {"--frames", "3", "--frames", "5"}, [](const RunOptions& o) { EXPECT_EQ(*o.frames, 5); }},
    };
    // One parser serves all the cases, so parse must start from fresh options each time; a mode or
    // tap left over from an earlier case would make a later one fail.
    RunOptionsParser parser = gameParser();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParseResult r = parser.parse(c.args);
        // An ASSERT ends the whole test, so the cases after a refused one are not run.
        ASSERT_TRUE(r.ok) << r.error;
        c.check(r.options);
    }
}

TEST(RunOptions, RejectsMalformedCommandLinesWithAReason) {
    // Several rows sit just past a limit. 4294967296 is one more than the largest seed accepted
    // above, and a hold from 3 to 3 is refused because the release must be strictly later. In
    // "1,2@-1-2" the first dash is a sign, so the press is -1 and the complaint is about the time,
    // not the format. A value that starts with two dashes counts as missing, so "--screenshot
    // --frames 3" does not write to a file called --frames.
    const std::vector<BadCase> cases = {
        {"unknown option", {"--autoplay"}, "unknown option '--autoplay'"},
        {"positional", {"game.sav"}, "unexpected argument 'game.sav'"},
        {"single dash", {"-h"}, "unexpected argument"},
        {"missing value", {"--frames"}, "needs a value"},
        {"value is an option", {"--screenshot", "--frames", "3"}, "needs a value"},
        {"flag with value", {"--headless=yes"}, "takes no value"},
        {"frames zero", {"--frames", "0"}, "--frames"},
        {"frames negative", {"--frames", "-3"}, "--frames"},
        {"frames fraction", {"--frames", "2.5"}, "--frames"},
        {"frames text", {"--frames", "ten"}, "--frames"},
        {"frames trailing junk", {"--frames", "10x"}, "--frames"},
        {"seconds zero", {"--seconds", "0"}, "--seconds"},
        {"seconds nan", {"--seconds", "nan"}, "--seconds"},
        {"seconds inf", {"--seconds", "inf"}, "--seconds"},
        {"seconds hex", {"--seconds", "0x10"}, "--seconds"},
        {"seed negative", {"--seed", "-1"}, "--seed"},
        {"seed too large", {"--seed", "4294967296"}, "--seed"},
        {"seed overflow", {"--seed", "99999999999999999999999"}, "--seed"},
        {"empty screenshot", {"--screenshot="}, "empty"},
        {"screenshot-every without folder", {"--screenshot-every", "1"}, "folder"},
        {"screenshot-every bad interval", {"--screenshot-every", "-1", "dir"}, "--screenshot-every"},
        {"screenshot without rendering", {"--no-render", "--screenshot", "a.png"}, "rendering"},
        {"tap without time", {"--tap", "10,20"}, "X,Y@T"},
        {"tap without comma", {"--tap", "10@1"}, "X,Y@T"},
        {"tap three coordinates", {"--tap", "1,2,3@1"}, "X,Y@T"},
        {"tap two ats", {"--tap", "1,2@1@2"}, "X,Y@T"},
        {"tap text", {"--tap", "a,b@1"}, "two numbers"},
        {"tap negative time", {"--tap", "1,2@-1"}, "seconds >= 0"},
        {"tap far away", {"--tap", "1e9,2@1"}, "out of range"},
        {"hold without release", {"--hold", "10,20@1"}, "X,Y@T1-T2"},
        {"hold without time", {"--hold", "10,20"}, "X,Y@T1-T2"},
        {"hold without comma", {"--hold", "10@1-2"}, "X,Y@T1-T2"},
        {"hold text", {"--hold", "a,b@1-2"}, "two numbers"},
        {"hold released before pressed", {"--hold", "1,2@3-2"}, "later than the press"},
        {"hold released as pressed", {"--hold", "1,2@3-3"}, "later than the press"},
        {"hold release text", {"--hold", "1,2@1-x"}, "later than the press"},
        {"hold negative press", {"--hold", "1,2@-1-2"}, "seconds >= 0"},
        {"key unknown", {"--key", "menu@1"}, "unknown key 'menu'"},
        {"key without time", {"--key", "back"}, "NAME@T"},
        {"empty data dir", {"--data-dir", ""}, "empty"},
        {"window without height", {"--window", "1280"}, "--window"},
        {"window too small", {"--window", "10x10"}, "--window"},
        {"window too large", {"--window", "99999x540"}, "--window"},
        {"window negative", {"--window", "-960x540"}, "--window"},
        {"window junk", {"--window", "960x540px"}, "--window"},
        {"fullscreen with value", {"--fullscreen=1"}, "takes no value"},
    };
    // The first row depends on this parser being bare: with autoplay registered, that argument
    // would be accepted.
    RunOptionsParser parser; // no game options
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParseResult r = parser.parse(c.args);
        // Unlike the accepted table this only notes a failure, so every row is tried in one run.
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.messagePart), std::string::npos) << "error was: " << r.error;
    }
}

// Names are registered without their dashes. A name is refused when it is empty, starts with
// dashes, contains a space, or is taken by a built-in or by an earlier registration, which is why
// the second autoplay fails after the first one succeeded.
TEST(RunOptions, RegisterRefusesTakenAndMalformedNames) {
    RunOptionsParser p;
    EXPECT_FALSE(p.registerOption({"seed", true, "N", "dup of a built-in"}));
    EXPECT_FALSE(p.registerOption({"", false, "", "empty"}));
    EXPECT_FALSE(p.registerOption({"--x", false, "", "dashes"}));
    EXPECT_FALSE(p.registerOption({"a b", false, "", "space"}));
    EXPECT_TRUE(p.registerOption({"autoplay", false, "", "bot"}));
    EXPECT_FALSE(p.registerOption({"autoplay", false, "", "again"}));
}

TEST(RunOptions, UsageListsEngineAndGameOptions) {
    RunOptionsParser p = gameParser();
    std::string u = p.usage("deepshot");
    // Each piece is searched on its own, so order and layout are free. "--level N" is put together
    // from the registered name and its value label.
    for (const char* s :
         {"usage: deepshot", "--headless", "--no-render", "--seed N", "--fixed-dt", "--frames N", "--seconds S",
          "--screenshot FILE", "--screenshot-every S DIR", "--window WxH", "--fullscreen", "--data-dir DIR",
          "--tap X,Y@T", "--hold X,Y@T1-T2", "--key back@T", "--help", "game options:", "--autoplay", "--level N"}) {
        EXPECT_NE(u.find(s), std::string::npos) << s;
    }
}

TEST(RunOptions, ArgvFormSkipsTheProgramName) {
    const char* argv[] = {"deepshot", "--frames", "4", "--headless"};
    // The count includes the program name. If that were not skipped, "deepshot" would be refused
    // as an unexpected argument.
    ParseResult r = RunOptionsParser().parse(4, argv);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(*r.options.frames, 4);
    EXPECT_TRUE(r.options.headless());
}

TEST(RunOptions, NumberParsersAreStrict) {
    // The result is empty on failure, so comparing it with a number also checks that parsing
    // succeeded.
    EXPECT_EQ(kelp::parseNumber("1.5"), 1.5);
    EXPECT_EQ(kelp::parseNumber("-2e3"), -2000.0);
    // The whole text must be one finite decimal number. Hexadecimal floats, "infinity" and
    // surrounding spaces are refused, and 1e999 fails because it is beyond the range of a double.
    for (const char* bad : {"", " 1", "1 ", "1,5", "0x1p3", "infinity", "1e999", "--1"}) {
        EXPECT_FALSE(kelp::parseNumber(bad)) << bad;
    }
    EXPECT_EQ(kelp::parseInteger("+42"), 42);
    // Fractions and exponents are refused even when the value is whole, as in 4.0 and 1e3. The
    // last entry does not fit into 64 bits.
    for (const char* bad : {"", "-", "4.0", "1e3", "99999999999999999999"}) {
        EXPECT_FALSE(kelp::parseInteger(bad)) << bad;
    }
}
