#pragma once
// The debug log: plain printf-style lines, no levels. Lines go to stderr and
// to an optional sink that tests install to read what the game logged.
#include <functional>
#include <string>

namespace kelp {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Writes one already formatted line (no newline needed).
void logLine(const std::string& line);

using LogSink = std::function<void(const std::string& line)>;
/// Installs a sink that receives every line; returns the previous one.
LogSink setLogSink(LogSink sink);
/// Turns the stderr copy on or off (the sink still receives lines).
void setLogToStderr(bool enabled);

} // namespace kelp
