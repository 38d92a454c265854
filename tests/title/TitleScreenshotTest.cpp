// The real executable, headless with a real GL context: after the loading
// scene the title screen shows the water, the logo, the start button and the
// first demonstration shoal. Regions are checked by colour class, never pixel
// by pixel, so art changes that keep the look do not break it.
#include "kelp/textures/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

/// The screenshot with design-space region checks (y from the top, 960 wide).
class Shot {
public:
    explicit Shot(const std::string& file) { ok_ = image_.initWithImageFile(file, false); }
    bool ok() const { return ok_; }

    template <class Pred>
    int count(int x0, int y0, int x1, int y1, Pred pred) const {
        const float s = static_cast<float>(image_.getWidth()) / 960.0f;
        int n = 0;
        for (int y = static_cast<int>(y0 * s); y < static_cast<int>(y1 * s); ++y)
            for (int x = static_cast<int>(x0 * s); x < static_cast<int>(x1 * s); ++x) {
                const uint8_t* p = &image_.getData()[(static_cast<size_t>(y) * image_.getWidth() + x) * 4];
                if (pred(p[0], p[1], p[2])) ++n;
            }
        return n;
    }
    int height() const { return static_cast<int>(image_.getHeight() * 960.0f / image_.getWidth()); }

private:
    kelp::Image image_;
    bool ok_ = false;
};

bool water(int r, int g, int b) { return b > r + 60 && b > g; }
bool gold(int r, int g, int b) { return r > 190 && g > 140 && b < 110; }
bool orange(int r, int g, int b) { return r > 200 && g > 80 && g < 190 && b < 90; }

} // namespace

TEST(TitleScreenshot, WaterLogoStartButtonAndFish) {
    const std::string exe = std::string(DEEPSHOT_BINARY_DIR) + "/deepshot";
    if (!exists(exe)) GTEST_SKIP() << exe << " not built";
    if (!exists(std::string(DEEPSHOT_RESOURCES_DIR) + "/Images/Game/StartFish.plist"))
        GTEST_SKIP() << "content not generated";

    char tmpl[] = "/tmp/deepshot-title-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const std::string png = dir + "/title.png";
    // The loading scene leaves after 2 s; by 5 s the first shoal is well inside.
    const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy DEEPSHOT_RESOURCES='" +
                            std::string(DEEPSHOT_RESOURCES_DIR) + "' '" + exe +
                            "' --headless --fixed-dt --seed 7 --seconds 5 --data-dir '" + dir +
                            "/save' --screenshot '" + png + "' > '" + dir + "/log.txt' 2>&1";
    const int rc = std::system(cmd.c_str());
    ASSERT_EQ(rc, 0) << "see " << dir << "/log.txt";
    Shot shot(png);
    ASSERT_TRUE(shot.ok());

    // Water: the open sea left and right of the logo, above the sea floor.
    EXPECT_GT(shot.count(0, 60, 240, 330, water), 240 * 270 * 7 / 10);
    EXPECT_GT(shot.count(720, 60, 960, 330, water), 240 * 270 * 6 / 10);
    // Logo at (480, 360) in design space: its gold letters.
    EXPECT_GT(shot.count(260, 130, 700, 230, gold), 4000);
    // Start button at (480, 152): an orange pill.
    EXPECT_GT(shot.count(380, 355, 580, 420, orange), 3000);
    // Fish: gold bodies away from the logo (500 x 190 round (480, 180), with
    // its own little fish), the button and the sea floor.
    const int fishLeft = shot.count(0, 40, 226, 460, gold);
    const int fishRight = shot.count(734, 40, 960, 460, gold);
    const int fishMiddle = shot.count(226, 300, 734, 350, gold) + shot.count(226, 40, 734, 70, gold);
    EXPECT_GT(fishLeft + fishRight + fishMiddle, 150) << "no demonstration fish in sight";

    std::error_code ec;
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir, ec);
}
