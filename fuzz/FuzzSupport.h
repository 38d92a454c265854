#pragma once
// Helpers shared by the fuzz targets (header-only, so every target is one
// source file plus the replay driver or libFuzzer).
//
// - quietLog(): the readers log a line for every fault they survive; at
//   thousands of inputs a second that is noise. DEEPSHOT_FUZZ_VERBOSE=1
//   keeps the log, for reading what one input did.
// - scratchPath(): a private folder per process for the readers that only
//   take files; removed at exit.
// - FUZZ_CHECK(cond): a broken invariant aborts, so the fuzzer keeps the input.
#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzz {

inline void quietLog() {
    static const bool done = [] {
        const char* v = std::getenv("DEEPSHOT_FUZZ_VERBOSE");
        if (!v || !*v || *v == '0') kelp::setLogToStderr(false);
        return true;
    }();
    (void)done;
}

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

/// The scratch folder of this process, ending in '/'. Also made the resource
/// root, so nothing a fuzzed name points at resolves to real content.
inline const std::string& scratchDir() {
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/deepshot-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) fail("cannot create a scratch folder");
        std::string d = pattern + "/";
        static const std::string removeAtExit = d;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(removeAtExit, ec);
        });
        kelp::FileUtils::getInstance().setResourceRoot(d);
        kelp::FileUtils::getInstance().setSearchPaths({});
        return d;
    }();
    return dir;
}

/// Writes the bytes to scratchDir() + name and returns the full path.
inline std::string writeScratch(const std::string& name, const uint8_t* data, size_t size) {
    std::string path = scratchDir() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) fail("cannot write a scratch file");
    if (size && std::fwrite(data, 1, size, f) != size) fail("short write of a scratch file");
    std::fclose(f);
    return path;
}

} // namespace fuzz

#define FUZZ_STR2(x) #x
#define FUZZ_STR(x) FUZZ_STR2(x)
#define FUZZ_CHECK(cond)                                                                                               \
    do {                                                                                                               \
        if (!(cond)) ::fuzz::fail(#cond " (" __FILE__ ":" FUZZ_STR(__LINE__) ")");                                     \
    } while (0)
