/*
 * Exercises the lookup, reading, writing and path rules of the FileUtils singleton against real
 * files on disk. The fixture saves the singleton's root and search paths, points the root at the
 * test data folder for the length of one test and then puts the old settings back. Tests that
 * write use temporary folders, and tests that depend on environment variables swap them through a
 * scoped guard. The singleton, the product and the environment belong to the whole process, so
 * each test relies on the one before it having restored what it changed.
 */
#include "kelp/base/FileUtils.h"

#include "BaseTestSupport.h"
#include "kelp/base/Product.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using kelp::FileUtils;

namespace {

// The trailing slash matters, because the tests append file names straight to this string and
// compare the result with the full paths that the lookup returns.
const std::string kData = std::string(DEEPSHOT_TEST_DATA) + "/engine/base/";

// Restores the singleton's settings so tests do not leak into each other.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils& fu = FileUtils::getInstance();
        // Both values are copied before either setter runs. Read later, they would be the test's
        // own settings, and TearDown would put those back instead.
        savedRoot_ = fu.getResourceRoot();
        savedPaths_ = fu.getSearchPaths();
        fu.setResourceRoot(kData);
        // With an empty list a name resolves through the root alone until a test adds search paths
        // of its own.
        fu.setSearchPaths({});
    }
    void TearDown() override {
        FileUtils& fu = FileUtils::getInstance();
        fu.setResourceRoot(savedRoot_);
        fu.setSearchPaths(savedPaths_);
        // An empty string clears a path set with setWritablePath, so the next test starts from the
        // environment's choice again.
        fu.setWritablePath("");
    }
    FileUtils& fu() { return FileUtils::getInstance(); }

private:
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};

