/*
 * Gives generator jobs file access, logging and a small thread pool. Jobs run by runParallel may
 * call writeFile at the same time, provided that each has its own target path.
 */
#include "data/DataUtil.h"
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace contentgen::data {

void logLine(const char* fmt, ...) {
    // Longer messages are cut to 1023 characters.
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    std::fprintf(stderr, "contentgen(data): %s\n", buf);
}

bool writeFile(const std::string& outDir, const std::string& relPath, const std::string& bytes) {
    namespace fs = std::filesystem;
    fs::path p = fs::path(outDir) / relPath;
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    if (ec) {
        logLine("cannot create folder %s: %s", p.parent_path().c_str(), ec.message().c_str());
        return false;
    }
    // Write beside and rename, so a reader never sees half a file.
    fs::path tmp = p;
    // The temporary name depends on the target alone, so two jobs writing one path would collide.
    tmp += ".part";
    {
        // The inner block closes the stream before the rename, so buffered bytes are written out
        // first.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) {
            logLine("cannot write %s", tmp.c_str());
            return false;
        }
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!f) {
            logLine("short write to %s", tmp.c_str());
            return false;
        }
    }
    fs::rename(tmp, p, ec);
    if (ec) {
        logLine("cannot rename %s: %s", tmp.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

bool readFile(const std::string& path, std::string& bytes) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        logLine("cannot read %s", path.c_str());
        return false;
    }
    std::ostringstream ss;
    ss << f.rdbuf();
    bytes = ss.str();
    return true;
}

bool runParallel(const std::vector<std::function<bool()>>& jobs, int threads) {
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    auto worker = [&] {
        // fetch_add hands out each index once; a failed job does not stop the others.
        for (size_t i; (i = next.fetch_add(1)) < jobs.size();)
            if (!jobs[i]()) ok = false;
    };
    // The calling thread counts as a worker: 8 threads and 3 jobs start two more. A job must not
    // throw, since an exception leaving a pool thread ends the program.
    int n = std::max(1, std::min<int>(threads, static_cast<int>(jobs.size())));
    std::vector<std::thread> pool;
    for (int t = 1; t < n; ++t) pool.emplace_back(worker);
    worker();
    // The workers hold references to these locals, so all must finish before returning.
    for (auto& t : pool) t.join();
    return ok;
}

} // namespace contentgen::data
