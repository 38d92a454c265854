/*
 * Supplies the parts of the toolkit too long to inline: the edge correction used by the saw and
 * square oscillators, the filter coefficients, and passes that rewrite a finished buffer in place.
 * The reverb feeds each channel through its own damped combs and all-passes, built afresh per
 * call, so nothing carries over between sounds. The stereo passes take their length from the left
 * channel, so the right one must be as long. Levels are measured over the whole buffer, so
 * normalising belongs after the passes that change loudness.
 */
#include "data/audio/Synth.h"
#include <algorithm>

namespace contentgen::audio {

// Smooths the jump at the phase wrap over one sample on either side. t is the phase in 0..1 and dt
// its step per sample. At t = 0 it returns -1, so saw(0) gives 2*0 - 1 + 1 = 0, the middle of the
// jump.
double blep(double t, double dt) {
    if (dt <= 0) return 0;
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// Touches only the coefficients, so the history in x1..y2 survives a sweep. The clamp tops out at
// 19845 Hz, below half the sample rate; q must not be zero, as alpha divides by it.
void Biquad::set(Type type, double hz, double q) {
    hz = std::clamp(hz, 10.0, kRate * 0.45);
    double w = kTwoPi * hz / kRate, c = std::cos(w), s = std::sin(w), alpha = s / (2 * q);
    double a0 = 1 + alpha;
    switch (type) {
    case LowPass:
        b0 = (1 - c) / 2;
        b1 = 1 - c;
        b2 = (1 - c) / 2;
        break;
    case HighPass:
        b0 = (1 + c) / 2;
        b1 = -(1 + c);
        b2 = (1 + c) / 2;
        break;
    case BandPass:
        b0 = alpha;
        b1 = 0;
        b2 = -alpha;
        break;
    }
    a1 = -2 * c;
    a2 = 1 - alpha;
    // Dividing by a0 here lets run() leave that term out.
    b0 /= a0;
    b1 /= a0;
    b2 /= a0;
    a1 /= a0;
    a2 /= a0;
}

namespace {

struct Comb {
    std::vector<float> buf;
    size_t i = 0;
    float store = 0;
    explicit Comb(size_t n) : buf(n, 0.f) {}
    float run(float x, float fb, float damp) {
        float y = buf[i];
        // Low-passes the fed-back signal, so a higher damp makes the tail lose its treble sooner;
        // fb must stay below 1 for the tail to die away.
        store = y * (1 - damp) + store * damp;
        buf[i] = x + store * fb;
        if (++i == buf.size()) i = 0;
        return y;
    }
};
struct AllPass {
    std::vector<float> buf;
    size_t i = 0;
    explicit AllPass(size_t n) : buf(n, 0.f) {}
    float run(float x) {
        float b = buf[i];
        buf[i] = x + b * 0.5f;
        if (++i == buf.size()) i = 0;
        return b - x;
    }
};

// spread lengthens each delay line by that many samples; the right channel's 23 makes its echoes
// differ from the left's, which widens the sound.
void reverbChannel(std::vector<float>& ch, int spread, double room, double damp, double wet) {
    static const int kCombs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int kAlls[] = {556, 441, 341, 225};
    std::vector<Comb> combs;
    std::vector<AllPass> alls;
    for (int n : kCombs) combs.emplace_back(static_cast<size_t>(n + spread));
    for (int n : kAlls) alls.emplace_back(static_cast<size_t>(n + spread));
    float fb = static_cast<float>(room), d = static_cast<float>(damp), w = static_cast<float>(wet);
    for (auto& x : ch) {
        float in = x * 0.015f, acc = 0;
        for (auto& c : combs) acc += c.run(in, fb, d);
        for (auto& a : alls) acc = a.run(acc);
        x = x + acc * w;
    }
}

} // namespace

void reverb(Stereo& s, double room, double damp, double wet) {
    reverbChannel(s.l, 0, room, damp, wet);
    reverbChannel(s.r, 23, room, damp, wet);
}

void loopReverb(Stereo& s, double room, double damp, double wet) {
    size_t n = s.size();
    Stereo twice;
    twice.l.reserve(2 * n);
    twice.r.reserve(2 * n);
    twice.l = s.l;
    twice.l.insert(twice.l.end(), s.l.begin(), s.l.end());
    twice.r = s.r;
    twice.r.insert(twice.r.end(), s.r.begin(), s.r.end());
    reverb(twice, room, damp, wet);
    // The second copy starts with delay lines still full of the first, so its opening carries the
    // ringing end.
    std::copy(twice.l.begin() + static_cast<long>(n), twice.l.end(), s.l.begin());
    std::copy(twice.r.begin() + static_cast<long>(n), twice.r.end(), s.r.begin());
}

namespace {
void removeDc(std::vector<float>& v) {
    // 15 Hz high-pass; the sounds have no content that low.
    double a = std::exp(-kTwoPi * 15.0 / kRate), x1 = 0, y1 = 0;
    for (auto& x : v) {
        // A constant input makes x - x1 zero, so the output shrinks by the factor a each sample.
        double y = a * (y1 + x - x1);
        x1 = x;
        y1 = y;
        x = static_cast<float>(y);
    }
}
} // namespace

void normalise(Mono& m, double peak) {
    removeDc(m);
    float mx = 0;
    for (float x : m) mx = std::max(mx, std::fabs(x));
    // Near-silence is left alone, since the gain would otherwise be enormous or a division by
    // zero.
    if (mx <= 1e-9f) return;
    float g = static_cast<float>(peak / mx);
    for (auto& x : m) x *= g;
}

void normalise(Stereo& s, double peak) {
    float mx = 0;
    // One peak over both channels gives one gain, which keeps the stereo balance.
    for (size_t i = 0; i < s.size(); ++i) mx = std::max({mx, std::fabs(s.l[i]), std::fabs(s.r[i])});
    if (mx <= 1e-9f) return;
    float g = static_cast<float>(peak / mx);
    for (size_t i = 0; i < s.size(); ++i) {
        s.l[i] *= g;
        s.r[i] *= g;
    }
}

void fadeEdges(Mono& m, double inSeconds, double outSeconds) {
    // Each fade is capped at the sound's length; in a very short sound the two overlap and
    // multiply.
    size_t in = std::min(m.size(), samples(inSeconds)), out = std::min(m.size(), samples(outSeconds));
    for (size_t i = 0; i < in; ++i) m[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (size_t i = 0; i < out; ++i) m[m.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

void softClip(Stereo& s, double drive) {
    // Dividing by tanh(drive) keeps full scale at 1, so drive must not be zero. With drive 1, an
    // input of 0.5 becomes 0.462 / 0.762, about 0.61.
    double norm = std::tanh(drive);
    for (size_t i = 0; i < s.size(); ++i) {
        s.l[i] = static_cast<float>(std::tanh(s.l[i] * drive) / norm);
        s.r[i] = static_cast<float>(std::tanh(s.r[i] * drive) / norm);
    }
}

} // namespace contentgen::audio
