// HostBridge through kelp::JniHelper against a real JVM and the stand-in host
// class com.vel.brin.tarpo.Util (tests/java/com/vel/brin/tarpo/Util.java).
#include "host/HostBridge.h"
#include "kelp/base/Log.h"
#include "kelp/platform/jni/JniHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

// The JVM keeps its own allocations where the leak checker cannot see them
// (code cache, metaspace); they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\nleak:libjava.so\n"; }

namespace {

// JNI look-ups take the class name with slashes, not the dots used in Java source.
constexpr const char* kHostClass = "com/vel/brin/tarpo/Util";

// One JVM for the process: a JVM cannot be created again after it is destroyed.
JavaVM* embeddedJvm() {
    // A function-local static runs the lambda on the first call only. A failed creation is
    // remembered as null as well, so each later test stops at the assertion in SetUp instead of
    // trying again.
    static JavaVM* vm = [] {
        std::string classPath = std::string("-Djava.class.path=") + DEEPSHOT_JAVA_CLASSES;
        // The options below hold bare pointers into these strings. The vector must therefore be
        // complete before the first data() call and must live until JNI_CreateJavaVM returns;
        // adding a string after the loop could move the characters. -Xrs reduces the JVM's own use
        // of process signals.
        std::vector<std::string> texts = {classPath, "-Xrs", "-Xmx64m", "-XX:+UseSerialGC", "-XX:TieredStopAtLevel=1",
                                          "-Xss1m"};
        std::vector<JavaVMOption> options;
        for (auto& t : texts) {
            options.push_back(JavaVMOption{t.data(), nullptr});
        }
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(options.size());
        args.options = options.data();
        // An option the JVM does not know makes the creation fail instead of being ignored without
        // notice.
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        jint rc = JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args);
        return rc == JNI_OK ? created : nullptr;
    }();
    return vm;
}

// Gives each test a new JniHost, a reset host class and an empty log_. The class itself stays
// loaded as long as the one JVM, so anything it keeps in statics would otherwise carry over from
// test to test.
class JvmHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        JavaVM* vm = embeddedJvm();
        ASSERT_NE(vm, nullptr) << "JNI_CreateJavaVM failed";
        // getEnv needs the VM, so the VM is set first; the backend and the reset call come after
        // both have been checked.
        kelp::JniHelper::setJavaVM(vm);
        env_ = kelp::JniHelper::getEnv();
        ASSERT_NE(env_, nullptr);
        HostBridge::setBackend(std::make_unique<JniHost>());
        callStaticVoid("reset");
        // The sink captures this, so TearDown has to put the previous one back before the fixture
        // is destroyed.
        previousSink_ = kelp::setLogSink([this](const std::string& l) { log_.push_back(l); });
    }
    void TearDown() override {
        kelp::setLogSink(previousSink_);
        HostBridge::setBackend(std::make_unique<NoHost>());
        // GoogleTest calls TearDown even after a fatal failure in SetUp, and env_ is still null if
        // that happened before getEnv. A pending exception matters beyond this test, because most
        // JNI calls are not allowed while one is pending.
        if (env_) {
            EXPECT_FALSE(env_->ExceptionCheck()) << "a Java exception was left pending";
        }
    }

    // Returns a local reference that the caller deletes. The test runs in native code that never
    // returns to Java, so the references would otherwise pile up until the thread detaches.
    jclass hostClass() {
        jclass cls = env_->FindClass(kHostClass);
        EXPECT_NE(cls, nullptr);
        return cls;
    }
    void callStaticVoid(const char* name) {
        jclass cls = hostClass();
        // The look-up matches name and signature together: "()V" takes nothing and returns void,
        // "(I)V" takes an int, "()[B" returns a byte array.
        jmethodID id = env_->GetStaticMethodID(cls, name, "()V");
        env_->CallStaticVoidMethod(cls, id);
        env_->DeleteLocalRef(cls);
    }
    void setMoreGame(int value) {
        jclass cls = hostClass();
        jmethodID id = env_->GetStaticMethodID(cls, "setMoreGame", "(I)V");
        env_->CallStaticVoidMethod(cls, id, static_cast<jint>(value));
        env_->DeleteLocalRef(cls);
    }
    int callStaticInt(const char* name) {
        jclass cls = hostClass();
        jmethodID id = env_->GetStaticMethodID(cls, name, "()I");
        int v = env_->CallStaticIntMethod(cls, id);
        env_->DeleteLocalRef(cls);
        return v;
    }
    // The bytes Java itself encodes from the string it received, so the check
    // does not go through the bridge's own conversion.
    std::string lastEventBytes() {
        jclass cls = hostClass();
        jmethodID id = env_->GetStaticMethodID(cls, "lastEventUtf8", "()[B");
        auto bytes = static_cast<jbyteArray>(env_->CallStaticObjectMethod(cls, id));
        std::string out;
        if (bytes) {
            jsize n = env_->GetArrayLength(bytes);
            // GetByteArrayRegion copies into memory the caller provides, so the string gets its
            // full length first. An empty array leaves it empty.
            out.resize(static_cast<size_t>(n));
            env_->GetByteArrayRegion(bytes, 0, n, reinterpret_cast<jbyte*>(out.data()));
            env_->DeleteLocalRef(bytes);
        }
        env_->DeleteLocalRef(cls);
        return out;
    }
    bool logged(const std::string& fragment) const {
        for (const auto& l : log_) {
            if (l.find(fragment) != std::string::npos) return true;
        }
        return false;
    }

    JNIEnv* env_ = nullptr;
    std::vector<std::string> log_;
    kelp::LogSink previousSink_;
};

