#include "core/TextUtil.h"

#include "kelp/base/Clock.h"
#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

// The game never switches language during a run.
constexpr unsigned kCurrentLanguage = 0;

struct LanguageSlot {
    std::vector<char> bytes;  // the whole file
    std::vector<int> offsets; // kStringCount entries; -1 marks a damaged text
};

std::map<unsigned, LanguageSlot>& slots() {
    static std::map<unsigned, LanguageSlot> s;
    return s;
}

// A file that failed to load is not read again until ReleaseString(): one
// line says why, not one per text asked for.
bool& failedToLoad() {
    static bool failed = false;
    return failed;
}

bool failLoad(const std::string& line) {
    kelp::logLine(line + "; its texts show empty");
    return false;
}

} // namespace

bool LoadResourceFromFile(const char* path, unsigned language) {
    if (!path || !*path) {
        kelp::log("LoadResourceFromFile: no file name");
        return false;
    }
    auto data = kelp::FileUtils::getInstance().getDataFromFile(path);
    if (!data) return failLoad(std::string("LoadResourceFromFile: cannot read ") + path);
    if (data->empty()) return failLoad(std::string("LoadResourceFromFile: ") + path + " is empty");
    if (data->size() < static_cast<size_t>(kStringTableBytes)) {
        return failLoad(std::string("LoadResourceFromFile: ") + path + " is " + std::to_string(data->size()) +
                        " bytes, shorter than its offset table");
    }
    LanguageSlot slot;
    slot.bytes.assign(data->begin(), data->end());
    slot.offsets.resize(kStringCount);
    const size_t size = slot.bytes.size();
    int damaged = 0;
    for (int i = 0; i < kStringCount; ++i) {
        size_t start = static_cast<size_t>((*data)[2 * i]) + 256u * (*data)[2 * i + 1] + kStringTableBytes;
        if (start >= size || !std::memchr(slot.bytes.data() + start, 0, size - start)) {
            slot.offsets[i] = -1;
            ++damaged;
        } else {
            slot.offsets[i] = static_cast<int>(start);
        }
    }
    if (damaged > 0) {
        kelp::log("LoadResourceFromFile: %s has %d damaged texts (outside the file or unterminated)", path, damaged);
    }
    slots()[language] = std::move(slot);
    return true;
}

bool Xal_LoadResource(unsigned language) {
    char name[64];
    std::snprintf(name, sizeof name, "lang/res_lang%u.txt", language);
    return LoadResourceFromFile(name, language);
}

const char* LoadString(int id) {
    if (id < 0 || id >= kStringCount) {
        return "";
    }
    auto it = slots().find(kCurrentLanguage);
    if (it == slots().end() || it->second.offsets.empty()) {
        if (failedToLoad()) return "";
        if (!Xal_LoadResource(kCurrentLanguage)) {
            failedToLoad() = true;
            return "";
        }
        it = slots().find(kCurrentLanguage);
    }
    int offset = it->second.offsets[id];
    return offset < 0 ? "" : it->second.bytes.data() + offset;
}

void ReleaseString() {
    slots().clear();
    failedToLoad() = false;
}

int getcurrTime() {
    // The system clock already counts seconds since the epoch; converting to
    // local calendar time and back would give the same number.
    return static_cast<int>(kelp::Clock::nowSeconds());
}

std::string GetTimeStrByTime(float t, bool tenths) {
    if (!std::isfinite(t) || t < 0.0f) {
        t = 0.0f;
    }
    char buf[48];
    if (tenths) {
        // Two digits before the point, so a countdown keeps its width: " 7.5", "12.3".
        std::snprintf(buf, sizeof buf, "%4.1f", static_cast<double>(t));
    } else {
        // Clamp before converting: a float beyond int range has no int value.
        int whole = t >= 2147483648.0f ? 2147483647 : static_cast<int>(t);
        const int minutes = whole / 60;
        const int seconds = whole % 60;
        if (minutes < 100) {
            // The countdowns ask every frame: the common form without printf.
            const char text[6] = {static_cast<char>('0' + minutes / 10), static_cast<char>('0' + minutes % 10), ':',
                                  static_cast<char>('0' + seconds / 10), static_cast<char>('0' + seconds % 10), '\0'};
            return text;
        }
        std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, seconds);
    }
    return buf;
}

int GetUtf8WordLength(const char* p) {
    if (!p) {
        return 0;
    }
    unsigned char b = static_cast<unsigned char>(*p);
    if (b == 0) {
        kelp::log("Utf8 error 1");
        return 1;
    }
    if (b < 0xC0) {
        return 1; // ASCII, or a continuation byte that cannot start a character
    }
    if (b < 0xE0) {
        return 2;
    }
    if (b < 0xF0) {
        return 3;
    }
    return 4;
}

int GetUtf8Length(const char* text) {
    if (!text) {
        return 0;
    }
    const size_t len = std::strlen(text);
    int width = 0;
    for (size_t i = 0; i < len;) {
        int n = GetUtf8WordLength(text + i);
        width += n == 1 ? 1 : 2;
        i += static_cast<size_t>(n);
    }
    return width;
}

const char* getGodDesc(int god, int which) { return LoadString(which == 1 ? 2 * god + 42 : 2 * god + 43); }

std::string formatAwayTime(int seconds) {
    if (seconds < 0) seconds = 0;
    // Appended piece by piece: GCC 12 takes "literal" + std::string for an
    // overlapping copy (-Wrestrict) in an optimised build, and -Werror stops it.
    std::string text = "away ";
    if (seconds < 60) return text.append(std::to_string(seconds)).append(" s");
    const int minutes = seconds / 60;
    if (minutes < 60) return text.append(std::to_string(minutes)).append(" min");
    text.append(std::to_string(minutes / 60)).append(" h");
    if (minutes % 60 != 0) text.append(" ").append(std::to_string(minutes % 60)).append(" min");
    return text;
}
