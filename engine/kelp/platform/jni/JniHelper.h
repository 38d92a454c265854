#pragma once
// The engine's bridge to a Java host: find a static method of a Java class,
// call it, and move text between UTF-8 and Java strings.
//
// Built only where the JDK's JNI headers exist (KELP_HAS_JNI). The virtual
// machine is handed in by the platform layer (a test that embeds a JVM on the
// desktop) or, on a phone, taken from SDL's JNI environment on first use;
// without one every look-up fails.
//
// Java strings are UTF-16. JNI's own UTF-8 functions use "modified UTF-8",
// which spells characters beyond U+FFFF as two three-byte surrogates and a
// zero byte as two bytes, so they would garble emoji and other 4-byte text;
// this bridge converts through UTF-16 itself instead.
//
// Pending Java exceptions are cleared (and described on stderr) after every
// look-up and call made here: a JNI call with an exception pending is
// undefined, and a missing method must not break the next call.
#include <jni.h>

#include <string>
#include <string_view>

namespace kelp {

/// A looked-up static method. `classID` is a local reference owned by the
/// caller until JniHelper::release().
struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;
};

class JniHelper {
public:
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    /// The calling thread's environment, attaching the thread on first use
    /// (it is detached again when the thread ends). Null without a VM.
    static JNIEnv* getEnv();

    /// Finds the static method `name` with JNI `signature` of the class at
    /// `classPath` ("com/example/Util"). False, with nothing pending, when the
    /// VM, the class or the method is missing.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* name,
                                    const char* signature);
    /// Drops the class reference of a look-up.
    static void release(JniMethodInfo& info);

    /// Clears a pending exception after a call; true if there was one.
    static bool clearException(JNIEnv* env, const char* context);

    /// A new local Java string holding `utf8` (invalid bytes become U+FFFD).
    static jstring newStringUTF8(JNIEnv* env, std::string_view utf8);
    /// The UTF-8 text of a Java string ("" for null; lone surrogates become U+FFFD).
    static std::string toUTF8(JNIEnv* env, jstring text);

    /// The conversions underneath, usable without a VM.
    static std::u16string utf8ToUtf16(std::string_view utf8);
    static std::string utf16ToUtf8(std::u16string_view utf16);
};

} // namespace kelp
