// HostBridge over the no-host and desktop backends and a recording fake.
// The Java backend against a real JVM is tested in tests/java.
#include "host/HostBridge.h"

#include "kelp/app/Director.h"
#include "kelp/base/Clock.h"
#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Logs = testsupport::LogCapture;

// Records every call and answers like a host that has exactly the methods
// given to it.
class RecordingHost : public HostBackend {
public:
    // Each entry is the method name joined to its Java signature, then a space and the argument if
    // there is one, as in "startLevel(I)V 4". One vector thus checks names, signatures, arguments
    // and order together.
    std::vector<std::string> calls;
    // One answer serves every int query, whichever method asks. Left empty, it stands for a host
    // that lacks the method.
    std::optional<int> intAnswer;
    std::optional<std::string> stringAnswer;

    bool callVoid(const char* m, const char* sig) override {
        calls.push_back(std::string(m) + sig);
        return true;
    }
    bool callVoidInt(const char* m, const char* sig, int arg) override {
        calls.push_back(std::string(m) + sig + " " + std::to_string(arg));
        return true;
    }
    bool callVoidString(const char* m, const char* sig, const std::string& arg) override {
        calls.push_back(std::string(m) + sig + " " + arg);
        return true;
    }
    std::optional<int> callInt(const char* m, const char* sig) override {
        calls.push_back(std::string(m) + sig);
        return intAnswer;
    }
    std::optional<std::string> callString(const char* m, const char* sig) override {
        calls.push_back(std::string(m) + sig);
        return stringAnswer;
    }
};

class HostBridgeTest : public ::testing::Test {
protected:
    // Backend and exit hook are static state of HostBridge and outlive a test. The hooks set here
    // capture locals by reference, so one left installed would point at a dead variable in the
    // next test that calls exit().
    void TearDown() override {
        HostBridge::useDefaultBackend();
        HostBridge::setExitHook(nullptr);
    }
};

TEST_F(HostBridgeTest, EachFunctionCallsItsJavaMethod) {
    auto host = std::make_unique<RecordingHost>();
    // setBackend takes over the unique_ptr, so this raw pointer is how the test still reaches the
    // record. It is valid only while this backend stays installed.
    RecordingHost* rec = host.get();
    rec->intAnswer = 1;
    rec->stringAnswer = "3.1";
    HostBridge::setBackend(std::move(host));
    HostBridge::startLevel(4);
    HostBridge::failLevel(5);
    HostBridge::finishLevel(6);
    EXPECT_EQ(HostBridge::GetVersionName(), "3.1");
    HostBridge::login();
    HostBridge::LogEvent("GUIDE_ID_BOX");
    HostBridge::ShowMoreGame();
    EXPECT_EQ(HostBridge::IsHaveNetWork(), 1);
    EXPECT_TRUE(HostBridge::IsHaveMoreGame());
    HostBridge::exit();
    // The order must match the calls above. LogEvent is the one function whose Java method has
    // another name, onEvent, and IsHaveMoreGame asks for an int although it returns a bool.
    const std::vector<std::string> expected = {
        "startLevel(I)V 4",  "failLevel(I)V 5",
        "finishLevel(I)V 6", "GetVersionName()Ljava/lang/String;",
        "login()V",          "onEvent(Ljava/lang/String;)V GUIDE_ID_BOX",
        "ShowMoreGame()V",   "IsHaveNetWork()I",
        "IsHaveMoreGame()I", "exit()V",
    };
    EXPECT_EQ(rec->calls, expected);
}

TEST_F(HostBridgeTest, AnswersOfTheHost) {
    struct Case {
        int answer;
        bool moreGame;
        int network;
    };
    // Only 1 counts as yes for more games: 2 and -1 are nonzero and still give false. The network
    // state is passed through as the raw number.
    const Case cases[] = {{1, true, 1}, {2, false, 2}, {0, false, 0}, {-1, false, -1}};
    for (const auto& c : cases) {
        auto host = std::make_unique<RecordingHost>();
        host->intAnswer = c.answer;
        HostBridge::setBackend(std::move(host));
        EXPECT_EQ(HostBridge::IsHaveMoreGame(), c.moreGame) << c.answer;
        EXPECT_EQ(HostBridge::IsHaveNetWork(), c.network) << c.answer;
    }
}

