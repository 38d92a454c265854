/*
 * Passes the game's requests to the app around it through one replaceable backend object. Each
 * bridge function names a host method and its JNI signature; the backend either carries out the
 * call or reports that it has no such method, and the bridge then ignores that or supplies a fixed
 * default. The desktop backend matches these names itself and writes events to a size-limited log,
 * while the Java backend looks them up in a class at every call. The current backend and the exit
 * hook are process-wide state, created on first use.
 */
#include "host/HostBridge.h"

#include "kelp/app/Director.h"
#include "kelp/base/Clock.h"
#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef KELP_HAS_JNI
#include "kelp/platform/jni/JniHelper.h"
#endif

#ifndef DEEPSHOT_VERSION
#define DEEPSHOT_VERSION "0"
#endif

namespace {

// Chosen at compile time, and both macros must be set: a desktop build that has JNI still starts
// with DesktopHost, though JniHost is available to setBackend().
std::unique_ptr<HostBackend> makeDefaultBackend() {
#if defined(KELP_HAS_JNI) && defined(__ANDROID__)
    return std::make_unique<JniHost>();
#else
    return std::make_unique<DesktopHost>();
#endif
}

std::unique_ptr<HostBackend>& currentBackend() {
    // A function-local static is built at the first call, so static initialisation order between
    // source files does not matter.
    static std::unique_ptr<HostBackend> backend = makeDefaultBackend();
    return backend;
}

std::function<void()>& installedExitHook() {
    static std::function<void()> hook;
    return hook;
}

// A null on either side compares as no match, so strcmp never sees a null pointer.
bool is(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// The Java host's methods, by name and signature.
constexpr const char* kVoidInt = "(I)V";
constexpr const char* kVoid = "()V";
constexpr const char* kInt = "()I";
constexpr const char* kString = "()Ljava/lang/String;";
constexpr const char* kVoidString = "(Ljava/lang/String;)V";

} // namespace

// ---- HostBridge -------------------------------------------------------------

void HostBridge::setBackend(std::unique_ptr<HostBackend> backend) {
    // The stored backend is never null, which is why backend() can dereference it unchecked. A
    // reference obtained from backend() ends here, because the old host is destroyed by the
    // assignment.
    currentBackend() = backend ? std::move(backend) : std::make_unique<NoHost>();
}

void HostBridge::useDefaultBackend() { currentBackend() = makeDefaultBackend(); }

HostBackend& HostBridge::backend() { return *currentBackend(); }

void HostBridge::setExitHook(std::function<void()> hook) { installedExitHook() = std::move(hook); }

const std::function<void()>& HostBridge::exitHook() { return installedExitHook(); }

// The bool result is dropped on purpose here and in the calls like it: a host without the method
// simply does nothing.
void HostBridge::startLevel(int stageId) { backend().callVoidInt("startLevel", kVoidInt, stageId); }

void HostBridge::failLevel(int stageId) { backend().callVoidInt("failLevel", kVoidInt, stageId); }

void HostBridge::finishLevel(int stageId) { backend().callVoidInt("finishLevel", kVoidInt, stageId); }

std::string HostBridge::GetVersionName() {
    std::optional<std::string> name = backend().callString("GetVersionName", kString);
    // Only a missing answer gives the default; an empty string from the host is returned as it is.
    if (!name) {
        return "1";
    }
    kelp::log("method GetVersionName found");
    kelp::log("method GetVersionName returns %s", name->c_str());
    return *name;
}

void HostBridge::login() { backend().callVoid("login", kVoid); }

void HostBridge::LogEvent(const std::string& eventName) { backend().callVoidString("onEvent", kVoidString, eventName); }

void HostBridge::LogEvent(const char* eventName) {
    if (!eventName) {
        kelp::log("HostBridge: LogEvent without a name");
        return;
    }
    // The explicit std::string selects the other overload; passing the pointer on would call this
    // function again.
    LogEvent(std::string(eventName));
}

void HostBridge::ShowMoreGame() { backend().callVoid("ShowMoreGame", kVoid); }

// Without an answer the game assumes a network, whereas the more-games query below assumes there
// is no such page.
int HostBridge::IsHaveNetWork() { return backend().callInt("IsHaveNetWork", kInt).value_or(1); }

bool HostBridge::IsHaveMoreGame() { return backend().callInt("IsHaveMoreGame", kInt).value_or(0) == 1; }

void HostBridge::exit() { backend().callVoid("exit", kVoid); }

// ---- DesktopHost ------------------------------------------------------------

DesktopHost::DesktopHost(std::string analyticsPath, std::uintmax_t capBytes)
    : path_(std::move(analyticsPath)), cap_(capBytes) {}

std::string DesktopHost::analyticsPath() const {
    if (!path_.empty()) {
        return path_;
    }
    return kelp::FileUtils::getInstance().getWritablePath() + "analytics.log";
}

void DesktopHost::makeRoomFor(const std::string& path, std::uintmax_t lineBytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Only a file of our own is moved: a device or a folder under that name is
    // left as it is (the write then fails or succeeds on its own).
    if (!fs::is_regular_file(path, ec)) {
        return;
    }
    const std::uintmax_t size = fs::file_size(path, ec);
    // The line about to be written counts too. With a cap of 1048576 and a file of 1048560 bytes,
    // a 16-byte line still fits exactly, while a 17-byte line moves the file first. An empty file
    // is never moved, so a single line longer than the cap is still written.
    if (ec || size == 0 || size + lineBytes <= cap_) {
        return;
    }
    const std::string older = path + ".1";
    fs::rename(path, older, ec);
    if (!ec) {
        return;
    }
    // Better a log that starts over than one without bound.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // Opening with "wb" has already emptied the file; the result only picks the wording of the log
    // line.
    const bool cleared = f && std::fclose(f) == 0;
    // This flag is never set back, so a log that cannot be moved is reported once per DesktopHost
    // object.
    if (!rotateWarned_) {
        kelp::log("DesktopHost: cannot move %s to %s (%s); %s", path.c_str(), older.c_str(), ec.message().c_str(),
                  cleared ? "it starts over" : "it is left as it is");
        rotateWarned_ = true;
    }
}

void DesktopHost::appendLine(const char* method, const std::string& argument) {
    // One event per line: control characters in a name would split it.
    std::string line = std::to_string(static_cast<long long>(kelp::Clock::nowSeconds())) + ' ' + method + ' ';
    for (char c : argument) {
        // The cast matters where char is signed: UTF-8 bytes such as 0xC3 would be negative there,
        // pass the "< 0x20" test and turn into spaces. With it, only real control characters and
        // DEL are replaced, so "a\nb" becomes "a b" and accented text survives.
        line += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
    }
    line += '\n';
    const std::string path = analyticsPath();
    // Must come before the file is opened, because the move works on the path and the line has to
    // land in the new file.
    makeRoomFor(path, line.size());
    // A full disk shows only when the buffer goes out, so the close counts too.
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "ab");
    // A failed open short-circuits to false, and a partial fwrite counts as a failure as well.
    bool written = f && std::fwrite(line.data(), 1, line.size(), f) == line.size();
    if (f && std::fclose(f) != 0) {
        written = false;
    }
    if (!written) {
        if (!warned_) {
            // Copied before logging, since the log call may itself change errno. Zero means that
            // no call reported a cause.
            const int err = errno;
            kelp::log("DesktopHost: cannot write analytics to %s (%s); events are dropped until it can", path.c_str(),
                      err ? std::strerror(err) : "short write");
            warned_ = true;
        }
        return;
    }
    // A success re-arms the warning, so each new run of failures is logged once.
    warned_ = false;
}

