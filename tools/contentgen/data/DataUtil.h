#pragma once
// File and thread helpers of the data half of the generator.
#include <functional>
#include <string>
#include <vector>

namespace contentgen::data {

/// Writes bytes to outDir/relPath, creating folders; logs and returns false on failure.
bool writeFile(const std::string& outDir, const std::string& relPath, const std::string& bytes);
/// Reads a whole file; false (and a log line) when it cannot be read.
bool readFile(const std::string& path, std::string& bytes);
/// printf-style line on stderr, prefixed with "contentgen(data): ".
void logLine(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

/// Runs the jobs on up to `threads` worker threads; true when every job returned true.
/// Jobs must not share mutable state; their order of completion does not matter.
bool runParallel(const std::vector<std::function<bool()>>& jobs, int threads);

} // namespace contentgen::data