TEST_F(JvmHostTest, VersionNameKeepsACharacterBeyondTheBasicPlane) {
    // The character is U+1F41F, four bytes in standard UTF-8. JNI's own modified UTF-8 would write
    // it as two surrogates of three bytes each, so these four bytes show that a real conversion
    // took place.
    EXPECT_EQ(HostBridge::GetVersionName(), "2.0-\xF0\x9F\x90\x9F");
    EXPECT_TRUE(logged("method GetVersionName found"));
    EXPECT_TRUE(logged("method GetVersionName returns 2.0-\xF0\x9F\x90\x9F"));
}

TEST_F(JvmHostTest, EventNamesArriveUnchanged) {
    struct Case {
        std::string name;
        int codePoints;
    };
    // codePoints counts characters, neither bytes nor UTF-16 units. The second name has 2 Chinese
    // characters, an underscore and 7 Cyrillic letters, which makes 10; the third has 5 + 1 + 5 +
    // 1 = 12, although each fish takes two units in Java.
    const Case cases[] = {
        {"GUIDE_ID_BOX", 12},
        {"\xE7\xA4\xBC\xE7\x89\xA9_\xD0\xBF\xD0\xBE\xD0\xB4\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBA",
         10},                                               // gift in two scripts
        {"fish \xF0\x9F\x90\x9F and \xF0\x9F\x90\xA0", 12}, // 4-byte characters
        {"", 0},
    };
    int count = 0;
    for (const auto& c : cases) {
        HostBridge::LogEvent(c.name);
        ++count;
        EXPECT_EQ(lastEventBytes(), c.name);
        EXPECT_EQ(callStaticInt("lastEventCodePoints"), c.codePoints) << c.name;
        // The running count shows that each event arrives exactly once, the empty name included.
        EXPECT_EQ(callStaticInt("eventCount"), count);
    }
}

TEST_F(JvmHostTest, MoreGamesOnlyForAnAnswerOfOne) {
    struct Case {
        int host;
        bool result;
    };
    // Only exactly 1 means yes. 2 and -1 would pass a test for non-zero, and 257 is 0x101, which
    // would turn into 1 if the answer were cut to its low byte.
    const Case cases[] = {{2, false}, {1, true}, {0, false}, {-1, false}, {257, false}};
    for (const auto& c : cases) {
        setMoreGame(c.host);
        EXPECT_EQ(HostBridge::IsHaveMoreGame(), c.result) << c.host;
    }
}

TEST_F(JvmHostTest, PresentMethodsAreCalled) {
    // The default without a host is 1, so a 0 here must have come from Java.
    EXPECT_EQ(HostBridge::IsHaveNetWork(), 0);
    HostBridge::startLevel(7);
    EXPECT_EQ(callStaticInt("lastStartLevel"), 7);
}

TEST_F(JvmHostTest, MissingMethodsDoNothingAndLeaveNothingPending) {
    // A failed GetStaticMethodID leaves a NoSuchMethodError pending, which has to be cleared
    // before control comes back here.
    HostBridge::failLevel(3);
    EXPECT_FALSE(env_->ExceptionCheck());
    HostBridge::ShowMoreGame();
    EXPECT_FALSE(env_->ExceptionCheck());
    HostBridge::exit();
    EXPECT_FALSE(env_->ExceptionCheck());
    // finishLevel exists with another signature: that is a missing method too.
    HostBridge::finishLevel(4);
    EXPECT_FALSE(env_->ExceptionCheck());
    // Still -1, a level that no call here passes, so finishLevel(4) was not delivered to
    // startLevel.
    EXPECT_EQ(callStaticInt("lastStartLevel"), -1);
    // The next call after all the failed look-ups still works.
    HostBridge::startLevel(9);
    EXPECT_EQ(callStaticInt("lastStartLevel"), 9);
}