bool DesktopHost::callVoid(const char* method, const char* signature) {
    if (is(method, "exit") && is(signature, kVoid)) {
        // The hook replaces the director's end() entirely; it is not run in addition to it.
        const auto& hook = HostBridge::exitHook();
        if (hook) {
            hook();
        } else {
            // The main loop sees the flag, purges the director and returns.
            kelp::Director::getInstance()->end();
        }
        return true;
    }
    return false;
}

bool DesktopHost::callVoidInt(const char* method, const char* signature, int arg) {
    if (is(signature, kVoidInt) && (is(method, "startLevel") || is(method, "failLevel") || is(method, "finishLevel"))) {
        appendLine(method, std::to_string(arg));
        // True means that the host knows the method, not that the line reached the disk:
        // appendLine() drops a failed event without telling its caller.
        return true;
    }
    return false;
}

bool DesktopHost::callVoidString(const char* method, const char* signature, const std::string& arg) {
    if (is(method, "onEvent") && is(signature, kVoidString)) {
        appendLine(method, arg);
        return true;
    }
    return false;
}

std::optional<int> DesktopHost::callInt(const char*, const char*) { return std::nullopt; }

std::optional<std::string> DesktopHost::callString(const char* method, const char* signature) {
    if (is(method, "GetVersionName") && is(signature, kString)) {
        return std::string(DEEPSHOT_VERSION);
    }
    return std::nullopt;
}

