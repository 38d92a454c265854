// The sound effects. Each is a short mono sound built from a few layers
// (a pitched body, a noise transient, sometimes bells), normalised to -1 dBFS
// and faded at both ends so that it never clicks. Vice cannon slots get
// louder and heavier timbres as the slot number rises.
#include "data/audio/Sounds.h"
#include <algorithm>
#include <cstdio>

namespace contentgen::audio {

namespace {

// Linear factor, since 20 x log10(0.89) is about -1.01 dB. finish() uses it unless a sound passes
// its own peak, as click does with 0.7.
constexpr double kPeak = 0.89; // -1 dBFS

/// Adds f(local time) to m over [start, start + dur).
template <class F>
void add(Mono& m, double start, double dur, F f) {
    // The end is clipped to the buffer, so a layer may ask for more time than the sound has and
    // its tail is simply cut. A start beyond the end leaves a > b and the loop does nothing.
    size_t a = samples(start), b = std::min(m.size(), samples(start + dur));
    // f runs once per sample in rising time order, so callers can keep oscillators, filters and
    // random generators in the captured state. Samples are added to what is there, which is how
    // layers stack.
    for (size_t i = a; i < b; ++i) m[i] += static_cast<float>(f((i - a) / static_cast<double>(kRate)));
}

// The length is fixed here and no later step grows it; it must cover the parts of the layers that
// should be heard.
Mono blank(double seconds) { return Mono(samples(seconds), 0.f); }

// Layer gains matter only relative to each other, because the sum is scaled to `peak` at the end.
// Scaling comes before the fades, so the level is set from the unfaded sound.
Mono finish(Mono m, double peak = kPeak) {
    normalise(m, peak);
    fadeEdges(m, 0.002, 0.02);
    return m;
}

/// Exponential glide from a to b with time constant tau.
double glide(double a, double b, double t, double tau) { return b + (a - b) * std::exp(-t / tau); }

/// A pitched sine whose frequency follows hz(t); the phase is integrated.
template <class Hz>
void sweep(Mono& m, double start, double dur, double gain, Hz hz, double attack, double decay) {
    // One oscillator lives across the whole layer and accumulates phase. Computing sin(2 pi x
    // hz(t) x t) instead would bend the pitch wrongly whenever hz changes.
    Osc o;
    add(m, start, dur, [&](double t) { return gain * sine(o.step(hz(t))) * percEnv(t, attack, decay); });
}

/// Noise through a biquad whose cutoff follows hz(t).
template <class Hz>
void noise(Mono& m, double start, double dur, double gain, Biquad::Type type, Hz hz, double q, double attack,
           double decay, uint32_t seed) {
    // A fixed seed gives the same noise on each run, so the rendered samples are repeatable.
    // Layers with different seeds do not share a noise pattern.
    Rng rng(seed);
    Biquad f;
    size_t k = 0;
    add(m, start, dur, [&](double t) {
        // Coefficients are recomputed on every 16th sample to save work. The counter starts at 0,
        // so the filter is configured before its first run() call.
        if ((k++ & 15) == 0) f.set(type, hz(t), q);
        return gain * f.run(rng.bipolar()) * percEnv(t, attack, decay);
    });
}

/// An FM bell: carrier f, modulator at ratio x f, brightness fading faster than the tone.
void bell(Mono& m, double start, double f, double gain, double decay, double ratio = 3.5, double index = 2.0) {
    // The layer spans seven decay times, where an exponential with that time constant has dropped
    // to about 0.001. A decay of 0.12 asks for 0.84 s, and add() cuts whatever passes the buffer's
    // end.
    add(m, start, decay * 7, [&](double t) {
        // The modulation depth decays with 0.4 of the tone's time constant, so a strike starts
        // rich in overtones and ends close to a plain sine. The pitch is constant, so phase can
        // come straight from t without an oscillator.
        double mod = index * std::exp(-t / (decay * 0.4)) * std::sin(kTwoPi * f * ratio * t);
        return gain * std::sin(kTwoPi * f * t + mod) * percEnv(t, 0.002, decay);
    });
}

/// Struck metal: inharmonic partials, higher ones dying sooner.
void metal(Mono& m, double start, double f, double gain, double decay) {
    static const double kRatios[] = {1.0, 2.0, 2.76, 3.9, 5.4};
    static const double kGains[] = {1.0, 0.6, 0.5, 0.3, 0.2};
    for (int i = 0; i < 5; ++i) {
        // Partial i has its decay divided by 1 + 0.6i: with decay 0.25 the lowest keeps 0.25 s and
        // the fifth gets 0.25 / 3.4, about 0.074 s. The layer length follows the shortened value.
        double fi = f * kRatios[i], d = decay / (1 + i * 0.6);
        add(m, start, d * 7,
            [&](double t) { return gain * kGains[i] * std::sin(kTwoPi * fi * t) * percEnv(t, 0.0008, d); });
    }
}

/// Saw through a low-pass: brassy or buzzy tones.
void buzz(Mono& m, double start, double dur, double f, double gain, double cutoff, double attack, double release) {
    // Two saws 0.6 % apart beat slowly against each other and thicken the tone; at 523 Hz the beat
    // is about 3 Hz.
    Osc o1, o2;
    Biquad lp;
    lp.set(Biquad::LowPass, cutoff, 0.8);
    // `dur` is only the held part. Six release times are added so the gate can close smoothly,
    // which makes the layer longer than the note.
    add(m, start, dur + release * 6, [&](double t) {
        double dt = f / kRate;
        double v = saw(o1.step(f), dt) + saw(o2.step(f * 1.006), dt);
        return gain * 0.5 * lp.run(v) * gateEnv(t, attack, dur, release);
    });
}

// ---- the sounds -----------------------------------------------------------

Mono click() {
    Mono m = blank(0.07);
    // The low body of the tick: pitch drops from 1600 Hz towards 900 Hz within a few 10 ms time
    // constants, and the noise burst below supplies the sharp edge.
    sweep(
        m, 0, 0.07, 1.0, [](double t) { return glide(1600, 900, t, 0.01); }, 0.0008, 0.012);
    noise(
        m, 0, 0.02, 0.5, Biquad::BandPass, [](double) { return 4000.0; }, 1.5, 0.0003, 0.004, 11);
    return finish(m, 0.7);
}

Mono hitFish() {
    Mono m = blank(0.22);
    sweep(
        m, 0, 0.22, 1.0, [](double t) { return glide(160, 60, t, 0.04); }, 0.002, 0.05);
    noise(
        m, 0, 0.08, 0.6, Biquad::LowPass, [](double) { return 900.0; }, 0.7, 0.001, 0.02, 12);
    return finish(m, 0.8);
}

// `heavy` lengthens the buffer, lowers the body's glide and adds a third layer; the noise blast is
// the same in both forms.
Mono mainCannon(bool heavy) {
    Mono m = blank(heavy ? 0.5 : 0.35);
    // Asks for 0.5 s in both cases. The light cannon's buffer is 0.35 s long, so add() trims the
    // rest.
    sweep(
        m, 0, 0.5, 1.0, [&](double t) { return glide(heavy ? 180 : 220, heavy ? 50 : 70, t, 0.05); }, 0.003, 0.09);
    noise(
        m, 0, 0.3, 0.7, Biquad::LowPass, [](double t) { return glide(4500, 300, t, 0.06); }, 0.9, 0.001, 0.07, 21);
    // A rising chirp from 450 Hz towards 1300 Hz, entering 20 ms late so that the initial thump is
    // heard first.
    if (heavy)
        sweep(
            m, 0.02, 0.2, 0.35, [](double t) { return glide(450, 1300, t, 0.04); }, 0.005, 0.05);
    return finish(m);
}

// Length grows by 60 ms per slot, from 0.21 s for slot 1 to 0.75 s for slot 10. effectDefs()
// passes 1 to 10; slot 10 lands in the default case, as would any number without its own case.
Mono viceCannon(int slot) {
    Mono m = blank(0.15 + 0.06 * slot);
    // Slots 1 to 10 get seeds 101 to 110, so noise differs between slots yet stays the same from
    // run to run.
    uint32_t seed = 100u + static_cast<uint32_t>(slot);
    switch (slot) {
    case 1: // bubble pop
        sweep(
            m, 0, 0.15, 1.0, [](double t) { return glide(700, 1700, t, 0.02); }, 0.002, 0.03);
        noise(
            m, 0, 0.01, 0.3, Biquad::HighPass, [](double) { return 3000.0; }, 0.7, 0.0003, 0.002, seed);
        break;
    case 2: { // pew
        Osc o;
        Biquad lp;
        // The cutoff is constant, so one set-up before the loop is enough. The filter rounds off
        // the square wave's hard upper harmonics.
        lp.set(Biquad::LowPass, 3200, 0.7);
        add(m, 0, 0.27, [&](double t) {
            double f = glide(1500, 320, t, 0.05);
            return lp.run(square(o.step(f), f / kRate)) * percEnv(t, 0.002, 0.06);
        });
        break;
    }
    case 3: // water jet
        noise(
            m, 0, 0.33, 1.0, Biquad::BandPass, [](double t) { return glide(2800, 900, t, 0.06); }, 2.0, 0.002, 0.07,
            seed);
        sweep(
            m, 0, 0.2, 0.4, [](double t) { return glide(950, 480, t, 0.05); }, 0.002, 0.05);
        break;
    case 4: // mortar thunk
        sweep(
            m, 0, 0.39, 1.0, [](double t) { return glide(230, 60, t, 0.05); }, 0.002, 0.1);
        noise(
            m, 0, 0.12, 0.5, Biquad::LowPass, [](double) { return 1300.0; }, 0.7, 0.001, 0.04, seed);
        metal(m, 0, 1900, 0.15, 0.02);
        break;
    case 5: { // zap
        Osc c;
        add(m, 0, 0.45, [&](double t) {
            double f = glide(1300, 380, t, 0.07);
            // The modulator reads the carrier's phase instead of running its own oscillator, so it
            // follows the glide. This must stay ahead of c.step() below, which advances that
            // phase.
            double mod = 3.0 * std::exp(-t / 0.08) * sine(c.phase * 1.5);
            return std::sin(kTwoPi * c.step(f) + mod) * percEnv(t, 0.002, 0.08);
        });
        break;
    }
    case 6: // clang
        // The lowest partial wants 7 x 0.25 = 1.75 s, but slot 6 has only 0.51 s. The ring is cut
        // there and the end fade in finish() closes it.
        metal(m, 0, 330, 0.8, 0.25);
        sweep(
            m, 0, 0.4, 0.8, [](double t) { return glide(130, 50, t, 0.05); }, 0.002, 0.09);
        break;
    case 7: // triple shot
        // Shots start at 0, 65 and 130 ms with opening pitches of 950, 890 and 830 Hz. Each has a
        // fresh oscillator and filter, and since each lasts 0.2 s they overlap.
        for (int k = 0; k < 3; ++k) {
            Osc o;
            Biquad lp;
            lp.set(Biquad::LowPass, 2600, 0.7);
            add(m, 0.065 * k, 0.2, [&](double t) {
                double f = glide(950 - 60 * k, 380, t, 0.035);
                return 0.8 * lp.run(saw(o.step(f), f / kRate)) * percEnv(t, 0.002, 0.035);
            });
        }
        break;
    case 8: { // deep whomp
        sweep(
            m, 0, 0.6, 1.0, [](double t) { return glide(95, 38, t, 0.08); }, 0.004, 0.15);
        Osc o;
        Biquad lp;
        size_t k = 0;
        add(m, 0, 0.5, [&](double t) {
            // Same 16-sample update as in noise(), written out because a saw is being filtered.
            // The first sample must pass this test, as lp has no settings before it.
            if ((k++ & 15) == 0) lp.set(Biquad::LowPass, glide(2200, 180, t, 0.07), 1.2);
            return 0.6 * lp.run(saw(o.step(110), 110.0 / kRate)) * percEnv(t, 0.003, 0.12);
        });
        noise(
            m, 0, 0.2, 0.3, Biquad::LowPass, [](double) { return 2000.0; }, 0.7, 0.001, 0.04, seed);
        break;
    }
    case 9: { // electric crackle
        Rng rng(seed);
        Osc o, buzzOsc;
        double gate = 1;
        add(m, 0, 0.69, [&](double t) {
            // About one sample in 250 picks a new level between 0.3 and 1, which then holds until
            // the next pick. These irregular steps make the crackle. The draws share one generator
            // with the noise, so adding or moving one changes the whole sequence.
            if (rng.unit() < 0.004) gate = 0.3 + 0.7 * rng.unit();
            double hum = square(buzzOsc.step(70), 70.0 / kRate);
            double tone = sine(o.step(glide(2100, 700, t, 0.1)));
            return (0.5 * rng.bipolar() * hum * gate + 0.5 * tone) * percEnv(t, 0.002, 0.12);
        });
        break;
    }
    // Three layers: a noise blast closing from 8000 Hz, a sub-bass drop towards 30 Hz that carries
    // the weight, and a short buzzing saw for the attack.
    default: { // heavy blast
        noise(
            m, 0, 0.75, 1.0, Biquad::LowPass, [](double t) { return glide(8000, 300, t, 0.08); }, 0.8, 0.001, 0.15,
            seed);
        sweep(
            m, 0, 0.75, 1.0, [](double t) { return glide(85, 30, t, 0.1); }, 0.003, 0.25);
        Osc o;
        Biquad lp;
        lp.set(Biquad::LowPass, 4000, 0.7);
        add(m, 0, 0.3, [&](double t) {
            double f = glide(1900, 200, t, 0.05);
            return 0.4 * lp.run(saw(o.step(f), f / kRate)) * percEnv(t, 0.002, 0.06);
        });
        break;
    }
    }
    // Peak rises with the slot: 0.764 for slot 1 up to 0.89 for slot 10, exactly kPeak. A slot
    // above 10 would exceed that ceiling.
    return finish(m, 0.75 + 0.014 * slot);
}

// Two strikes 70 ms apart and roughly a semitone apart (2093 and 2218 Hz), giving a clinking
// dissonance rather than a chord.
Mono coin() {
    Mono m = blank(0.4);
    metal(m, 0, 2093, 0.8, 0.12);
    metal(m, 0.07, 2218, 0.55, 0.1);
    return finish(m, 0.7);
}

// Unlike coin(), the two main strikes are tuned bells a fourth apart, so they read as a small
// rising melody. The metal layer only adds a brief glint on the second.
Mono coinGet() {
    Mono m = blank(0.6);
    bell(m, 0, 1976, 0.7, 0.12, 3.0, 1.2);
    bell(m, 0.08, 2637, 0.8, 0.16, 3.0, 1.2);
    metal(m, 0.08, 4186, 0.12, 0.05);
    return finish(m, 0.75);
}

// Timed as a sequence: creak from 0, lid thud at 0.34 s just as the creak ends, five rising bells
// from 0.42 to 0.74 s, and a last shimmer at 0.82 s. Moving one start means moving its neighbours.
Mono openBox() {
    Mono m = blank(1.5);
    { // lid creak
        Osc o;
        Biquad bp;
        bp.set(Biquad::BandPass, 900, 3.0);
        add(m, 0, 0.36, [&](double t) {
            // The centre pitch climbs from 90 to about 112 Hz over 0.36 s with a 20 Hz wobble
            // seven times a second, which makes the saw sound like a dragging hinge.
            double f = 90 + 20 * std::sin(kTwoPi * 7 * t) + 60 * t;
            return 0.9 * bp.run(saw(o.step(f), f / kRate)) * gateEnv(t, 0.04, 0.28, 0.03);
        });
    }
    sweep(
        m, 0.34, 0.3, 0.6, [](double t) { return glide(160, 60, t, 0.04); }, 0.002, 0.05);
    noise(
        m, 0.34, 0.1, 0.4, Biquad::LowPass, [](double) { return 2500.0; }, 0.7, 0.001, 0.02, 31);
    const double notes[] = {1047, 1319, 1568, 2093, 2637};
    // Higher bells die sooner, with decay going from 0.30 down to 0.22 s. Their full tails pass
    // the 1.5 s buffer and are cut.
    for (int i = 0; i < 5; ++i) bell(m, 0.42 + 0.08 * i, notes[i], 0.45, 0.3 - 0.02 * i, 3.0, 1.5);
    metal(m, 0.82, 3136, 0.2, 0.25);
    return finish(m);
}

// One pair of detuned saws feeds two parallel filters: a low-pass for the chest and a narrow
// band-pass near 620 Hz for a throat-like resonance.
Mono bossCry() {
    Mono m = blank(1.6);
    Osc a, b;
    Biquad lp, formant;
    lp.set(Biquad::LowPass, 1000, 0.9);
    formant.set(Biquad::BandPass, 620, 4.0);
    Rng rng(41);
    add(m, 0, 1.6, [&](double t) {
        // Pitch sinks from 78 to 64 Hz over the 1.6 s, with a vibrato of 3 Hz either way.
        double f = 78 - 14 * t / 1.6 + 3 * std::sin(kTwoPi * 5 * t);
        double body = saw(a.step(f), f / kRate) + saw(b.step(f * 1.01), f / kRate);
        double growl = 1 + 0.5 * std::sin(kTwoPi * 28 * t);
        // The 28 Hz growl, swinging between 0.5 and 1.5, shakes only the low-pass branch. Breath
        // noise enters only the formant branch, so it is coloured like the voice.
        double v = lp.run(body) * growl + 0.6 * formant.run(body + 0.4 * rng.bipolar());
        return v * gateEnv(t, 0.12, 1.15, 0.15);
    });
    return finish(m);
}

// Adds into the caller's buffer and leaves out finish(), so several blasts can be layered before
// the one final normalisation.
void explosion(Mono& m, double start, double gain, uint32_t seed) {
    noise(
        m, start, 1.6, gain, Biquad::LowPass, [](double t) { return glide(5500, 200, t, 0.3); }, 0.8, 0.004, 0.4, seed);
    sweep(
        m, start, 1.6, gain, [](double t) { return glide(75, 30, t, 0.15); }, 0.004, 0.5);
}

// effectDefs() asks for variants 1 to 4; 4 takes the default case. The variants share an opening
// blast, with seeds 51 to 54, and differ in what is laid over it.
Mono bossDefeat(int variant) {
    Mono m = blank(2.1);
    explosion(m, 0, 1.0, 50u + static_cast<uint32_t>(variant));
    Rng rng(60u + static_cast<uint32_t>(variant));
    switch (variant) {
    case 1: // a cloud of rising bubbles
        for (int i = 0; i < 22; ++i) {
            // Bubbles start between 0.2 and 1.5 s at 300 to 900 Hz. Over 0.12 s each rises to 3.4
            // times its starting pitch (1 + 20 x 0.12).
            double at = 0.2 + 1.3 * rng.unit(), f0 = 300 + 600 * rng.unit();
            sweep(
                m, at, 0.12, 0.18, [&](double t) { return f0 * (1 + 20 * t); }, 0.002, 0.02);
        }
        break;
    case 2: { // a falling wail
        Osc o;
        Biquad bp;
        size_t k = 0;
        add(m, 0.1, 1.3, [&](double t) {
            double f = glide(420, 100, t, 0.5);
            // The resonance slides from 1700 Hz towards 500 Hz faster than the pitch falls, so the
            // wail seems to close its mouth.
            if ((k++ & 15) == 0) bp.set(Biquad::BandPass, 500 + 1200 * std::exp(-t / 0.4), 2.0);
            return 0.7 * bp.run(saw(o.step(f), f / kRate)) * gateEnv(t, 0.05, 0.9, 0.2);
        });
        break;
    }
    case 3: // a chain of blasts
        // Later blasts are weaker and have their own seeds, so they do not sound like copies. The
        // last would run to 2.5 s and is cut at 2.1 s.
        explosion(m, 0.25, 0.6, 71);
        explosion(m, 0.55, 0.5, 72);
        explosion(m, 0.9, 0.4, 73);
        break;
    default: { // a bright chord over the blast
        const double chord[] = {659, 831, 988, 1319};
        for (int i = 0; i < 4; ++i) bell(m, 0.3 + 0.05 * i, chord[i], 0.3, 0.8, 2.0, 1.0);
        break;
    }
    }
    return finish(m);
}

// Layered by time scale: a 50 ms crack, a blast whose cutoff falls from 7000 Hz, a sub-bass drop,
// and a dull rumble with a slower 50 ms attack that fills in behind the crack.
Mono bomb() {
    Mono m = blank(1.5);
    noise(
        m, 0, 0.05, 0.8, Biquad::HighPass, [](double) { return 2000.0; }, 0.7, 0.0005, 0.01, 81);
    noise(
        m, 0, 1.5, 1.0, Biquad::LowPass, [](double t) { return glide(7000, 150, t, 0.2); }, 0.8, 0.003, 0.35, 82);
    sweep(
        m, 0, 1.5, 1.0, [](double t) { return glide(62, 28, t, 0.2); }, 0.003, 0.45);
    noise(
        m, 0.05, 1.4, 0.6, Biquad::LowPass, [](double) { return 200.0; }, 0.7, 0.05, 0.5, 83);
    return finish(m);
}

Mono laser() {
    Mono m = blank(1.7);
    // Ten times the frequency per 50 ms: 300 Hz at the start, 3000 Hz at 50 ms and about 11.9 kHz
    // at the layer's end.
    sweep(
        m, 0, 0.08, 0.5, [](double t) { return 300 * std::pow(10.0, t / 0.05); }, 0.002, 0.04);
    Osc a, b, c, whine;
    Biquad lp, hiss;
    lp.set(Biquad::LowPass, 2500, 0.9);
    hiss.set(Biquad::HighPass, 5000, 0.7);
    Rng rng(91);
    add(m, 0.02, 1.68, [&](double t) {
        // The saws at 110 and 111.3 Hz beat at 1.3 Hz, which keeps the sustained beam moving. The
        // square sits an octave above.
        double tone = saw(a.step(110), 110.0 / kRate) + saw(b.step(111.3), 111.3 / kRate) +
                      0.3 * square(c.step(220), 220.0 / kRate);
        double w = sine(whine.step(1760 + 30 * std::sin(kTwoPi * 8 * t)));
        // Stays between 0.85 and 1, so the beam flickers 30 times a second without dropping out.
        double trem = 1 - 0.15 * (0.5 + 0.5 * std::sin(kTwoPi * 30 * t));
        return (0.35 * lp.run(tone) + 0.25 * w + 0.08 * hiss.run(rng.bipolar())) * trem * gateEnv(t, 0.03, 1.5, 0.05);
    });
    return finish(m);
}

Mono critBoost() {
    Mono m = blank(1.2);
    Osc o;
    Biquad lp;
    size_t k = 0;
    add(m, 0, 1.2, [&](double t) {
        // Cutoff rises exponentially from 200 to 6000 Hz in 0.9 s (about 1095 Hz halfway), then
        // min() holds it there. The high resonance makes the sweep itself audible.
        if ((k++ & 15) == 0) lp.set(Biquad::LowPass, 200 * std::pow(30.0, std::min(t / 0.9, 1.0)), 6.0);
        return 0.5 * lp.run(saw(o.step(110), 110.0 / kRate)) * gateEnv(t, 0.01, 0.9, 0.08);
    });
    const double notes[] = {440, 554, 659, 880};
    for (int i = 0; i < 4; ++i) {
        Osc n;
        double f = notes[i];
        // Steps enter every 0.12 s but last 0.3 s, so neighbours overlap into a chord under the
        // rising filter.
        add(m, 0.12 * i, 0.3, [&](double t) { return 0.3 * square(n.step(f), f / kRate) * percEnv(t, 0.003, 0.06); });
    }
    bell(m, 0.5, 1760, 0.4, 0.25, 2.0, 1.0);
    return finish(m);
}

/// Gold Rush runs as a looping effect: a soft shimmer whose every partial
/// and ping wraps around the loop, so it repeats without a seam.
Mono goldRushLoop() {
    const double len = 2.4;
    Mono m = blank(len);
    const size_t n = m.size();
    // A partial must complete whole cycles to meet itself at the seam: 554.37 x 2.4 = 1330.49
    // becomes 1330, giving 554.17 Hz. The change is too small to hear as out of tune.
    auto onLoop = [&](double hz) { return std::round(hz * len) / len; }; // whole cycles per loop
    const double pad[] = {440, 554.37, 659.26};
    for (size_t i = 0; i < n; ++i) {
        double t = i / static_cast<double>(kRate), v = 0;
        for (int k = 0; k < 3; ++k) v += std::sin(kTwoPi * onLoop(pad[k]) * t);
        // One full swell per loop, between 0.2 and 1, so its level also matches at both ends.
        double swell = 0.6 + 0.4 * std::sin(kTwoPi * t / len);
        m[i] += static_cast<float>(0.12 * v * swell);
    }
    Rng rng(101);
    const double pings[] = {1760, 2217, 2637, 3520, 2960};
    for (int p = 0; p < 14; ++p) {
        // Pings sit on 14 equal slots of about 0.171 s, each delayed by up to 50 ms, so their
        // order holds while the rhythm stays loose.
        double at = len * p / 14 + 0.05 * rng.unit(), f = pings[rng.next() % 5], d = 0.18;
        for (size_t j = 0; j < samples(d * 6); ++j) {
            double t = j / static_cast<double>(kRate);
            double mod = 1.2 * std::exp(-t / (d * 0.4)) * std::sin(kTwoPi * f * 3 * t);
            // A ping rings for 1.08 s, so late ones run past the end; the modulo puts their tails
            // at the loop's start.
            size_t idx = (samples(at) + j) % n;
            m[idx] += static_cast<float>(0.25 * std::sin(kTwoPi * f * t + mod) * percEnv(t, 0.002, d));
        }
    }
    // No fades and no DC filter: either would put a seam into the loop.
    float mx = 0;
    for (float x : m) mx = std::max(mx, std::fabs(x));
    // Stands in for finish(), with a peak of 0.5, lower than the peaks the other effects are
    // given. The pad is not silent, so mx is above zero.
    for (auto& x : m) x *= 0.5f / mx;
    return m;
}

Mono snipeImpact() {
    Mono m = blank(1.7);
    noise(
        m, 0, 0.05, 1.0, Biquad::HighPass, [](double) { return 3000.0; }, 0.7, 0.0005, 0.008, 111);
    sweep(
        m, 0, 1.2, 1.0, [](double t) { return glide(95, 35, t, 0.1); }, 0.002, 0.35);
    noise(
        m, 0, 1.0, 0.7, Biquad::LowPass, [](double t) { return glide(3000, 200, t, 0.15); }, 0.8, 0.002, 0.3, 112);
    metal(m, 0.02, 880, 0.35, 0.6);
    return finish(m);
}

Mono wave() {
    Mono m = blank(2.9);
    // The huge decay keeps this layer's own envelope from falling, leaving the swell to the pass
    // below. The band centre moves from 300 Hz to 1800 Hz at 1.2 s and back, then min() holds it
    // at 300 Hz after 2.4 s.
    noise(
        m, 0, 2.9, 1.0, Biquad::BandPass,
        [](double t) { return 300 + 1500 * std::pow(std::sin(3.14159 * std::min(t / 2.4, 1.0)), 2); }, 0.8, 0.0, 1e9,
        121);
    // Multiplies everything already in the buffer, so it has to run before the rumble and bubbles
    // are added, or it would reshape them too.
    for (size_t i = 0; i < m.size(); ++i) m[i] *= static_cast<float>(gateEnv(i / double(kRate), 0.6, 1.7, 0.35));
    noise(
        m, 0, 2.6, 0.5, Biquad::LowPass, [](double) { return 150.0; }, 0.7, 0.5, 0.8, 122);
    Rng rng(123);
    for (int i = 0; i < 12; ++i) {
        double at = 1.4 + 1.2 * rng.unit(), f0 = 350 + 500 * rng.unit();
        sweep(
            m, at, 0.1, 0.12, [&](double t) { return f0 * (1 + 18 * t); }, 0.002, 0.02);
    }
    return finish(m);
}

// 0 is small, 1 is middle, and any other value gives the long fanfare.
Mono reward(int size) {
    Mono m = blank(size == 0 ? 0.8 : size == 1 ? 1.3 : 2.2);
    if (size == 0) {
        const double notes[] = {1047, 1319, 1568};
        for (int i = 0; i < 3; ++i) bell(m, 0.08 * i, notes[i], 0.5, 0.22, 3.0, 1.2);
    } else if (size == 1) {
        const double notes[] = {784, 1047, 1319, 1568, 2093};
        for (int i = 0; i < 5; ++i) bell(m, 0.07 * i, notes[i], 0.45, 0.2, 3.0, 1.2);
        // The full chord lands 0.1 s after the run's last note, which starts at 0.28 s.
        for (double f : {1047.0, 1319.0, 1568.0}) bell(m, 0.38, f, 0.35, 0.45, 2.0, 0.8);
    } else {
        const double run[] = {523, 659, 784, 1047};
        for (int i = 0; i < 4; ++i) buzz(m, 0.1 * i, 0.08, run[i], 0.5, 3000, 0.01, 0.05);
        // Each voice would last 1.0 + 6 x 0.25 = 2.5 s from 0.45 s; the 2.2 s buffer cuts the
        // release tail.
        for (double f : {523.25, 659.26, 783.99, 1046.5, 1318.5}) buzz(m, 0.45, 1.0, f, 0.3, 2800, 0.03, 0.25);
        Rng rng(131);
        // Sparkles over the chord, at 1, 1.25 or 1.5 times 2093 Hz, so they stay on the notes of a
        // major triad.
        for (int i = 0; i < 10; ++i)
            bell(m, 0.5 + 1.1 * rng.unit(), 2093 * (1 + rng.next() % 3 * 0.25), 0.15, 0.15, 3.0, 1.0);
    }
    return finish(m);
}

} // namespace

// Pairs each output path with a callable; nothing is synthesised while the list is built. Only the
// looping sound sets the third field.
std::vector<EffectDef> effectDefs() {
    std::vector<EffectDef> d = {
        {"Sound/ogg/click.ogg", click},
        {"Sound/ogg/hitFish.ogg", hitFish},
        {"Sound/ogg/mainCannon.ogg", [] { return mainCannon(false); }},
        {"Sound/ogg/mainCannon2.ogg", [] { return mainCannon(true); }},
        {"Sound/ogg/coin.ogg", coin},
        {"Sound/ogg/coinGet.ogg", coinGet},
        {"Sound/ogg/openBox.ogg", openBox},
        {"Sound/ogg/boss.ogg", bossCry},
        {"Sound/ogg/bomb.ogg", bomb},
        {"Sound/ogg/cancer.ogg", laser},
        {"Sound/ogg/skill3.ogg", critBoost},
        {"Sound/ogg/skill4.ogg", goldRushLoop, true},
        {"Sound/ogg/Effect_006.ogg", snipeImpact},
        {"Sound/ogg/wave.ogg", wave},
        {"Sound/ogg/10_Rewardsmall.ogg", [] { return reward(0); }},
        {"Sound/ogg/11_Rewardmiddle.ogg", [] { return reward(1); }},
        {"Sound/ogg/12_Rewardbig.ogg", [] { return reward(2); }},
    };
    // `slot` is captured by value because the callable outlives the loop; a reference would
    // dangle.
    for (int slot = 1; slot <= 10; ++slot)
        d.push_back({"Sound/ogg/cannon" + std::to_string(slot) + ".ogg", [slot] { return viceCannon(slot); }});
    for (int v = 1; v <= 4; ++v)
        d.push_back({"Sound/ogg/qpby_" + std::to_string(v) + ".ogg", [v] { return bossDefeat(v); }});
    return d;
}

} // namespace contentgen::audio
