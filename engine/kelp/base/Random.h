#pragma once
// The engine's random numbers. seed() reseeds both the engine generator and
// the C library's lrand48 from one value, so a --seed run is repeatable.
#include <cstdint>

namespace kelp {

class Random {
public:
    static void seed(uint32_t seed);
    /// Uniform integer in [min, max], both inclusive.
    static int randomInt(int min, int max);
    /// Uniform float in [0, 1).
    static float random01();
    /// Uniform float in [-1, 1).
    static float randomMinus1To1();
};

} // namespace kelp
