// The localized string file loader (LoadResourceFromFile, "lang/res_lang%d.txt").
// It reads only from files, so each input is written to a scratch file first.
// Every text it then hands out must lie inside the file and be terminated.
#include "FuzzSupport.h"

#include "core/TextUtil.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::string path = fuzz::writeScratch("res_lang0.txt", data, size);
    ReleaseString();
    if (!LoadResourceFromFile(path.c_str(), 0)) {
        FUZZ_CHECK(size < static_cast<size_t>(kStringTableBytes));
        return 0;
    }
    FUZZ_CHECK(*LoadString(-1) == '\0' && *LoadString(kStringCount) == '\0');
    for (int id = 0; id < kStringCount; ++id) {
        const char* text = LoadString(id);
        FUZZ_CHECK(text != nullptr);
        const size_t length = std::strlen(text);
        FUZZ_CHECK(length < size);
        (void)GetUtf8Length(text);
        for (size_t i = 0; i < length;) i += static_cast<size_t>(GetUtf8WordLength(text + i));
    }
    (void)getGodDesc(3, 1);
    ReleaseString();
    return 0;
}
