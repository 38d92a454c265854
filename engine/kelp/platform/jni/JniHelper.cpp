/*
 * Connects native code to a Java VM: it finds an environment for the current thread, looks up
 * static methods and converts text. The VM pointer is shared by all threads, while each thread
 * remembers for itself whether it was attached here. A look-up goes through getEnv, and a
 * successful one must be paired with release. String traffic passes through the two UTF
 * converters, which replace malformed input with U+FFFD instead of failing.
 */
#include "kelp/platform/jni/JniHelper.h"

#include "kelp/base/Log.h"

#include <atomic>

#ifdef __ANDROID__
#include <SDL_system.h>
#endif

namespace kelp {

namespace {

// Atomic because one thread may set it while others are already calling getEnv.
std::atomic<JavaVM*> g_vm{nullptr};

// Detaches a thread this bridge attached, when the thread ends.
struct ThreadAttachment {
    // Stays null on threads that were not attached here, so their attachment is left alone when
    // they end.
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm) {
            vm->DetachCurrentThread();
        }
    }
};
thread_local ThreadAttachment t_attachment;

constexpr char32_t kReplacement = 0xFFFD;

// Expects a code point that is not a surrogate; utf16ToUtf8 sees to that. U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        // The remaining 20 bits are split into two halves of ten: U+1F600 leaves 0xF600, giving
        // D83D and DE00.
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

} // namespace

void JniHelper::setJavaVM(JavaVM* vm) { g_vm.store(vm); }

JavaVM* JniHelper::getJavaVM() { return g_vm.load(); }

JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = g_vm.load();
#ifdef __ANDROID__
    if (!vm) {
        // SDL owns JNI_OnLoad on a phone; take the VM from its environment.
        if (auto* sdlEnv = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv())) {
            sdlEnv->GetJavaVM(&vm);
            g_vm.store(vm);
        }
    }
#endif
    if (!vm) {
        return nullptr;
    }
    JNIEnv* env = nullptr;
    jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (rc == JNI_OK) {
        return env;
    }
    // Only a detached thread can be helped by attaching it; any other code, such as an unsupported
    // version, is final.
    if (rc != JNI_EDETACHED) {
        log("JniHelper: GetEnv failed (%d)", static_cast<int>(rc));
        return nullptr;
    }
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        log("JniHelper: cannot attach the thread to the Java VM");
        return nullptr;
    }
    // Reached only after attaching here, which arms the detach at thread exit. Threads that
    // already had an environment returned earlier.
    t_attachment.vm = vm;
    return env;
}

// On true, the result of the Java call that came before must not be used.
bool JniHelper::clearException(JNIEnv* env, const char* context) {
    if (!env || !env->ExceptionCheck()) {
        return false;
    }
    // Describe prints the stack trace and, like Clear, leaves nothing pending.
    env->ExceptionDescribe();
    env->ExceptionClear();
    log("JniHelper: Java exception in %s", context ? context : "call");
    return true;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* name,
                                    const char* signature) {
    // Clears the fields so a failed look-up leaves nulls. A reference still held in info would be
    // overwritten without being deleted, so release it first.
    info = JniMethodInfo{};
    if (!classPath || !name || !signature) {
        return false;
    }
    JNIEnv* env = getEnv();
    if (!env) {
        return false;
    }
    jclass cls = env->FindClass(classPath);
    if (!cls || env->ExceptionCheck()) {
        // NoClassDefFoundError: a host without the class is a valid host.
        env->ExceptionClear();
        if (cls) {
            env->DeleteLocalRef(cls);
        }
        return false;
    }
    jmethodID id = env->GetStaticMethodID(cls, name, signature);
    if (!id || env->ExceptionCheck()) {
        // NoSuchMethodError: a missing method must not poison the next call.
        env->ExceptionClear();
        env->DeleteLocalRef(cls);
        return false;
    }
    info.env = env;
    info.classID = cls;
    info.methodID = id;
    return true;
}

// Nulling classID makes a second call harmless. Call it on the thread that did the look-up, since
// both the environment and the local reference belong to that thread.
void JniHelper::release(JniMethodInfo& info) {
    if (info.env && info.classID) {
        info.env->DeleteLocalRef(info.classID);
    }
    info.classID = nullptr;
}

std::u16string JniHelper::utf8ToUtf16(std::string_view s) {
    std::u16string out;
    // One unit per input byte is always enough: even a four-byte sequence yields just two units.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int extra;
        char32_t c;
        char32_t min;
        // C0 and C1 are left out because they could only start overlong forms. They fall to the
        // last branch, as do stray continuation bytes and F5 upwards.
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            c = b & 0x1F;
            min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            c = b & 0x0F;
            // min is the smallest value that needs this many bytes: E0 80 AF decodes to 0x2F,
            // below 0x800, and is rejected as overlong.
            min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            c = b & 0x07;
            min = 0x10000;
        } else {
            out.push_back(static_cast<char16_t>(kReplacement));
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++j) {
            // Also catches text that ends in the middle of a sequence.
            if (j >= s.size() || (static_cast<unsigned char>(s[j]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        if (!ok || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            // One replacement for the bytes examined; a byte that broke the
            // sequence starts the next character.
            out.push_back(static_cast<char16_t>(kReplacement));
            // j is past the lead byte at least, so the loop advances. E2 82 41 gives one U+FFFD,
            // and 41 is then read as "A".
            i = j;
            continue;
        }
        appendUtf16(out, c);
        i = j;
    }
    return out;
}

std::string JniHelper::utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // Joins the pair again: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = U+1F600. The
            // extra step of i skips the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

jstring JniHelper::newStringUTF8(JNIEnv* env, std::string_view utf8) {
    if (!env) {
        return nullptr;
    }
    std::u16string text = utf8ToUtf16(utf8);
    // The cast below reads char16_t storage as jchar, which needs both to have the same width.
    static_assert(sizeof(jchar) == sizeof(char16_t));
    jstring s = env->NewString(reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size()));
    // A null result comes with a pending exception, which must be cleared before the caller makes
    // further JNI calls.
    if (!s) {
        clearException(env, "NewString");
    }
    return s;
}

std::string JniHelper::toUTF8(JNIEnv* env, jstring text) {
    if (!env || !text) {
        return std::string();
    }
    jsize len = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (!chars) {
        clearException(env, "GetStringChars");
        return std::string();
    }
    // The length is passed explicitly because the character buffer need not be zero-terminated.
    // The text is copied out before the release below, after which chars is no longer valid.
    std::string out =
        utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(len)));
    env->ReleaseStringChars(text, chars);
    return out;
}

} // namespace kelp