TEST_F(HostBridgeTest, VersionNameLogsOnlyWhenFound) {
    auto host = std::make_unique<RecordingHost>();
    host->stringAnswer = "2.4";
    HostBridge::setBackend(std::move(host));
    {
        Logs logs;
        EXPECT_EQ(HostBridge::GetVersionName(), "2.4");
        EXPECT_TRUE(logs.has("method GetVersionName found"));
        EXPECT_TRUE(logs.has("method GetVersionName returns 2.4"));
    }
    HostBridge::setBackend(std::make_unique<NoHost>());
    // The capture starts after the backend is swapped, so it holds only what the lookup itself
    // says. Without the method the version falls back to "1" and neither the "found" nor the
    // "returns" line appears.
    Logs logs;
    EXPECT_EQ(HostBridge::GetVersionName(), "1");
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(HostBridgeTest, NoHostDefaults) {
    HostBridge::setBackend(nullptr); // null installs the host without methods
    Logs logs;
    EXPECT_EQ(HostBridge::GetVersionName(), "1");
    EXPECT_EQ("V" + HostBridge::GetVersionName(), "V1");
    EXPECT_EQ(HostBridge::IsHaveNetWork(), 1);
    EXPECT_FALSE(HostBridge::IsHaveMoreGame());
    HostBridge::startLevel(1);
    HostBridge::failLevel(1);
    HostBridge::finishLevel(1);
    HostBridge::login();
    HostBridge::LogEvent("GUIDE_ID_START_SHOOT");
    HostBridge::LogEvent(static_cast<const char*>(nullptr));
    HostBridge::ShowMoreGame();
    bool exited = false;
    HostBridge::setExitHook([&] { exited = true; });
    HostBridge::exit();
    EXPECT_FALSE(exited); // the exit hook belongs to the desktop host
    // Missing methods are silent; only the null event name is worth a line.
    EXPECT_EQ(logs.lines().size(), 1u);
}

// Runs the desktop host in a folder of its own with the clock stopped at a known second, so tests
// can compare the analytics log byte for byte.
class DesktopHostTest : public HostBridgeTest {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart, and the counter
        // keeps the tests within one process apart.
        static std::atomic<int> n{0};
        dir_ = std::filesystem::temp_directory_path() /
               ("deepshot-host-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::create_directories(dir_);
        // Must be read before the next line replaces it; TearDown puts it back.
        oldWritable_ = kelp::FileUtils::getInstance().getWritablePath();
        kelp::FileUtils::getInstance().setWritablePath(dir_.string());
        kelp::Clock::setManual(1700000000.0);
        HostBridge::useDefaultBackend();
    }
    // The shared clock and save path are restored before the folder goes, so nothing global still
    // names a deleted folder. The error_code form of remove_all reports a failure without
    // throwing. The base TearDown has to be called by hand, since this override replaces it.
    void TearDown() override {
        kelp::Clock::setSource(nullptr);
        kelp::FileUtils::getInstance().setWritablePath(oldWritable_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        HostBridgeTest::TearDown();
    }
    // A log that does not exist reads as an empty string, so this alone cannot tell a missing file
    // from an empty one.
    std::string analytics() const {
        std::ifstream in(dir_ / "analytics.log", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::filesystem::path dir_;
    std::string oldWritable_;
};

TEST_F(DesktopHostTest, IsTheDefaultOnThisPlatform) {
    // Casting the address gives null for another backend type, where casting the reference would
    // throw.
    EXPECT_NE(dynamic_cast<DesktopHost*>(&HostBridge::backend()), nullptr);
    EXPECT_EQ(HostBridge::GetVersionName(), DEEPSHOT_VERSION);
    EXPECT_FALSE(HostBridge::IsHaveMoreGame());
    EXPECT_EQ(HostBridge::IsHaveNetWork(), 1);
}

TEST_F(DesktopHostTest, AnalyticsGoToALogInTheSaveFolder) {
    HostBridge::startLevel(3);
    HostBridge::LogEvent("GUIDE_ID_BOX");
    kelp::Clock::advance(5);
    // Three-byte and four-byte UTF-8 sequences, which have to reach the file unchanged.
    HostBridge::LogEvent("gift \xE7\xA4\xBC\xE7\x89\xA9 \xF0\x9F\x90\x9F");
    // Each line break becomes one space, so an event stays on one line: the final "\r" is the
    // space at the end of "two lines ".
    HostBridge::LogEvent("two\nlines\r");
    HostBridge::failLevel(3);
    HostBridge::finishLevel(4);
    HostBridge::login(); // not a desktop feature: nothing written
    HostBridge::ShowMoreGame();
    EXPECT_EQ(analytics(), "1700000000 startLevel 3\n"
                           "1700000000 onEvent GUIDE_ID_BOX\n"
                           "1700000005 onEvent gift \xE7\xA4\xBC\xE7\x89\xA9 \xF0\x9F\x90\x9F\n"
                           "1700000005 onEvent two lines \n"
                           "1700000005 failLevel 3\n"
                           "1700000005 finishLevel 4\n");
}

TEST_F(DesktopHostTest, AnalyticsFollowTheSaveFolder) {
    HostBridge::LogEvent("first");
    // Lies inside dir_, so TearDown removes it too. The same backend writes both events, which
    // shows that the path is not fixed by the first write.
    auto other = dir_ / "other";
    std::filesystem::create_directories(other);
    kelp::FileUtils::getInstance().setWritablePath(other.string());
    HostBridge::LogEvent("second");
    EXPECT_EQ(analytics(), "1700000000 onEvent first\n");
    std::ifstream in(other / "analytics.log");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "1700000000 onEvent second");
}

TEST_F(DesktopHostTest, UnwritableLogIsReportedOnce) {
    // The parent folders do not exist and the host does not make them, so both events fail to open
    // the file.
    HostBridge::setBackend(std::make_unique<DesktopHost>((dir_ / "missing" / "dir" / "a.log").string()));
    Logs logs;
    HostBridge::LogEvent("a");
    HostBridge::LogEvent("b");
    int n = 0;
    for (const auto& l : logs.lines()) n += l.find("cannot write analytics") != std::string::npos;
    EXPECT_EQ(n, 1);
}

// The analytics log's bound, through the real writer with a small cap: each
// event line below is 21 bytes ("1700000000 onEvent e\n").
constexpr std::uintmax_t kCap = 64;
// Three lines are 63 bytes and fit the cap of 64; a fourth would make 84. A log of these lines
// therefore turns over after every third one.
const std::string kLine = "1700000000 onEvent e\n";

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A folder nothing can be created in: a read-only tmpfs where the test may
// mount (root ignores a folder's mode), else the folder's mode.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::filesystem::path& dir) : dir_(dir) {
        if (::geteuid() == 0) {
            // Even root may be refused a mount, for instance in a container, so the result decides
            // whether the folder is usable.
            mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", MS_RDONLY, "size=16k") == 0;
            ok_ = mounted_;
        } else {
            ok_ = ::chmod(dir_.c_str(), 0555) == 0;
        }
    }
    // Undoes whichever change was made, and nothing if neither worked. Without it the fixture
    // could not remove the folder afterwards. MNT_DETACH lets the unmount succeed even while
    // something still uses the mount.
    ~ReadOnlyFolder() {
        if (mounted_) {
            ::umount2(dir_.c_str(), MNT_DETACH);
        } else if (ok_) {
            ::chmod(dir_.c_str(), 0755);
        }
    }
    bool ok() const { return ok_; }

private:
    std::filesystem::path dir_;
    bool mounted_ = false;
    bool ok_ = false;
};

TEST_F(DesktopHostTest, AnalyticsLogIsMovedAsideOnceItReachesItsCap) {
    const std::string full(kCap, 'o');
    // 64 - 21 = 43 bytes; with the new line the log is exactly 64, which is still allowed.
    const std::string under(kCap - kLine.size(), 'u');    // the line just fits
    // 44 bytes; the new line would make 65, so the log is moved first.
    const std::string over(kCap - kLine.size() + 1, 'v'); // one byte too many
    const std::string huge(10 * kCap, 'h');               // an older build's log
    struct Case {
        const char* name;
        std::optional<std::string> log;   // the log before the write; none: absent
        std::optional<std::string> older; // "analytics.log.1" before
        bool olderIsAFolder;
        bool readOnly;
        std::optional<std::string> logAfter;   // none: still absent
        std::optional<std::string> olderAfter; // none: absent
        int lines;                             // log lines the write says
        const char* lineSays;
    };
    // The size is judged before the write, counting the new line. A log that would pass the cap is
    // moved whole, even the 640-byte one, and the new line starts a fresh file. If the move is
    // impossible, the old contents are given up and one log line says so.
    const Case cases[] = {
        {"no log yet", std::nullopt, std::nullopt, false, false, kLine, std::nullopt, 0, ""},
        {"an empty log", "", std::nullopt, false, false, kLine, std::nullopt, 0, ""},
        {"just under the cap", under, std::nullopt, false, false, under + kLine, std::nullopt, 0, ""},
        {"a byte over the cap", over, std::nullopt, false, false, kLine, over, 0, ""},
        {"at the cap", full, std::nullopt, false, false, kLine, full, 0, ""},
        {"far over the cap", huge, std::nullopt, false, false, kLine, huge, 0, ""},
        {"under the cap, an older copy kept", under, "old", false, false, under + kLine, "old", 0, ""},
        {"over the cap, the older copy dropped", full, "old", false, false, kLine, full, 0, ""},
        {"a folder where the older copy goes", full, std::nullopt, true, false, kLine, std::nullopt, 1, "starts over"},
        {"a read-only folder", std::nullopt, std::nullopt, false, true, std::nullopt, std::nullopt, 1,
         "cannot write analytics"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = dir_ / ("case" + std::to_string(n++));
        std::filesystem::create_directories(dir);
        const auto log = dir / "analytics.log";
        const auto older = dir / "analytics.log.1";
        if (c.log) writeFile(log, *c.log);
        if (c.older) writeFile(older, *c.older);
        // A folder with something in it can be neither overwritten by a rename nor removed by a
        // plain delete, so the move has to fail.
        if (c.olderIsAFolder) std::filesystem::create_directories(older / "inside");
        // Made after the starting files, which could not be written later. It is destroyed at the
        // end of each pass, also on continue, so the folder is writable again before TearDown.
        std::optional<ReadOnlyFolder> readOnly;
        if (c.readOnly) {
            readOnly.emplace(dir);
            if (!readOnly->ok()) {
                std::cout << "[ SKIPPED  ] " << c.name << ": cannot make a read-only folder here\n";
                // GTEST_SKIP would end the whole test, not just this row.
                continue;
            }
        }
        HostBridge::setBackend(std::make_unique<DesktopHost>(log.string(), kCap));
        Logs logs;
        HostBridge::LogEvent("e");
        // Existence is checked separately because readFile gives an empty string for a missing
        // file as well.
        EXPECT_EQ(std::filesystem::exists(log), c.logAfter.has_value());
        if (c.logAfter) {
            EXPECT_EQ(readFile(log), *c.logAfter);
        }
        if (c.olderIsAFolder) {
            EXPECT_TRUE(std::filesystem::is_directory(older / "inside"));
        } else {
            EXPECT_EQ(std::filesystem::exists(older), c.olderAfter.has_value());
            if (c.olderAfter) {
                EXPECT_EQ(readFile(older), *c.olderAfter);
            }
        }
        HostBridge::LogEvent("e"); // says nothing more
        // Counted after both events, so a message repeated by the second one fails here.
        EXPECT_EQ(static_cast<int>(logs.lines().size()), c.lines) << (logs.lines().empty() ? "" : logs.lines()[0]);
        if (c.lines > 0) {
            EXPECT_TRUE(logs.has(c.lineSays)) << logs.lines()[0];
        }
    }
}

TEST_F(DesktopHostTest, AnalyticsFolderNeverHoldsMoreThanTwiceTheCap) {
    HostBridge::setBackend(std::make_unique<DesktopHost>((dir_ / "analytics.log").string(), kCap));
    for (int i = 0; i < 500; ++i) {
        HostBridge::LogEvent("e");
        const auto size = std::filesystem::file_size(dir_ / "analytics.log");
        ASSERT_LE(size, kCap) << "after event " << i;
        std::error_code ec;
        // There is no older copy until the fourth event. The error_code form lets that count as
        // size 0, where the plain call would throw.
        const auto older = std::filesystem::file_size(dir_ / "analytics.log.1", ec);
        ASSERT_LE(ec ? 0 : older, kCap) << "after event " << i;
    }
    // Whole lines only, the newest last.
    EXPECT_EQ(readFile(dir_ / "analytics.log.1"), kLine + kLine + kLine);
    EXPECT_EQ(readFile(dir_ / "analytics.log").size() % kLine.size(), 0u);
    // With three lines to a file, 499 % 3 + 1 = 2, so the current log ends with two lines.
    EXPECT_EQ(std::filesystem::file_size(dir_ / "analytics.log") / kLine.size(), (500 - 1) % 3 + 1);
    // The loop ran with the small test cap; this pins the constant itself at 1048576 bytes.
    EXPECT_EQ(DesktopHost::kAnalyticsCapBytes, 1024u * 1024u);
}

TEST_F(DesktopHostTest, AFullDiskDropsTheEventsWithOneLine) {
    // The bytes are refused only when the buffer goes out: the close is where
    // a full disk shows.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    HostBridge::setBackend(std::make_unique<DesktopHost>("/dev/full", kCap));
    Logs logs;
    // 50 events are 1050 bytes, far over the cap of 64 had they been stored.
    for (int i = 0; i < 50; ++i) HostBridge::LogEvent("e");
    EXPECT_EQ(logs.count("cannot write analytics to /dev/full"), 1);
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full")); // never moved aside
}

TEST_F(DesktopHostTest, ExitRunsTheInstalledHook) {
    // The director is shared by the whole process, so an earlier test could have left it ending.
    kelp::Director::getInstance()->reset();
    int calls = 0;
    HostBridge::setExitHook([&] { ++calls; });
    HostBridge::exit();
    EXPECT_EQ(calls, 1);
    // An installed hook replaces the default ending of the director; it does not run in addition
    // to it.
    EXPECT_FALSE(kelp::Director::getInstance()->isEnding());
}

TEST_F(DesktopHostTest, ExitWithoutAHookEndsTheDirector) {
    kelp::Director* director = kelp::Director::getInstance();
    director->reset();
    ASSERT_FALSE(director->isEnding());
    HostBridge::exit();
    EXPECT_TRUE(director->isEnding());
    // Clears the ending state, which would otherwise carry over into later tests.
    director->reset();
}

} // namespace