// ---- JniHost ----------------------------------------------------------------

#ifdef KELP_HAS_JNI

JniHost::JniHost(std::string classPath) : classPath_(std::move(classPath)) {}

bool JniHost::callVoid(const char* method, const char* signature) {
    kelp::JniMethodInfo m;
    // When the lookup fails nothing is called or released, and the false lets the bridge apply its
    // default.
    if (!kelp::JniHelper::getStaticMethodInfo(m, classPath_.c_str(), method, signature)) {
        return false;
    }
    m.env->CallStaticVoidMethod(m.classID, m.methodID);
    // A pending Java exception forbids most further JNI calls, so it is cleared right after the
    // call. The result stays true even if the method threw, because true only says that the method
    // was found.
    kelp::JniHelper::clearException(m.env, method);
    kelp::JniHelper::release(m);
    return true;
}

bool JniHost::callVoidInt(const char* method, const char* signature, int arg) {
    kelp::JniMethodInfo m;
    if (!kelp::JniHelper::getStaticMethodInfo(m, classPath_.c_str(), method, signature)) {
        return false;
    }
    m.env->CallStaticVoidMethod(m.classID, m.methodID, static_cast<jint>(arg));
    kelp::JniHelper::clearException(m.env, method);
    kelp::JniHelper::release(m);
    return true;
}

bool JniHost::callVoidString(const char* method, const char* signature, const std::string& arg) {
    kelp::JniMethodInfo m;
    if (!kelp::JniHelper::getStaticMethodInfo(m, classPath_.c_str(), method, signature)) {
        return false;
    }
    jstring text = kelp::JniHelper::newStringUTF8(m.env, arg);
    // If the Java string could not be made, the method is not called and the result is false, as
    // for a missing method.
    if (text) {
        m.env->CallStaticVoidMethod(m.classID, m.methodID, text);
        kelp::JniHelper::clearException(m.env, method);
        // Local references otherwise last until control returns to Java, so they would pile up in
        // a long-running native loop.
        m.env->DeleteLocalRef(text);
    }
    kelp::JniHelper::release(m);
    return text != nullptr;
}

std::optional<int> JniHost::callInt(const char* method, const char* signature) {
    kelp::JniMethodInfo m;
    if (!kelp::JniHelper::getStaticMethodInfo(m, classPath_.c_str(), method, signature)) {
        return std::nullopt;
    }
    jint value = m.env->CallStaticIntMethod(m.classID, m.methodID);
    // The exception state must be read before the value is used, because the number returned by a
    // call that threw means nothing.
    bool threw = kelp::JniHelper::clearException(m.env, method);
    kelp::JniHelper::release(m);
    if (threw) {
        return std::nullopt; // a method that failed answers like a missing one
    }
    return static_cast<int>(value);
}

std::optional<std::string> JniHost::callString(const char* method, const char* signature) {
    kelp::JniMethodInfo m;
    if (!kelp::JniHelper::getStaticMethodInfo(m, classPath_.c_str(), method, signature)) {
        return std::nullopt;
    }
    auto text = static_cast<jstring>(m.env->CallStaticObjectMethod(m.classID, m.methodID));
    bool threw = kelp::JniHelper::clearException(m.env, method);
    std::optional<std::string> result;
    if (!threw && text) { // a null answer counts as no answer
        // The text is copied out as UTF-8 before the local reference is deleted below.
        result = kelp::JniHelper::toUTF8(m.env, text);
    }
    if (text) {
        m.env->DeleteLocalRef(text);
    }
    kelp::JniHelper::release(m);
    return result;
}

#endif
