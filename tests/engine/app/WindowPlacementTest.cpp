// The remembered window: the file's text both ways, malformed files refused
// with a reason, and a round trip through a save folder.
#include "kelp/app/WindowPlacement.h"
#include "engine/base/BaseTestSupport.h"
#include <gtest/gtest.h>

using namespace kelp;

TEST(WindowPlacement, ParsesWhatItFormats) {
    WindowPlacement p;
    p.width = 1280;
    p.height = 720;
    p.x = -1200; // a screen left of the primary one
    p.y = 40;
    p.fullscreen = true;
    auto back = WindowPlacement::parse(p.format());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);

    WindowPlacement centred; // no position: the window opens centred
    back = WindowPlacement::parse(centred.format());
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->x);
    EXPECT_EQ(*back, centred);

    back = WindowPlacement::parse("# written by hand\r\nheight=600\r\n\r\nwidth=800\r\n");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 800);
    EXPECT_EQ(back->height, 600);
    EXPECT_FALSE(back->fullscreen);
}

TEST(WindowPlacement, RefusesMalformedTextWithAReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"", "no width"},
        {"width=800\n", "no width or no height"},
        {"width=800\nheight=600\nx=10\n", "only one of x and y"},
        {"width=800\nheight=six hundred\n", "'height' is not a whole number"},
        {"width=8\nheight=600\n", "'width' out of range"},
        {"width=800\nheight=600000\n", "'height' out of range"},
        {"width=800\nheight=600\nx=99999999\ny=0\n", "'x' out of range"},
        {"width=800\nheight=600\nfullscreen=2\n", "'fullscreen'"},
        {"width=800\nheight=600\ncolour=3\n", "unknown key 'colour'"},
        {"width 800\n", "line without '='"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(WindowPlacement::parse(c.text, &why)) << c.text;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.text << " -> " << why;
    }
}

TEST(WindowPlacement, KeptInTheSaveFolder) {
    basetest::TempDir dir;
    EXPECT_FALSE(WindowPlacement::load(dir.path())); // first run: nothing kept
    WindowPlacement p;
    p.width = 1500;
    p.height = 700;
    p.x = 30;
    p.y = 60;
    ASSERT_TRUE(p.save(dir.path()));
    auto back = WindowPlacement::load(dir.path());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);

    // A damaged file is ignored with one log line; the next save replaces it.
    basetest::writeFile(dir.file(WindowPlacement::kFileName), "width=\x01\x02");
    basetest::LogCapture logs;
    EXPECT_FALSE(WindowPlacement::load(dir.path()));
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_TRUE(logs.has({"window.txt", "'width' is not a whole number"})) << logs.dump();
    ASSERT_TRUE(p.save(dir.path()));
    EXPECT_TRUE(WindowPlacement::load(dir.path()));
}