// Sets an environment variable for one scope (nullptr unsets it).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // getenv points into the environment itself, which the setenv below may change, so the old
        // value is copied first. had_ keeps an unset variable apart from one set to an empty
        // string, since old_ is empty in both cases.
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Block scope destroys guards in reverse order, so nested guards on one variable unwind to the
    // value that was there before the outermost.
    ~ScopedEnv() {
        if (had_)
            ::setenv(name_.c_str(), old_.c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

private:
    // The name is owned here because the destructor needs it after the caller's pointer may be
    // gone.
    std::string name_, old_;
    bool had_ = false;
};

TEST_F(FileUtilsTest, LookupOrderIsRootThenSearchPathsInOrder) {
    // A relative search path is read against the resource root, so this one stands for kData +
    // "search_a".
    fu().addSearchPath("search_a");
    fu().addSearchPath(kData + "search_b"); // absolute search path
    struct Case {
        const char* name;
        const char* expectedText;
    };
    // Each name stops at a different step: shared.txt at the root, both.txt at the first search
    // path that has it, and only_b.txt after the root and search_a have both failed.
    for (Case c : {Case{"shared.txt", "root copy\n"}, Case{"both.txt", "search_a only\n"},
                   Case{"only_b.txt", "search_b only\n"}}) {
        EXPECT_EQ(fu().getStringFromFile(c.name), c.expectedText) << c.name;
    }
    // The same folder is added again, now relative and in front of search_a. The text of both.txt
    // must change with it, which also shows that an answer found earlier does not outlive a change
    // of the search paths.
    fu().addSearchPath("search_b", /*front=*/true);
    EXPECT_EQ(fu().getStringFromFile("both.txt"), "search_b copy\n");
    EXPECT_EQ(fu().fullPathForFilename("both.txt"), kData + "search_b/both.txt");
}

TEST_F(FileUtilsTest, AbsoluteNamesAreUsedAsTheyAre) {
    // With a root that holds nothing, the absolute name still resolves while the relative one
    // gives an empty string, which is how a failed lookup is reported.
    fu().setResourceRoot("/nonexistent-root");
    EXPECT_EQ(fu().fullPathForFilename(kData + "shared.txt"), kData + "shared.txt");
    EXPECT_EQ(fu().fullPathForFilename("shared.txt"), "");
}

TEST_F(FileUtilsTest, MissingAndOddNamesGiveNothingAndNeverCrash) {
    basetest::LogCapture capture;
    // The explicit length 11 keeps the embedded nul and the seven characters after it; without it
    // the string would end at "sha". search_a exists but is a folder, so it must not count as a
    // file. A single name of 5000 characters is longer than Linux file systems accept.
    const std::vector<std::string> names = {"missing.txt",
                                            "",
                                            std::string("sha\0red.txt", 11),
                                            "search_a",
                                            "search_a/",
                                            std::string(5000, 'n'),
                                            "../base/../base/nothing",
                                            "/",
                                            "//",
                                            "\xff\xfe"};
    // The empty search path is one more odd input, and it must not make one of the names above
    // resolve.
    fu().addSearchPath("");
    for (const std::string& n : names) {
        // The message shows the length and not the name, because some names hold a nul, invalid
        // UTF-8 or thousands of characters.
        EXPECT_EQ(fu().fullPathForFilename(n), "") << n.size();
        EXPECT_FALSE(fu().isFileExist(n));
        EXPECT_FALSE(fu().getDataFromFile(n).has_value());
        EXPECT_EQ(fu().getStringFromFile(n), "");
        EXPECT_TRUE(fu().getValueMapFromFile(n).empty());
    }
    EXPECT_TRUE(capture.has({"missing.txt"})) << capture.dump();
    // ".." is not rejected: it is an ordinary relative name.
    EXPECT_TRUE(fu().isFileExist("search_a/../shared.txt"));
}

TEST_F(FileUtilsTest, ReadsPlistsAndFallsBackOnBadOnes) {
    kelp::ValueMap m = fu().getValueMapFromFile("sample.plist");
    EXPECT_EQ(m.at("name").asString(), "sample & friends");
    EXPECT_EQ(m.at("count").asInt(), 3);
    EXPECT_FLOAT_EQ(m.at("speed").asFloat(), 1.5f);
    EXPECT_EQ(m.at("frames").asValueVector().size(), 2u);
    EXPECT_EQ(fu().getValueVectorFromFile("list.plist").size(), 2u);

    // The three failures below return the same empty container, so the log text is what tells them
    // apart: a plist that does not parse, a file that is missing, and a dictionary read where an
    // array is wanted.
    basetest::LogCapture capture;
    EXPECT_TRUE(fu().getValueMapFromFile("malformed.plist").empty());
    EXPECT_TRUE(capture.has({kData + "malformed.plist", "malformed"})) << capture.dump();
    EXPECT_TRUE(fu().getValueMapFromFile("nope.plist").empty());
    EXPECT_TRUE(capture.has({"nope.plist", "not found"})) << capture.dump();
    EXPECT_TRUE(fu().getValueVectorFromFile("sample.plist").empty());
    EXPECT_TRUE(capture.has({"sample.plist", "not an array"})) << capture.dump();
}

// An empty optional means that nothing could be read, while an optional holding no bytes means
// that the file was read and is empty.
TEST_F(FileUtilsTest, EmptyFileIsDataNotMissing) {
    basetest::TempDir tmp;
    basetest::writeFile(tmp.file("empty.bin"), "");
    auto d = fu().getDataFromFile(tmp.file("empty.bin"));
    // This has to be an ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(d.has_value());
    EXPECT_TRUE(d->empty());
}

TEST_F(FileUtilsTest, WritesCreateFoldersAndReplaceWholeFiles) {
    basetest::TempDir tmp;
    std::string path = tmp.file("a/b/c/out.txt");
    // The folders a, b and c do not exist yet, so this first write has to create them.
    ASSERT_TRUE(fu().writeStringToFile("first", path));
    ASSERT_TRUE(fu().writeStringToFile("second", path));
    EXPECT_EQ(basetest::readFile(path), "second");
    // Three bytes replace the six of "second". A write that did not cut the old content would
    // leave "ond" behind them.
    ASSERT_TRUE(fu().writeDataToFile(kelp::Data{0, 1, 2}, path));
    EXPECT_EQ(basetest::readFile(path), std::string("\0\1\2", 3));

    basetest::LogCapture capture;
    EXPECT_FALSE(fu().writeStringToFile("x", tmp.file("a"))); // a folder
    EXPECT_FALSE(fu().writeStringToFile("x", ""));
    EXPECT_FALSE(capture.lines().empty());
}

// The order under test, strongest first, is the path set by call, then DEEPSHOT_DATA_DIR, then
// XDG_DATA_HOME, then HOME. The two general variables get the product's folder added, while the
// first two are used as given with a closing slash.
TEST_F(FileUtilsTest, WritablePathPrecedence) {
    basetest::TempDir tmp;
    // HOME points into the temporary folder, so the folders made below do not end up in the user's
    // real home.
    ScopedEnv home("HOME", tmp.path().c_str());
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        ScopedEnv data("DEEPSHOT_DATA_DIR", nullptr);
        EXPECT_EQ(fu().getWritablePath(), tmp.path() + "/.local/share/deepshot/");
        struct stat st;
        // Asking for the path also creates the folder, which is why stat must find it.
        EXPECT_EQ(::stat((tmp.path() + "/.local/share/deepshot").c_str(), &st), 0);
    }
    {
        // The temporary string lives until the end of this declaration, and setenv copies the
        // value, so the pointer is not needed afterwards.
        ScopedEnv xdg("XDG_DATA_HOME", (tmp.path() + "/xdg").c_str());
        ScopedEnv data("DEEPSHOT_DATA_DIR", nullptr);
        EXPECT_EQ(fu().getWritablePath(), tmp.path() + "/xdg/deepshot/");
    }
    {
        // The XDG base directory rules accept absolute paths only, so a relative value is passed
        // over and the HOME default applies.
        ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
        ScopedEnv data("DEEPSHOT_DATA_DIR", nullptr);
        EXPECT_EQ(fu().getWritablePath(), tmp.path() + "/.local/share/deepshot/");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", (tmp.path() + "/xdg").c_str());
        ScopedEnv data("DEEPSHOT_DATA_DIR", (tmp.path() + "/env/dir").c_str());
        EXPECT_EQ(fu().getWritablePath(), tmp.path() + "/env/dir/");
        fu().setWritablePath(tmp.path() + "/option");
        EXPECT_EQ(fu().getWritablePath(), tmp.path() + "/option/");
        EXPECT_TRUE(fu().isDirectoryExist(tmp.path() + "/option"));
        // An empty string means that no path is set, so the environment variable decides again.
        fu().setWritablePath("");
        EXPECT_EQ(fu().getWritablePath(), tmp.path() + "/env/dir/");
    }
}

