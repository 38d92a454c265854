// The real game on a damaged copy of its content: one file deleted, cut short,
// emptied or filled with garbage. The game must never crash: it plays on with
// placeholders and empty texts, or, when a table the battle cannot do without
// is gone, stays on the loading screen saying which file and how to restore
// it. Either way one log line names the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

enum class Damage { Delete, Truncate, Empty, Garbage, Edit };

struct Case {
    const char* label;
    const char* file; // under Resources/
    Damage damage;
    bool battleRuns; // false: the loading screen names the file and stays
    const char* logs;
    bool drawn = false;            // runs without drawing decode no pictures: draw (fewer seconds)
    const char* pattern = nullptr; // Edit: every match of this regular expression
    const char* replacement = nullptr;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DamagedContent : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(DEEPSHOT_BINARY_DIR) + "/deepshot")) GTEST_SKIP() << "the game is not built";
        if (!fs::exists(std::string(DEEPSHOT_RESOURCES_DIR) + "/SPSprite/FishInfo.plist"))
            GTEST_SKIP() << "content not generated";
        char tmpl[] = "/tmp/deepshot-damaged-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // A tree of links to the real content, so only the damaged file is copied.
        const fs::path from = fs::absolute(DEEPSHOT_RESOURCES_DIR);
        for (const auto& e : fs::recursive_directory_iterator(from)) {
            const fs::path to = fs::path(dir_) / "Resources" / fs::relative(e.path(), from);
            if (e.is_directory())
                fs::create_directories(to);
            else
                fs::create_symlink(e.path(), to);
        }
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_, ec);
    }

    void damage(const Case& c) {
        const std::string target = dir_ + "/Resources/" + c.file;
        const std::string original = readAll(std::string(DEEPSHOT_RESOURCES_DIR) + "/" + c.file);
        ASSERT_FALSE(original.empty()) << c.file;
        fs::remove(target);
        if (c.damage == Damage::Delete) return;
        std::string bytes;
        if (c.damage == Damage::Truncate) bytes = original.substr(0, original.size() / 3);
        if (c.damage == Damage::Edit) bytes = std::regex_replace(original, std::regex(c.pattern), c.replacement);
        if (c.damage == Damage::Edit) {
            EXPECT_NE(bytes, original) << "the edit matched nothing in " << c.file;
        }
        if (c.damage == Damage::Garbage)
            for (size_t i = 0; i < original.size(); ++i) bytes.push_back(static_cast<char>((i * 7919u) >> 3));
        std::ofstream(target, std::ios::binary) << bytes;
    }

    std::string dir_;
};

TEST_P(DamagedContent, NeverCrashesAndNamesTheFile) {
    const Case& c = GetParam();
    damage(c);
    if (HasFatalFailure()) return;
    const int seconds = c.drawn ? 8 : 40;
    const std::string how =
        (c.drawn ? "--headless" : "--headless --no-render") + std::string(" --seconds ") + std::to_string(seconds);
    const std::string cmd = "DEEPSHOT_RESOURCES='" + dir_ + "/Resources' '" + DEEPSHOT_BINARY_DIR + "/deepshot' " +
                            how + " --autoplay --fixed-dt --seed 2 --data-dir '" + dir_ + "/save' >'" + dir_ +
                            "/out.txt' 2>'" + dir_ + "/log.txt'";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "log in " << dir_ << "/log.txt";
    const std::string out = readAll(dir_ + "/out.txt");
    const std::string log = readAll(dir_ + "/log.txt");
    EXPECT_NE(out.find("summary: "), std::string::npos) << out;
    EXPECT_NE(log.find(c.logs), std::string::npos) << "no line with \"" << c.logs << "\"; log in " << dir_;
    const bool stayed = log.find("the game's content is damaged") != std::string::npos;
    EXPECT_EQ(stayed, !c.battleRuns) << log.substr(0, 2000);
    if (c.battleRuns) {
        // The bot reached the battle with what was left and it ran (and, on a
        // drawn run, drew) every frame of the run; whether a fish happened to
        // be caught in those seconds is the seed's luck, not the content's.
        EXPECT_NE(log.find("all init finish,start game"), std::string::npos);
        EXPECT_NE(log.find("frames=" + std::to_string(seconds * 60) + " game_time=" + std::to_string(seconds) + ".000"),
                  std::string::npos)
            << log.substr(0, 2000);
    } else {
        EXPECT_EQ(log.find("all init finish,start game"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedContent,
    ::testing::Values(
        Case{"atlas_deleted", "Images/Game/BattleUI.plist", Damage::Delete, true, "BattleUI.plist"},
        Case{"atlas_page_truncated", "Images/Game/BattleUI.png", Damage::Truncate, true, "BattleUI.png", true},
        Case{"texts_deleted", "lang/res_lang0.txt", Damage::Delete, true, "cannot read lang/res_lang0.txt"},
        Case{"texts_empty", "lang/res_lang0.txt", Damage::Empty, true, "lang/res_lang0.txt is empty"},
        Case{"texts_garbage", "lang/res_lang0.txt", Damage::Garbage, true, "lang/res_lang0.txt"},
        Case{"bitmap_font_truncated", "Images/Font/num1.fnt", Damage::Truncate, true, "num1.fnt\" is truncated"},
        Case{"ttf_truncated", "fonts/Arial.ttf", Damage::Truncate, true, "fonts/Arial.ttf"},
        Case{"fish_kinds_damaged", "SPSprite/FishInfo.plist", Damage::Truncate, false,
             "damaged (SPSprite/FishInfo.plist is missing or unreadable)"},
        Case{"physics_damaged", "SPSprite/Physics.plist", Damage::Garbage, false,
             "damaged (SPSprite/Physics.plist is missing or unreadable)"},
        Case{"fish_paths_deleted", "TrackPlist/FishPath.plist", Damage::Delete, false,
             "damaged (TrackPlist/FishPath.plist is missing or unreadable)"},
        // A start point that is no finite number aborted the physics at battle
        // start; such paths are dropped and the others swim.
        Case{"path_points_not_finite", "TrackPlist/FishPath.plist", Damage::Edit, true,
             "not a finite number in range; path dropped", false, "(<key>sp_x</key>\\s*<real>)-300(</real>)",
             "$1inf$2"},
        Case{"path_points_past_float", "TrackPlist/FishPath.plist", Damage::Edit, true,
             "not a finite number in range; path dropped", false, "(<key>cp1_y</key>\\s*<real>)300(</real>)",
             "$011e39$2"},
        // Every kind's frame count at the largest int hung the start for ever.
        Case{"frame_counts_huge", "SPSprite/FishInfo.plist", Damage::Edit, true, "frames; using 1000", false,
             "(<key>count</key>\\s*<integer>)[0-9]+", "$012147483647"}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
