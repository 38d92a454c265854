/*
 * Gives tests a private folder on disk and a capture of log lines, both tied to object lifetime:
 * constructors set up, destructors undo.
 */
#include "TestSupport.h"

#include <atomic>
#include <fstream>
#include <unistd.h>

namespace coretest {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // The process id separates test binaries running in parallel, and the atomic counter separates
    // folders within one process.
    path_ = std::filesystem::temp_directory_path() /
            ("deepshot-core-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error_code overload reports failure without throwing, since an exception leaving a
    // destructor would terminate the test run.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& relative, const std::string& bytes) const {
    auto full = path_ / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full.string();
}

LogCatcher::LogCatcher() {
    // The earlier sink is kept so the destructor can put it back before lines_ is gone.
    previous_ = kelp::setLogSink([this](const std::string& line) { lines_.push_back(line); });
    kelp::setLogToStderr(false);
}

LogCatcher::~LogCatcher() {
    kelp::setLogSink(previous_);
    kelp::setLogToStderr(true);
}

bool LogCatcher::contains(const std::string& fragment) const {
    for (const auto& l : lines_) {
        if (l.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace coretest
