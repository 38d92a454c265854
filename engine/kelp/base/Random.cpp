// One Mersenne Twister for the engine. Integers come from plain rejection
// sampling on 32-bit outputs rather than std::uniform_int_distribution, whose
// algorithm differs between standard libraries, so a seed gives the same
// sequence everywhere.
#include "kelp/base/Random.h"

#include <cstdlib>
#include <mutex>
#include <random>

namespace kelp {
namespace {

struct Generator {
    std::mutex mutex;
    std::mt19937 engine{std::random_device{}()};
};

constexpr int kStreams = 3;

Generator& generator(Random::Stream stream = Random::Stream::Game) {
    static Generator g[kStreams];
    return g[static_cast<int>(stream)];
}

uint32_t next32(Random::Stream stream = Random::Stream::Game) {
    Generator& g = generator(stream);
    std::lock_guard<std::mutex> lock(g.mutex);
    return static_cast<uint32_t>(g.engine());
}

} // namespace

void Random::seed(uint32_t seed) {
    for (int s = 0; s < kStreams; ++s) {
        Generator& g = generator(static_cast<Stream>(s));
        std::lock_guard<std::mutex> lock(g.mutex);
        // The game's stream keeps the plain seed (its sequence is unchanged);
        // the others start elsewhere.
        g.engine.seed(s == 0 ? seed : seed ^ (0x9E3779B9u * static_cast<uint32_t>(s)));
    }
    srand48(static_cast<long>(seed));
}

int Random::randomInt(int min, int max) {
    if (min > max) std::swap(min, max);
    uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(max) - min) + 1;
    uint32_t r = next32();
    if (range <= 0xFFFFFFFFull) {
        // Reject the top partial block so every result is equally likely.
        uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % range);
        while (r >= limit) r = next32();
        r = static_cast<uint32_t>(r % range);
    }
    return static_cast<int>(static_cast<int64_t>(min) + r);
}

float Random::random01() {
    // 24 bits fill a float's mantissa exactly; the result stays below 1.
    return static_cast<float>(next32() >> 8) * (1.0f / 16777216.0f);
}

float Random::randomMinus1To1() { return random01() * 2.0f - 1.0f; }

float Random::randomMinus1To1(Stream stream) {
    return static_cast<float>(next32(stream) >> 8) * (1.0f / 16777216.0f) * 2.0f - 1.0f;
}

} // namespace kelp
