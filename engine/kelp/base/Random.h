#pragma once
// The engine's random numbers. seed() reseeds the engine generators and the
// C library's lrand48 from one value, so a --seed run is repeatable.
//
// Visual effects draw from streams of their own: the numbers the game draws
// then never depend on how many particles were born, nor on whether their
// looks were worked out at all (nothing is drawn without a screen).
#include <cstdint>

namespace kelp {

class Random {
public:
    enum class Stream {
        Game,
        EffectTimes, ///< how long effect particles live
        EffectLooks, ///< how they look and move
    };
    static void seed(uint32_t seed);
    /// Uniform integer in [min, max], both inclusive.
    static int randomInt(int min, int max);
    /// Uniform float in [0, 1).
    static float random01();
    /// Uniform float in [-1, 1).
    static float randomMinus1To1();
    /// Uniform float in [-1, 1) from `stream`.
    static float randomMinus1To1(Stream stream);
};

} // namespace kelp
