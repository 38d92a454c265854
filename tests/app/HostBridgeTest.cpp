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
#include <sstream>
#include <unistd.h>

namespace {

using Logs = testsupport::LogCapture;

// Records every call and answers like a host that has exactly the methods
// given to it.
class RecordingHost : public HostBackend {
public:
    // Calls in order of arrival, each written as name, signature and, for the one-argument forms,
    // a space and the argument, so startLevel with 4 becomes "startLevel(I)V 4".
    std::vector<std::string> calls;
    // Left empty, this is the answer of a host without the method. One value serves every int
    // question, so IsHaveNetWork and IsHaveMoreGame read the same number.
    std::optional<int> intAnswer;
    std::optional<std::string> stringAnswer;

    // The void forms return true for any name, so this fake can only lack methods that return a
    // value.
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
    // Backend and exit hook are static state of HostBridge and would carry over into the next
    // test. The hooks set below capture locals by reference, so they must be gone before anything
    // calls exit again.
    void TearDown() override {
        HostBridge::useDefaultBackend();
        HostBridge::setExitHook(nullptr);
    }
};

TEST_F(HostBridgeTest, EachFunctionCallsItsJavaMethod) {
    auto host = std::make_unique<RecordingHost>();
    // setBackend takes over the unique_ptr, so this plain pointer is the only way back to the
    // record. It stays valid as long as the fake is the installed backend, which here is until
    // TearDown.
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
    // The comparison fixes the order and the JNI signatures as well as the names: (I)V takes an
    // int and returns nothing. LogEvent is the one function whose Java method has another name,
    // onEvent.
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
    // Only the answer 1 means there are more games; 2 and -1 are not taken as true. The network
    // answer is passed on as it is, so 2 stays 2.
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
        // The inner block ends this capture before the second one starts, so the two lines logged
        // for a found method cannot spoil the check for an empty log below.
        Logs logs;
        EXPECT_EQ(HostBridge::GetVersionName(), "2.4");
        EXPECT_TRUE(logs.has("method GetVersionName found"));
        EXPECT_TRUE(logs.has("method GetVersionName returns 2.4"));
    }
    HostBridge::setBackend(std::make_unique<NoHost>());
    Logs logs;
    EXPECT_EQ(HostBridge::GetVersionName(), "1");
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(HostBridgeTest, NoHostDefaults) {
    HostBridge::setBackend(nullptr); // null installs the host without methods
    Logs logs;
    EXPECT_EQ(HostBridge::GetVersionName(), "1");
    EXPECT_EQ("V" + HostBridge::GetVersionName(), "V1");
    // The two int questions fall back differently without a host: the network is taken to be
    // there, more games are not.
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

// Runs the desktop host against a save folder of its own and a clock that moves only when told to,
// so the analytics file can be compared byte for byte.
class DesktopHostTest : public HostBridgeTest {
protected:
    void SetUp() override {
        static std::atomic<int> n{0};
        // The process id keeps test processes running side by side apart, and the counter
        // separates the tests within one process.
        dir_ = std::filesystem::temp_directory_path() /
               ("deepshot-host-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::create_directories(dir_);
        oldWritable_ = kelp::FileUtils::getInstance().getWritablePath();
        kelp::FileUtils::getInstance().setWritablePath(dir_.string());
        kelp::Clock::setManual(1700000000.0);
        HostBridge::useDefaultBackend();
    }
    // The shared clock and writable path are put back before the folder goes, so nothing still
    // points into it. The error_code form of remove_all reports a failed clean-up without
    // throwing. The base TearDown has to be called by hand because this one overrides it.
    void TearDown() override {
        kelp::Clock::setSource(nullptr);
        kelp::FileUtils::getInstance().setWritablePath(oldWritable_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        HostBridgeTest::TearDown();
    }
    // Returns the whole log of the test's own folder, or an empty string if no file was written.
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
    EXPECT_NE(dynamic_cast<DesktopHost*>(&HostBridge::backend()), nullptr);
    EXPECT_EQ(HostBridge::GetVersionName(), DEEPSHOT_VERSION);
    EXPECT_FALSE(HostBridge::IsHaveMoreGame());
    EXPECT_EQ(HostBridge::IsHaveNetWork(), 1);
}

TEST_F(DesktopHostTest, AnalyticsGoToALogInTheSaveFolder) {
    HostBridge::startLevel(3);
    HostBridge::LogEvent("GUIDE_ID_BOX");
    // Only the lines written after this carry the later time: the first two stay at 1700000000,
    // the rest show 1700000005.
    kelp::Clock::advance(5);
    // Three-byte and four-byte UTF-8 sequences must reach the file unchanged.
    HostBridge::LogEvent("gift \xE7\xA4\xBC\xE7\x89\xA9 \xF0\x9F\x90\x9F");
    // Each line break character becomes one space, so an event always fills exactly one line:
    // "two\nlines\r" is written as "two lines " with the trailing space kept.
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
    auto other = dir_ / "other";
    std::filesystem::create_directories(other);
    // The folder changes while the same backend stays installed, so the second event can only land
    // in the new place if the host looks the path up again when it writes. analytics() still reads
    // the first folder.
    kelp::FileUtils::getInstance().setWritablePath(other.string());
    HostBridge::LogEvent("second");
    EXPECT_EQ(analytics(), "1700000000 onEvent first\n");
    std::ifstream in(other / "analytics.log");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "1700000000 onEvent second");
}

TEST_F(DesktopHostTest, UnwritableLogIsReportedOnce) {
    // The parent folders of this path are never created, so the log cannot be opened. Two events
    // are then sent, and only one complaint may appear.
    HostBridge::setBackend(std::make_unique<DesktopHost>((dir_ / "missing" / "dir" / "a.log").string()));
    Logs logs;
    HostBridge::LogEvent("a");
    HostBridge::LogEvent("b");
    int n = 0;
    for (const auto& l : logs.lines()) n += l.find("cannot write analytics") != std::string::npos;
    EXPECT_EQ(n, 1);
}

TEST_F(DesktopHostTest, ExitRunsTheInstalledHook) {
    // The director is a singleton, so an ending state left by an earlier test is cleared first.
    // Otherwise the last check could not tell whether the hook really took the place of ending the
    // director.
    kelp::Director::getInstance()->reset();
    int calls = 0;
    HostBridge::setExitHook([&] { ++calls; });
    HostBridge::exit();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(kelp::Director::getInstance()->isEnding());
}

TEST_F(DesktopHostTest, ExitWithoutAHookEndsTheDirector) {
    kelp::Director* director = kelp::Director::getInstance();
    director->reset();
    ASSERT_FALSE(director->isEnding());
    HostBridge::exit();
    EXPECT_TRUE(director->isEnding());
    // Takes back the ending state so that later tests do not start with a director that is about
    // to stop.
    director->reset();
}

} // namespace
