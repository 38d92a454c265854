#pragma once
// Every log line said while the capture is alive, with stderr quiet
// meanwhile; the previous sink comes back when it goes.
#include "kelp/base/Log.h"

#include <algorithm>
#include <string>
#include <vector>

namespace testsupport {

class LogCapture {
public:
    LogCapture() {
        previous_ = kelp::setLogSink([this](const std::string& l) { lines_.push_back(l); });
        kelp::setLogToStderr(false);
    }
    ~LogCapture() {
        kelp::setLogSink(previous_);
        kelp::setLogToStderr(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    /// Lines that contain `fragment`.
    int count(const std::string& fragment) const {
        return static_cast<int>(std::count_if(
            lines_.begin(), lines_.end(), [&](const std::string& l) { return l.find(fragment) != std::string::npos; }));
    }
    /// Some line contains `fragment`.
    bool has(const std::string& fragment) const { return count(fragment) > 0; }
    /// Some line is exactly `line`.
    bool hasLine(const std::string& line) const {
        return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    }
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    kelp::LogSink previous_;
};

} // namespace testsupport
