/*
 * Gives the current time from one of three places: a frozen manual value, an installed source
 * function, or the system clock. All of them share one mutex-guarded state. A manual time wins
 * until setSource is called.
 */
#include "kelp/base/Clock.h"

#include <chrono>
#include <mutex>

namespace kelp {
namespace {

struct ClockState {
    std::mutex mutex;
    std::function<double()> source;
    bool manual = false;
    double manualTime = 0.0;
};

ClockState& state() {
    static ClockState s;
    return s;
}

double systemNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

} // namespace

double Clock::now() {
    ClockState& s = state();
    std::function<double()> source;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.manual) return s.manualTime;
        source = s.source;
    }
    // The source runs on a copy, outside the lock, so it may itself call Clock without
    // deadlocking.
    return source ? source() : systemNow();
}

void Clock::setSource(std::function<double()> source) {
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.manual = false;
    s.source = std::move(source);
}

void Clock::setManual(double seconds) {
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.manual = true;
    s.manualTime = seconds;
}

void Clock::advance(double seconds) {
    // On a running clock this freezes it at the current reading first.
    double start = now();
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.manual) {
        s.manual = true;
        s.manualTime = start;
    }
    s.manualTime += seconds;
}

} // namespace kelp