// The folder and variable names are the program's, not the engine's.
TEST_F(FileUtilsTest, WritablePathFollowsTheProduct) {
    // The product is shared by the whole process, and other tests expect the deepshot names. The
    // checks here are EXPECT and not ASSERT, so a failed one still reaches the restoring call at
    // the end.
    const kelp::Product saved = kelp::product();
    kelp::setProduct(kelp::Product{"reef", "Reef", "REEF"});
    basetest::TempDir tmp;
    ScopedEnv home("HOME", tmp.path().c_str());
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    {
        ScopedEnv data("REEF_DATA_DIR", nullptr);
        // This variable belongs to the other product and must have no effect. The first product
        // field names the folder and the third one starts the variable name, so REEF leads to
        // REEF_DATA_DIR.
        ScopedEnv game("DEEPSHOT_DATA_DIR", (tmp.path() + "/not-ours").c_str());
        EXPECT_EQ(fu().getWritablePath(), tmp.path() + "/.local/share/reef/");
    }
    {
        ScopedEnv data("REEF_DATA_DIR", (tmp.path() + "/env").c_str());
        EXPECT_EQ(fu().getWritablePath(), tmp.path() + "/env/");
    }
    kelp::setProduct(saved);
}

TEST_F(FileUtilsTest, DefaultResourceRoot) {
    {
        ScopedEnv env("DEEPSHOT_RESOURCES", "/some/where");
        EXPECT_EQ(FileUtils::defaultResourceRoot(), "/some/where/");
    }
    {
        ScopedEnv env("DEEPSHOT_RESOURCES", nullptr);
        char buf[4096];
        ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        ASSERT_GT(n, 0);
        // readlink adds no closing nul, so the string is built from the returned count.
        std::string exe(buf, static_cast<size_t>(n));
        EXPECT_EQ(FileUtils::defaultResourceRoot(), exe.substr(0, exe.find_last_of('/')) + "/Resources/");
    }
}

