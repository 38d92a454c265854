#pragma once
// Small synthesis toolkit for the generated sounds: oscillators, envelopes,
// filters, a plate-style reverb and the finishing steps (normalise, fades).
// Everything is deterministic: noise comes from a seeded generator and no
// state is shared between sounds, so sounds can be rendered in parallel.
#include <cmath>
#include <cstdint>
#include <vector>

namespace contentgen::audio {

constexpr int kRate = 44100;
constexpr double kTwoPi = 6.283185307179586;

using Mono = std::vector<float>;
struct Stereo {
    std::vector<float> l, r;
    size_t size() const { return l.size(); }
    void resize(size_t n) {
        l.assign(n, 0.f);
        r.assign(n, 0.f);
    }
};

inline size_t samples(double seconds) { return static_cast<size_t>(std::lround(seconds * kRate)); }
inline double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

/// xorshift32: the same numbers on every machine.
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed ? seed : 0x9E3779B9u) {}
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    float bipolar() { return static_cast<float>(next() >> 8) / 8388608.0f - 1.0f; } // -1..1
    double unit() { return (next() >> 8) / 16777216.0; }                            // 0..1
};

/// Phase accumulator; frequency may change every sample.
struct Osc {
    double phase = 0; // cycles, 0..1
    double step(double hz) {
        phase += hz / kRate;
        phase -= std::floor(phase);
        return phase;
    }
};

inline double sine(double ph) { return std::sin(kTwoPi * ph); }
/// Band-limited saw and square (polyBLEP), dt = hz / rate.
double blep(double t, double dt);
inline double saw(double ph, double dt) { return 2 * ph - 1 - blep(ph, dt); }
inline double square(double ph, double dt) {
    double v = ph < 0.5 ? 1.0 : -1.0;
    v += blep(ph, dt);
    double p2 = ph + 0.5;
    p2 -= std::floor(p2);
    return v - blep(p2, dt);
}
inline double triangle(double ph) { return 1 - 4 * std::fabs(ph - 0.5); }

/// Linear attack, then exponential decay with time constant `decay`.
inline double percEnv(double t, double attack, double decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}
/// Attack, hold at 1 until `len`, then an exponential release; 0 before 0.
inline double gateEnv(double t, double attack, double len, double release) {
    if (t < 0) return 0;
    double a = t < attack ? t / attack : 1.0;
    if (t > len) a *= std::exp(-(t - len) / release);
    return a;
}

/// RBJ biquad; coefficients may be recomputed while running.
struct Biquad {
    enum Type { LowPass, HighPass, BandPass };
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void set(Type type, double hz, double q);
    double run(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

/// One-pole low-pass (a smoothing filter), cutoff in Hz.
struct OnePole {
    double y = 0, a = 0;
    void set(double hz) { a = std::exp(-kTwoPi * hz / kRate); }
    double run(double x) {
        y = x + a * (y - x);
        return y;
    }
};

/// Stereo reverb (parallel combs into series all-passes). Runs in place,
/// mixing `wet` of the reverb into the dry signal.
void reverb(Stereo& s, double room, double damp, double wet);

/// Reverb for a loop: renders the loop twice and keeps the second pass, so
/// the tail of the loop's end rings on into its start and the seam is clean.
void loopReverb(Stereo& s, double room, double damp, double wet);

/// Removes DC and scales the peak to `peak` (linear); silence stays silent.
void normalise(Mono& m, double peak);
void normalise(Stereo& s, double peak);
/// Short fades against clicks at the start and end of an effect.
void fadeEdges(Mono& m, double inSeconds, double outSeconds);
/// Gentle saturation for a summed mix before normalising.
void softClip(Stereo& s, double drive);

} // namespace contentgen::audio
