// The real executable from launch to the battle: headless, fixed frame time,
// a fresh save folder and a scripted tap on the start button once the title
// shows. The log tells which scene ran what, in which order.
#include "kelp/base/UserDefault.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct RunResult {
    int exitCode = -1;
    std::vector<std::string> lines; ///< stderr, one log line each
    std::string out;                ///< stdout

    /// Index of the first line at or after `from` matching `pattern`, or -1.
    int find(const std::string& pattern, int from = 0) const {
        const std::regex re(pattern);
        for (int i = from; i < static_cast<int>(lines.size()); ++i)
            if (std::regex_search(lines[i], re)) return i;
        return -1;
    }
};

class LaunchScenario : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(fs::path(DEEPSHOT_RESOURCES_DIR) / "lang"))
            GTEST_SKIP() << "no generated content in " << DEEPSHOT_RESOURCES_DIR;
        char tmpl[] = "/tmp/deepshot-scenario-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    std::string dataDir() const { return dir_ + "/save"; }

    /// Runs the game in `cwd` (the test's own working folder when empty) with
    /// the given content root and save folder, either of them maybe relative.
    RunResult launch(const std::string& args, const std::string& root = DEEPSHOT_RESOURCES_DIR,
                     const std::string& cwd = std::string(), std::string data = std::string()) const {
        if (data.empty()) data = dataDir();
        const std::string err = dir_ + "/stderr.txt";
        const std::string out = dir_ + "/stdout.txt";
        const std::string cmd = (cwd.empty() ? std::string() : "cd '" + cwd + "' && ") + "DEEPSHOT_RESOURCES='" + root +
                                "' '" + std::string(DEEPSHOT_BINARY_DIR) + "/deepshot' " + args + " --data-dir '" +
                                data + "' >'" + out + "' 2>'" + err + "'";
        RunResult run;
        const int status = std::system(cmd.c_str());
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream e(err);
        for (std::string line; std::getline(e, line);) run.lines.push_back(line);
        std::ifstream o(out);
        std::stringstream ss;
        ss << o.rdbuf();
        run.out = ss.str();
        return run;
    }

    /// The store the run left behind (closed again when the result goes).
    std::unique_ptr<kelp::UserDefault> openSave() const {
        return std::make_unique<kelp::UserDefault>(dataDir() + "/save.sqlite");
    }

    static std::string dump(const RunResult& run) {
        std::string all;
        for (const std::string& l : run.lines) all += l + "\n";
        return all;
    }

    std::string dir_;
};

// The title shows on the first frame after 2 s (loading and the logo's walk
// are done by then); the tap comes a second later.
const char* const kToBattle = "--fixed-dt --seed 1 --tap 480,152@3 --seconds 4";

// In order: the loading scene, the loading steps that log, the title layer,
// then the battle layer.
const std::vector<std::string> kLaunchOrder = {
    "^StartLogoScene init$",
    "^Load [0-9]+ ViceCannonSkillInfoCache info$", // step 0
    "^Load [0-9]+ paths info$",                    // step 6
    "^Load [0-9]+ fishs info$",
    "^Load [0-9]+ physics info$", // step 7
    "^Load [0-9]+ stage info$",
    "^Load [0-9]+ special fish info$",
    "^StartLogoScene enterGame GameScene$",
    "^SettingLayer init$",
    "^initPhysicsWorld$",
    "^initPhysicsWorld finish$",
    "^init StartLayer finish$",
    "^game init$",
    "^initPhysicsWorld$",
    "^all init finish,start game$",
    "^StartLayer dealloc begin$",
};

class LaunchToBattle : public LaunchScenario, public ::testing::WithParamInterface<const char*> {};

TEST_P(LaunchToBattle, TheStartButtonLeadsFromTheTitleIntoTheBattle) {
    const RunResult run = launch(std::string(GetParam()) + " " + kToBattle);
    ASSERT_EQ(run.exitCode, 0) << dump(run);
    int at = 0;
    for (const std::string& pattern : kLaunchOrder) {
        const int found = run.find(pattern, at);
        ASSERT_GE(found, 0) << "missing after line " << at << ": " << pattern << "\n" << dump(run);
        at = found + 1;
    }
    EXPECT_GE(run.find("^frames=240 game_time=4\\.000$"), 0) << dump(run);
    // The game is entered once, and the battle set up once.
    EXPECT_EQ(run.find("^StartLogoScene enterGame GameScene$", run.find("^StartLogoScene enterGame GameScene$") + 1),
              -1);
    EXPECT_EQ(run.find("^game init$", run.find("^game init$") + 1), -1);

    // A first run switches both sounds on and clears the flag.
    auto save = openSave();
    EXPECT_TRUE(save->getBoolForKey("music", false));
    EXPECT_TRUE(save->getBoolForKey("sound", false));
    ASSERT_TRUE(save->hasKey("firstrun"));
    EXPECT_FALSE(save->getBoolForKey("firstrun", true));
}

INSTANTIATE_TEST_SUITE_P(Modes, LaunchToBattle, ::testing::Values("--headless", "--headless --no-render"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "Offscreen" : "NoRender");
                         });