// Found names answer from memory, but never with a file that is gone or a
// root that no longer applies.
TEST_F(FileUtilsTest, FoundNamesFollowRemovalsAndRootChanges) {
    basetest::TempDir first;
    basetest::TempDir second;
    ASSERT_TRUE(fu().writeStringToFile("first\n", first.file("a.txt")));
    ASSERT_TRUE(fu().writeStringToFile("second\n", second.file("a.txt")));
    fu().setResourceRoot(first.path());
    fu().addSearchPath(second.path());
    EXPECT_EQ(fu().getStringFromFile("a.txt"), "first\n");

    // The file is deleted with the plain C call, so FileUtils gets no notice and has to find out
    // by itself that the path it gave before is gone.
    ASSERT_EQ(::remove(first.file("a.txt").c_str()), 0);
    EXPECT_EQ(fu().getStringFromFile("a.txt"), "second\n"); // the next search path, not an error
    EXPECT_EQ(fu().fullPathForFilename("a.txt"), second.file("a.txt"));

    ASSERT_TRUE(fu().writeStringToFile("first again\n", first.file("a.txt")));
    fu().setResourceRoot(first.path()); // a new root is looked up afresh
    EXPECT_EQ(fu().getStringFromFile("a.txt"), "first again\n");

    EXPECT_EQ(fu().fullPathForFilename("b.txt"), "");
    ASSERT_TRUE(fu().writeStringToFile("late\n", second.file("b.txt")));
    EXPECT_EQ(fu().getStringFromFile("b.txt"), "late\n"); // a miss is not remembered
}