TEST_F(JvmHostTest, AThrowingMethodIsClearedBeforeTheNextCall) {
    HostBridge::login();
    EXPECT_FALSE(env_->ExceptionCheck());
    // The count of 1 shows that the method was entered and threw from inside, unlike a failed
    // look-up.
    EXPECT_EQ(callStaticInt("loginCalls"), 1);
    EXPECT_TRUE(logged("Java exception in login"));
    EXPECT_EQ(HostBridge::GetVersionName(), "2.0-\xF0\x9F\x90\x9F");
}

TEST_F(JvmHostTest, MissingClassGivesEveryDefault) {
    HostBridge::setBackend(std::make_unique<JniHost>("com/vel/brin/tarpo/NoSuchClass"));
    EXPECT_EQ(HostBridge::GetVersionName(), "1");
    EXPECT_FALSE(HostBridge::IsHaveMoreGame());
    EXPECT_EQ(HostBridge::IsHaveNetWork(), 1);
    HostBridge::LogEvent("x");
    HostBridge::login();
    EXPECT_FALSE(env_->ExceptionCheck());
    // With no class there is no method look-up to report, so the log never mentions the method.
    EXPECT_FALSE(logged("GetVersionName"));
}

TEST_F(JvmHostTest, AnotherThreadIsAttachedOnItsOwn) {
    std::string version;
    // A JNIEnv belongs to one thread, so the worker cannot use env_ and needs one of its own.
    // join() comes before version is read, which keeps the two threads from touching it at the
    // same time.
    std::thread worker([&] { version = HostBridge::GetVersionName(); });
    worker.join();
    EXPECT_EQ(version, "2.0-\xF0\x9F\x90\x9F");
}

TEST(JniHostWithoutVm, EveryDefault) {
    // The process can have only this one JVM, so its pointer is kept and put back for whichever
    // test runs next.
    JavaVM* saved = kelp::JniHelper::getJavaVM();
    kelp::JniHelper::setJavaVM(nullptr);
    HostBridge::setBackend(std::make_unique<JniHost>());
    EXPECT_EQ(HostBridge::GetVersionName(), "1");
    EXPECT_FALSE(HostBridge::IsHaveMoreGame());
    EXPECT_EQ(HostBridge::IsHaveNetWork(), 1);
    HostBridge::LogEvent("GUIDE_ID_BOX");
    HostBridge::setBackend(std::make_unique<NoHost>());
    kelp::JniHelper::setJavaVM(saved);
}

TEST(JniText, Utf8ToUtf16) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // Characters above U+FFFF become two units: F0 9F 90 9F is U+1F41F, stored as D83D DC1F. The
    // text with a zero is built with an explicit length, since a plain literal would end at the
    // zero. "\xE4" and "A" are separate literals because A is a hex digit and would be read as
    // part of the escape.
    const Case cases[] = {
        {"abc", u"abc"},
        {"\xD0\x96", u"\u0416"},
        {"\xE4\xB8\xAD", u"\u4E2D"},
        {"\xF0\x9F\x90\x9F", u"\U0001F41F"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)}, // a zero stays one unit
        {"\x80", u"\uFFFD"},                                  // stray continuation byte
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                        // overlong lead, then a stray byte
        {"\xE4\xB8", u"\uFFFD"},                              // cut off at the end
        {"\xE4"
         "A",
         u"\uFFFDA"},                    // broken by an ASCII byte, which survives
        {"\xED\xA0\x80", u"\uFFFD"},     // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"}, // beyond U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kelp::JniHelper::utf8ToUtf16(c.utf8), c.utf16);
    }
}

TEST(JniText, Utf16ToUtf8) {
    struct Case {
        std::u16string utf16;
        std::string utf8;
    };
    const Case cases[] = {
        {u"abc", "abc"},
        {u"\u0416\u4E2D", "\xD0\x96\xE4\xB8\xAD"},
        {u"\U0001F41F", "\xF0\x9F\x90\x9F"},
        {std::u16string(1, char16_t(0xD83D)), "\xEF\xBF\xBD"},         // lone high surrogate
        {std::u16string(1, char16_t(0xDC1F)) + u"x", "\xEF\xBF\xBDx"}, // lone low surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kelp::JniHelper::utf16ToUtf8(c.utf16), c.utf8);
    }
}

} // namespace