TEST_F(LaunchScenario, WithoutATapTheTitleStays) {
    const RunResult run = launch("--headless --no-render --fixed-dt --seed 1 --seconds 3");
    ASSERT_EQ(run.exitCode, 0) << dump(run);
    EXPECT_GE(run.find("^init StartLayer finish$"), 0) << dump(run);
    EXPECT_EQ(run.find("^game init$"), -1) << dump(run);
}

TEST_F(LaunchScenario, ATapDuringLoadingDoesNotEnterEarly) {
    // Loading takes 40 frames; a tap at 0.1 s lands while it runs.
    const RunResult run = launch("--headless --no-render --fixed-dt --seed 1 --tap 480,270@0.1 --seconds 1.5");
    ASSERT_EQ(run.exitCode, 0) << dump(run);
    EXPECT_EQ(run.find("^StartLogoScene enterGame GameScene$"), -1) << dump(run);
}

TEST_F(LaunchScenario, ALaterLaunchKeepsThePlayersSwitches) {
    {
        fs::create_directories(dataDir());
        auto save = openSave();
        save->setBoolForKey("firstrun", false);
        save->setBoolForKey("music", false);
        save->setBoolForKey("sound", true);
    }
    const RunResult run = launch("--headless --no-render --fixed-dt --seed 1 --seconds 0.5");
    ASSERT_EQ(run.exitCode, 0) << dump(run);
    auto save = openSave();
    EXPECT_FALSE(save->getBoolForKey("music", true));
    EXPECT_TRUE(save->getBoolForKey("sound", false));
    EXPECT_FALSE(save->getBoolForKey("firstrun", true));
}

TEST_F(LaunchScenario, DemoShowsTheEngineSceneInsteadOfTheGame) {
    const RunResult run = launch("--demo --headless --fixed-dt --seconds 0.5");
    ASSERT_EQ(run.exitCode, 0) << dump(run);
    EXPECT_EQ(run.find("StartLogoScene init"), -1) << dump(run);
    EXPECT_GE(run.find("^frames=30 "), 0) << dump(run);
}

TEST_F(LaunchScenario, AScreenshotOfTheTitleIsWritten) {
    const std::string shot = dir_ + "/title.png";
    const RunResult run = launch("--headless --fixed-dt --seed 1 --seconds 2.5 --screenshot '" + shot + "'");
    ASSERT_EQ(run.exitCode, 0) << dump(run);
    ASSERT_TRUE(fs::exists(shot)) << dump(run);
    EXPECT_GT(fs::file_size(shot), 10000u); // a picture, not a blank frame
}

// Started from another folder with the content root, the save folder and the
// screenshots all given relative to it, the game draws exactly what it draws
// with absolute ones: no picture missing, nothing written elsewhere.
TEST_F(LaunchScenario, RelativeFoldersDrawWhatAbsoluteOnesDraw) {
    const std::string args = "--headless --fixed-dt --seed 1 --seconds 3 --window 480x270";
    const std::string absDir = dir_ + "/abs";
    const RunResult abs =
        launch(args + " --screenshot-every 1.5 '" + absDir + "/shots' --screenshot '" + absDir + "/out/last.png'",
               DEEPSHOT_RESOURCES_DIR, "", absDir + "/save");
    ASSERT_EQ(abs.exitCode, 0) << dump(abs);
    EXPECT_EQ(abs.find("not found"), -1) << dump(abs);

    // From the build folder, as "DEEPSHOT_RESOURCES=Resources ./deepshot" would be
    // (a root climbing to "/" would still land on files with the root doubled).
    const fs::path from = fs::path(DEEPSHOT_RESOURCES_DIR).lexically_normal().parent_path();
    const std::string root = fs::path(DEEPSHOT_RESOURCES_DIR).lexically_normal().filename().string();
    const std::string relDir = dir_ + "/rel";
    fs::create_directories(relDir);
    const std::string there = fs::relative(relDir, from).string();
    ASSERT_FALSE(root.empty());
    ASSERT_NE(there.front(), '/');
    const RunResult rel =
        launch(args + " --screenshot-every 1.5 '" + there + "/shots' --screenshot '" + there + "/out/last.png'", root,
               from.string(), there + "/save");
    ASSERT_EQ(rel.exitCode, 0) << dump(rel);
    EXPECT_EQ(rel.find("not found"), -1) << dump(rel);
    EXPECT_GE(rel.find("resource root '" + root + "' is relative"), 0) << dump(rel);
    EXPECT_TRUE(fs::exists(relDir + "/save/save.sqlite")) << dump(rel);

    for (const char* file : {"shots/shot_00001.png", "shots/shot_00002.png", "out/last.png"}) {
        SCOPED_TRACE(file);
        std::ifstream a(absDir + "/" + file, std::ios::binary);
        std::ifstream r(relDir + "/" + file, std::ios::binary);
        ASSERT_TRUE(a && r) << dump(rel);
        const std::string aBytes((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
        const std::string rBytes((std::istreambuf_iterator<char>(r)), std::istreambuf_iterator<char>());
        EXPECT_GT(aBytes.size(), 5000u); // a picture, not a blank frame
        EXPECT_TRUE(aBytes == rBytes) << "the frames differ";
    }
}

} // namespace
