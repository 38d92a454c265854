#pragma once
// The wall clock behind the game's persisted timers. Tests install a manual
// clock and move it; the default reads the system clock. A --fixed-dt run
// (Application) drives it by game time from the run's start.
#include <cstdint>
#include <functional>

namespace kelp {

class Clock {
public:
    /// Seconds since the Unix epoch (with fractions).
    static double now();
    /// Whole seconds since the Unix epoch.
    static int64_t nowSeconds() { return static_cast<int64_t>(now()); }
    /// Replaces the source; pass nullptr to return to the system clock.
    static void setSource(std::function<double()> source);
    /// Convenience for tests: a fixed time that only setManual/advance move.
    static void setManual(double seconds);
    static void advance(double seconds);
};

} // namespace kelp
