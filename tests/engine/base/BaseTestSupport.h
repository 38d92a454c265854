/*
 * Ties process-wide or on-disk state to a scope: constructing a TempDir or LogCapture makes a
 * folder or swaps the log sink, and its destructor undoes that. A test usually writes input below
 * TempDir::path(), runs the code and then asks the capture what was logged. The two file functions
 * move whole byte strings in binary mode, so null bytes and line ends survive.
 */
#pragma once
// Helpers shared by the base module's tests: a temporary folder removed on
// scope exit, and a log capture that keeps stderr quiet while it listens.
#include "kelp/base/Log.h"

#include <ftw.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <gtest/gtest.h>

namespace basetest {

class TempDir {
public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/kelp-base-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        // mkdtemp replaces the X's in place, so it needs a writable buffer with a closing null.
        buf.push_back('\0');
        if (!::mkdtemp(buf.data())) ADD_FAILURE() << "mkdtemp failed";
        path_ = buf.data();
    }
    // FTW_DEPTH visits the contents before their folder, as remove() fails on a folder that isn't
    // empty. FTW_PHYS keeps the walk from following symbolic links out of the tree.
    ~TempDir() {
        ::nftw(
            path_.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    // A copy would remove the folder while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class LogCapture {
public:
    LogCapture() {
        kelp::setLogToStderr(false);
        previous_ = kelp::setLogSink([this](const std::string& line) { lines_.push_back(line); });
    }
    ~LogCapture() {
        kelp::setLogSink(previous_);
        kelp::setLogToStderr(true);
    }
    const std::vector<std::string>& lines() const { return lines_; }
    /// True when some line contains every one of the fragments.
    bool has(std::initializer_list<std::string> fragments) const {
        for (const std::string& line : lines_) {
            bool all = true;
            for (const std::string& f : fragments) all = all && line.find(f) != std::string::npos;
            if (all) return true;
        }
        return false;
    }
    std::string dump() const {
        std::string out;
        for (const std::string& l : lines_) out += l + "\n";
        return out;
    }
    void clear() { lines_.clear(); }

private:
    kelp::LogSink previous_;
    std::vector<std::string> lines_;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // On failure this leaves only writeFile; the calling test carries on.
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline std::string readFile(const std::string& path) {
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    // A file that can't be opened reads as empty, just like a file without content.
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

} // namespace basetest
