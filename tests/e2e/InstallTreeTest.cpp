// The installed game: `cmake --install` of this build into a fresh prefix,
// run from another working folder without $DEEPSHOT_RESOURCES, must find its
// content beside itself and log no missing file; the files the desktop reads
// (menu entry, metainfo, man page) pass the desktop's own validators, and the
// man page names every option of --help.
#include "support/GameRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Stem of the desktop entry, metainfo and icon file names. The tests build the installed paths
// from it, so it must match the names the install step gives those files.
const std::string kAppId = "io.github.deepshot.deepshot";

// The name goes into the shell command unquoted, so pass plain words only.
bool haveTool(const std::string& name) { return runShell("command -v " + name + " >/dev/null 2>&1").exitCode == 0; }

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison in the caller, not as an exception.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The install runs once for the whole suite and the tests share its result through the static
// members. Treat the prefix as read-only in a test, or the others will depend on the order they
// run in.
class InstallTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Returning here leaves tmp_ null, which is the sign SetUp turns into a skip.
        if (!fs::exists(std::string(DEEPSHOT_BINARY_DIR) + "/deepshot") ||
            !fs::exists(std::string(DEEPSHOT_BINARY_DIR) + "/icons/512x512.png"))
            return; // the tests skip
        tmp_ = std::make_unique<testsupport::TempDir>();
        prefix_ = tmp_->path() / "prefix";
        // A failed install is only recorded here; its output stays in install.log, so that SetUp
        // can fail each test with the reason.
        installed_ = runShell("cmake --install '" + std::string(DEEPSHOT_BINARY_DIR) + "' --prefix '" +
                              prefix_.string() + "' >'" + (tmp_->path() / "install.log").string() + "' 2>&1")
                         .exitCode == 0;
    }
    static void TearDownTestSuite() { tmp_.reset(); }
    void SetUp() override {
        // This check has to come first: the next line dereferences tmp_ to find the log.
        if (!tmp_) GTEST_SKIP() << "the game or its content (with the icons) is not built in this tree";
        ASSERT_TRUE(installed_) << slurp(tmp_->path() / "install.log");
    }

    /// The installed program run from a folder of its own, as a menu entry
    /// or a shell anywhere would start it.
    static RunResult runInstalled(const std::string& args) {
        const fs::path elsewhere = tmp_->path() / "elsewhere";
        fs::create_directories(elsewhere);
        // Both variables are unset because a value inherited from the developer's shell could lead
        // the game to other content and hide a broken install. The log is merged into out, so
        // callers can search it there.
        return runShell("cd '" + elsewhere.string() + "' && env -u DEEPSHOT_RESOURCES -u DEEPSHOT_DATA_DIR '" +
                        (prefix_ / "bin/deepshot").string() + "' " + args + " 2>&1");
    }

    static inline std::unique_ptr<testsupport::TempDir> tmp_;
    static inline fs::path prefix_;
    static inline bool installed_ = false;
};

TEST_F(InstallTree, PutsEveryFileUnderThePrefix) {
    // The plain literals are wrapped in std::string because a braced list in a range-for needs one
    // type for all its elements.
    for (const std::string& rel :
         {std::string("bin/deepshot"), std::string("share/deepshot/Images/Game/BattleObject1.plist"),
          "share/applications/" + kAppId + ".desktop", "share/metainfo/" + kAppId + ".metainfo.xml",
          std::string("share/man/man6/deepshot.6")}) {
        EXPECT_TRUE(fs::is_regular_file(prefix_ / rel)) << rel;
    }
    for (int size : {32, 64, 128, 256, 512}) {
        const std::string s = std::to_string(size);
        EXPECT_TRUE(fs::is_regular_file(prefix_ / ("share/icons/hicolor/" + s + "x" + s + "/apps/" + kAppId + ".png")))
            << size;
    }
}

