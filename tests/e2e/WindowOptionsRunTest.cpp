// The window options as a player uses them, through the real executable:
// --window sizes the window, a windowed run leaves its size for the next
// one, and headless runs neither read nor write it. The "window" is SDL's
// offscreen driver chosen through the environment, so no display is needed
// while the game still runs in its windowed mode.
#include "support/GameRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Width and height from a PNG's header.
std::pair<int, int> pngSize(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char b[24] = {};
    if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return {0, 0};
    auto be = [&](int at) { return int(b[at]) << 24 | int(b[at + 1]) << 16 | int(b[at + 2]) << 8 | int(b[at + 3]); };
    return {be(16), be(20)};
}

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class WindowOptionsRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(DEEPSHOT_BINARY_DIR) + "/deepshot")) GTEST_SKIP() << "the game is not built";
        dir_ = dirHolder_.path();
    }
    // A few frames in the windowed mode (or headless with `extra`), a shot at exit.
    std::pair<int, int> run(const std::string& extra, const std::string& shot) {
        const std::string png = (dir_ / shot).string();
        RunResult r = runGame("--fixed-dt --seed 1 --frames 3 --data-dir " + dir_.string() + " --screenshot " + png +
                                  " " + extra + " 2>/dev/null",
                              "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
        EXPECT_EQ(r.exitCode, 0) << extra;
        return pngSize(png);
    }
    testsupport::TempDir dirHolder_;
    fs::path dir_;
};

TEST_F(WindowOptionsRun, TheLastWindowSizeIsKeptForTheNextRun) {
    const fs::path kept = dir_ / "window.txt";
    EXPECT_EQ(run("", "first.png"), std::make_pair(960, 540)); // first run: the design size
    EXPECT_EQ(run("--window 1260x540", "wide.png"), std::make_pair(1260, 540));
    ASSERT_TRUE(fs::exists(kept));
    EXPECT_NE(readText(kept).find("width=1260\nheight=540\n"), std::string::npos) << readText(kept);
    EXPECT_EQ(run("", "again.png"), std::make_pair(1260, 540)); // remembered

    // Headless runs are the same every time: the design size unless asked, nothing kept.
    const std::string before = readText(kept);
    EXPECT_EQ(run("--headless", "headless.png"), std::make_pair(960, 540));
    EXPECT_EQ(run("--headless --window 720x960", "tall.png"), std::make_pair(720, 960));
    EXPECT_EQ(readText(kept), before);

    // A damaged file: the default window, and the next exit writes a good one.
    std::ofstream(kept) << "width=lots\n";
    EXPECT_EQ(run("", "damaged.png"), std::make_pair(960, 540));
    EXPECT_NE(readText(kept).find("width=960\n"), std::string::npos) << readText(kept);
}

} // namespace
