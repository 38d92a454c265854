#pragma once
// The game's only door to the app that hosts it: level and free-form
// analytics, the version name, login, a more-games page, a network check and
// the exit. Every function tolerates a host that lacks the method and then
// does nothing or returns a fixed default, so the game runs inside any host.
//
// The calls go through a HostBackend: the Java class com/vel/brin/tarpo/Util
// on a phone (JniHost), the desktop host on Linux (the default), or NoHost.
// Main thread only; nothing is cached between calls.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

/// One host. Methods are named and typed as the Java host's static methods
/// (name plus JNI signature); each call reports false / nullopt when the host
/// does not have that method, and HostBridge then applies its default.
class HostBackend {
public:
    virtual ~HostBackend() = default;
    virtual bool callVoid(const char* method, const char* signature) = 0;
    virtual bool callVoidInt(const char* method, const char* signature, int arg) = 0;
    virtual bool callVoidString(const char* method, const char* signature, const std::string& arg) = 0;
    virtual std::optional<int> callInt(const char* method, const char* signature) = 0;
    virtual std::optional<std::string> callString(const char* method, const char* signature) = 0;
};

/// A host with none of the methods: every HostBridge call yields its default.
class NoHost : public HostBackend {
public:
    bool callVoid(const char*, const char*) override { return false; }
    bool callVoidInt(const char*, const char*, int) override { return false; }
    bool callVoidString(const char*, const char*, const std::string&) override { return false; }
    std::optional<int> callInt(const char*, const char*) override { return std::nullopt; }
    std::optional<std::string> callString(const char*, const char*) override { return std::nullopt; }
};

/// The desktop: the version name is the build's version, level and analytics
/// events are appended as lines "<unix seconds> <method> <argument>" to
/// "analytics.log" in the save folder, and exit runs the exit hook (by
/// default the director's end(), so the main loop finishes cleanly). The rest
/// (login, more games, network check) is absent, so their defaults apply.
///
/// The log is bounded: a line that would take it past the cap first moves it
/// to "analytics.log.1" (dropping the older copy), so the folder holds at
/// most about twice the cap. Where it cannot be moved it starts over in
/// place. A write that fails (full disk, read-only folder) is logged once and
/// the event dropped; the game goes on.
class DesktopHost : public HostBackend {
public:
    static constexpr std::uintmax_t kAnalyticsCapBytes = 1024 * 1024;

    /// An empty path means "analytics.log" in kelp::FileUtils' writable path,
    /// looked up at every write so a changed save folder is followed.
    explicit DesktopHost(std::string analyticsPath = "", std::uintmax_t capBytes = kAnalyticsCapBytes);

    bool callVoid(const char* method, const char* signature) override;
    bool callVoidInt(const char* method, const char* signature, int arg) override;
    bool callVoidString(const char* method, const char* signature, const std::string& arg) override;
    std::optional<int> callInt(const char* method, const char* signature) override;
    std::optional<std::string> callString(const char* method, const char* signature) override;

    /// Where the next event line goes.
    std::string analyticsPath() const;

private:
    void appendLine(const char* method, const std::string& argument);
    void makeRoomFor(const std::string& path, std::uintmax_t lineBytes);
    std::string path_;
    std::uintmax_t cap_;
    bool warned_ = false;
    bool rotateWarned_ = false;
};

#ifdef KELP_HAS_JNI
/// Static methods of a Java class, through kelp::JniHelper. A thread without
/// a Java VM sees a host with no methods.
class JniHost : public HostBackend {
public:
    explicit JniHost(std::string classPath = "com/vel/brin/tarpo/Util");

    bool callVoid(const char* method, const char* signature) override;
    bool callVoidInt(const char* method, const char* signature, int arg) override;
    bool callVoidString(const char* method, const char* signature, const std::string& arg) override;
    std::optional<int> callInt(const char* method, const char* signature) override;
    std::optional<std::string> callString(const char* method, const char* signature) override;

private:
    std::string classPath_;
};
#endif

class HostBridge {
public:
    static void startLevel(int stageId);
    static void failLevel(int stageId);
    static void finishLevel(int stageId);
    /// The host's version name; "1" when the host has none.
    static std::string GetVersionName();
    static void login();
    /// Sends an analytics event (UTF-8, passed on unchanged).
    static void LogEvent(const std::string& eventName);
    static void LogEvent(const char* eventName);
    static void ShowMoreGame();
    /// Non-zero when a network is available; 1 when the host cannot tell.
    static int IsHaveNetWork();
    /// True exactly when the host answers 1.
    static bool IsHaveMoreGame();
    /// Hands the end of the app to the host.
    static void exit();

    /// Replaces the host; null installs NoHost. The default is JniHost on a
    /// phone and DesktopHost elsewhere.
    static void setBackend(std::unique_ptr<HostBackend> backend);
    /// Puts the platform's default host back.
    static void useDefaultBackend();
    static HostBackend& backend();

    /// Replaces how the desktop host ends the game; null restores the
    /// default, kelp::Director::end().
    static void setExitHook(std::function<void()> hook);
    static const std::function<void()>& exitHook();
};