TEST_F(InstallTree, RunsFromAnotherFolderWithItsContentBesideIt) {
    RunResult version = runInstalled("--version");
    EXPECT_EQ(version.exitCode, 0);
    // The comparison is exact and out holds stderr too, so a stray log line fails it as well.
    EXPECT_EQ(version.out, std::string("deepshot ") + DEEPSHOT_VERSION + "\n");

    const fs::path save = tmp_->path() / "save";
    RunResult run =
        runInstalled("--no-render --fixed-dt --seed 1 --autoplay --seconds 20 --data-dir '" + save.string() + "'");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("summary: stage="), std::string::npos) << run.out;
    // These are substring searches over the summary and the whole log, so any new message with one
    // of these words in it fails the test, even a harmless one.
    for (const char* bad : {"not found", "missing", "cannot", "damaged"})
        EXPECT_EQ(run.out.find(bad), std::string::npos) << "\"" << bad << "\" in:\n" << run.out;
    EXPECT_TRUE(fs::exists(save / "save.sqlite"));
}

TEST_F(InstallTree, TheDesktopsValidatorsAcceptItsFiles) {
    struct Check {
        const char* tool;
        std::string command;
    };
    const std::string share = (prefix_ / "share").string();
    // In the man command the order of redirections matters: stderr goes to the captured output
    // first, then the formatted page is thrown away, which leaves only warnings. Locale and width
    // are fixed so the result does not vary with the terminal.
    const Check checks[] = {
        {"desktop-file-validate", "desktop-file-validate '" + share + "/applications/" + kAppId + ".desktop' 2>&1"},
        {"appstreamcli",
         "appstreamcli validate --no-net --pedantic '" + share + "/metainfo/" + kAppId + ".metainfo.xml' 2>&1"},
        {"man", "LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l '" + share + "/man/man6/deepshot.6' 2>&1 >/dev/null"},
    };
    for (const Check& c : checks) {
        if (!haveTool(c.tool)) {
            // A missing tool is a failure, not a skip, and the loop still runs the remaining
            // checks.
            ADD_FAILURE() << c.tool << " is missing (scripts/install-deps.sh installs it)";
            continue;
        }
        RunResult r = runShell(c.command);
        EXPECT_EQ(r.exitCode, 0) << c.command << "\n" << r.out;
        // appstreamcli reports on success too, so its closing phrase is looked for; the other two
        // must print nothing at all.
        if (std::string(c.tool) == "appstreamcli")
            EXPECT_NE(r.out.find("Validation was successful."), std::string::npos) << "pedantic notes:\n" << r.out;
        else
            EXPECT_EQ(r.out, "") << c.command;
    }
}

TEST_F(InstallTree, TheManPageNamesEveryOptionOfHelp) {
    RunResult help = runInstalled("--help");
    ASSERT_EQ(help.exitCode, 0);
    std::set<std::string> options, documented;
    // Takes only lines that begin with two spaces and the long option: "  --seed N" gives "seed".
    const std::regex helpLine(R"(^  --([a-z-]+))");
    std::istringstream in(help.out);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, helpLine)) options.insert(m[1]);
    }
    // The man source escapes its hyphens, so an option line reads ".BI \-\-data\-dir"; the capture
    // is "data\-dir" and the replacement below makes it "data-dir", comparable with the help.
    const std::regex manLine(R"(^\.BI? \\-\\-([a-z\\-]+))");
    std::istringstream man(slurp(prefix_ / "share/man/man6/deepshot.6"));
    for (std::string line; std::getline(man, line);) {
        std::smatch m;
        if (std::regex_search(line, m, manLine))
            documented.insert(std::regex_replace(std::string(m[1]), std::regex(R"(\\-)"), "-"));
    }
    // Without a lower bound, two empty sets would compare equal if neither pattern matched any
    // more.
    EXPECT_GE(options.size(), 15u) << "the --help lines were not read";
    // Equality works both ways: an undocumented option fails, and so does a documented one that
    // --help no longer lists.
    EXPECT_EQ(documented, options);
    EXPECT_NE(slurp(prefix_ / "share/man/man6/deepshot.6").find("save.sqlite"), std::string::npos)
        << "the man page says where the save lives";
}

} // namespace
