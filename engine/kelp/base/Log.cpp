/*
 * Formats messages and hands each finished line to stderr and to an optional sink. log does the
 * formatting and passes the result to logLine, which strips trailing line breaks and writes under
 * one lock shared with the setters.
 */
#include "kelp/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace kelp {
namespace {

// Recursive so a sink that itself logs (or asserts through the log) does not
// deadlock; holding the lock while calling the sink means sinks need no lock
// of their own.
std::recursive_mutex& logMutex() {
    static std::recursive_mutex m;
    return m;
}
LogSink& sinkSlot() {
    static LogSink sink;
    return sink;
}
bool g_toStderr = true;

} // namespace

void logLine(const std::string& line) {
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::lock_guard<std::recursive_mutex> lock(logMutex());
    if (g_toStderr) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
    if (sinkSlot()) sinkSlot()(text);
}

void log(const char* format, ...) {
    if (!format) return;
    char small[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up args, so a second pass for long messages needs its own copy.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        va_end(copy);
        logLine(format);
        return;
    }
    // n leaves out the terminator: 511 characters still fit the small buffer, 512 need the heap.
    if (static_cast<size_t>(n) < sizeof small) {
        va_end(copy);
        logLine(std::string(small, static_cast<size_t>(n)));
        return;
    }
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, copy);
    va_end(copy);
    logLine(std::string(big.data(), static_cast<size_t>(n)));
}

// Returning the old sink lets a caller put it back afterwards.
LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::recursive_mutex> lock(logMutex());
    LogSink previous = std::move(sinkSlot());
    sinkSlot() = std::move(sink);
    return previous;
}

void setLogToStderr(bool enabled) {
    std::lock_guard<std::recursive_mutex> lock(logMutex());
    g_toStderr = enabled;
}

} // namespace kelp
