#pragma once
// Shared helpers of the core tests: a temporary folder and a log catcher.
#include "kelp/base/Log.h"

#include <filesystem>
#include <string>
#include <vector>

namespace coretest {

/// A fresh folder under the system temp dir, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    /// Writes bytes to a file below the folder (creating sub-folders); returns its full path.
    std::string write(const std::string& relative, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

/// Collects every log line while alive; stderr stays quiet meanwhile.
class LogCatcher {
public:
    LogCatcher();
    ~LogCatcher();
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& fragment) const;
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    kelp::LogSink previous_;
};

} // namespace coretest