// A root given relative to the working folder (DEEPSHOT_RESOURCES=build/Resources)
// finds what the absolute one finds, and what it finds can be handed back in as
// a name: a table read by its found path, a page named beside its plist.
TEST_F(FileUtilsTest, RelativeRootFindsWhatTheAbsoluteOneFinds) {
    namespace fs = std::filesystem;
    // Below the working folder: a relative root that climbs to "/" would
    // still land on the file with the root added twice.
    ScopedEnv here("TMPDIR", ".");
    basetest::TempDir one;
    basetest::TempDir two;
    const std::string plist = "<plist><dict><key>k</key><string>v</string></dict></plist>";
    // Both folders hold the same names, but atlas.png differs in its text, which shows later which
    // root gave the answer.
    for (const basetest::TempDir* d : {&one, &two}) {
        ASSERT_TRUE(fu().writeStringToFile(plist, d->file("Images/atlas.plist")));
        ASSERT_TRUE(fu().writeStringToFile(d == &one ? "one\n" : "two\n", d->file("Images/atlas.png")));
        ASSERT_TRUE(fu().writeStringToFile("extra\n", d->file("more/extra.txt")));
    }
    // lexically_normal works on the text alone and drops "." steps, so "./x" becomes "x". The
    // checks below make sure that rel is bare, because the case list puts "./" in front of it
    // itself.
    const std::string abs = fs::absolute(one.path()).lexically_normal().string();
    const std::string rel = fs::path(one.path()).lexically_normal().string();
    ASSERT_FALSE(rel.empty());
    ASSERT_NE(rel.front(), '/');
    ASSERT_NE(rel.front(), '.');
    struct Case {
        std::string root;
        bool logged; // a relative root says what it was read as
    };
    for (const Case& c : {Case{abs, false}, Case{abs + "/", false}, Case{rel, true}, Case{rel + "/", true},
                          Case{"./" + rel, true}, Case{"././" + rel, true}}) {
        SCOPED_TRACE(c.root);
        basetest::LogCapture capture;
        // Without this, the search path added at the end of one round would still be there in the
        // next.
        fu().setSearchPaths({});
        fu().setResourceRoot(c.root);
        EXPECT_EQ(capture.has({"resource root", c.root}), c.logged) << capture.dump();
        ASSERT_FALSE(fu().getResourceRoot().empty());
        EXPECT_EQ(fu().getResourceRoot().front(), '/');
        // equivalent compares the files on disk and not the spelling, since the stored root may be
        // written differently from the folder's own path.
        EXPECT_TRUE(fs::equivalent(fu().getResourceRoot(), one.path()));

        const std::string found = fu().fullPathForFilename("Images/atlas.plist");
        ASSERT_FALSE(found.empty());
        EXPECT_TRUE(fs::equivalent(found, one.file("Images/atlas.plist")));
        // A found path is absolute and must come back unchanged. Were it relative, the root would
        // be put in front of it a second time.
        EXPECT_EQ(fu().fullPathForFilename(found), found);
        EXPECT_EQ(fu().getValueMapFromFile(found).count("k"), 1u);
        // Keeps everything up to the last slash, so a path ending in Images/atlas.plist becomes
        // one ending in Images/atlas.png.
        const std::string page = found.substr(0, found.find_last_of('/') + 1) + "atlas.png";
        EXPECT_EQ(fu().getStringFromFile(page), "one\n");
        fu().addSearchPath("more"); // still read against the root
        EXPECT_EQ(fu().getStringFromFile("extra.txt"), "extra\n");
    }

    // Remembered names follow a change between relative roots too.
    fu().setSearchPaths({});
    fu().setResourceRoot(rel);
    EXPECT_EQ(fu().getStringFromFile("Images/atlas.png"), "one\n");
    // The file remembered from the first root still exists on disk, so a check for removed files
    // would not notice anything. The change of root itself has to drop the remembered path.
    fu().setResourceRoot(fs::path(two.path()).lexically_normal().string());
    EXPECT_EQ(fu().getStringFromFile("Images/atlas.png"), "two\n");
    EXPECT_TRUE(fs::equivalent(fu().fullPathForFilename("Images/atlas.png"), two.file("Images/atlas.png")));

    // The environment's root is made absolute the same way.
    ScopedEnv env("DEEPSHOT_RESOURCES", rel.c_str());
    const std::string fromEnv = FileUtils::defaultResourceRoot();
    ASSERT_FALSE(fromEnv.empty());
    EXPECT_EQ(fromEnv.front(), '/');
    EXPECT_EQ(fromEnv.back(), '/');
    EXPECT_TRUE(fs::equivalent(fromEnv, one.path()));
}

} // namespace

namespace {

// The content of a build tree sits beside the program, an installed tree's
// under PREFIX/share/deepshot; the build tree's wins where both exist.
TEST_F(FileUtilsTest, ResourceRootBesideTheProgram) {
    basetest::TempDir tmp;
    const std::string prefix = tmp.path() + "/prefix";
    ASSERT_TRUE(fu().createDirectory(prefix + "/bin"));
    // With neither folder present the build tree's path is returned all the same, so a result does
    // not promise that the folder exists.
    EXPECT_EQ(FileUtils::resourceRootBeside(prefix + "/bin"), prefix + "/bin/Resources/") << "nothing found";
    ASSERT_TRUE(fu().createDirectory(prefix + "/share/deepshot"));
    EXPECT_EQ(FileUtils::resourceRootBeside(prefix + "/bin"), prefix + "/share/deepshot/") << "installed";
    // A trailing slash must not shift the step from bin up to the prefix.
    EXPECT_EQ(FileUtils::resourceRootBeside(prefix + "/bin/"), prefix + "/share/deepshot/");
    // The folders are added one at a time, so each check sees exactly one more candidate than the
    // one before.
    ASSERT_TRUE(fu().createDirectory(prefix + "/bin/Resources"));
    EXPECT_EQ(FileUtils::resourceRootBeside(prefix + "/bin"), prefix + "/bin/Resources/") << "build tree";
}

} // namespace
