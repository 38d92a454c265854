// The three music loops. A small sequencer writes notes into a circular
// stereo buffer exactly one loop long: a note that rings past the loop's end
// continues at its start, and the reverb runs over two passes of the loop
// (see loopReverb), so the end joins the start without a seam. Tempos are
// chosen so that a beat is a whole number of samples.
//
//   CommonBg    84 BPM, 24 bars (68.6 s), D major: calm, underwater; title and even stages
//   CommonBg2  120 BPM, 32 bars (64 s), A minor: the battle groove of odd stages
//   BossWarning 140 BPM, 36 bars (61.7 s), E minor: driving and tense, for the boss
#include "data/audio/Sounds.h"
#include <algorithm>

namespace contentgen::audio {

namespace {

// The loop being built: its tempo, its fixed-length circular buffer and the seed sequence for
// noisy notes. Parts are mixed in first, then finishMix() processes the buffer once.
struct Song {
    double beat; // seconds
    Stereo buf;
    uint32_t seed = 1;

    // Four beats to the bar: 24 bars at 84 BPM are 96 beats of 0.714 s, about 68.6 s. The buffer
    // must not be resized later, as its length defines the wrap point.
    Song(double bpm, int bars) : beat(60.0 / bpm) { buf.resize(samples(bars * 4 * beat)); }

    /// Mixes a rendered note at `atBeat` with equal-power pan (-1 left .. 1 right).
    void mix(double atBeat, const Mono& note, double gain, double pan) {
        size_t n = buf.size(), start = samples(atBeat * beat);
        // Maps pan -1..1 to an angle of 0 to 90 degrees. At centre both gains are about 0.707, and
        // their squares always sum to 1, so loudness holds across the stereo field.
        double a = (pan + 1) * 0.25 * 3.14159265358979;
        float gl = static_cast<float>(gain * std::cos(a)), gr = static_cast<float>(gain * std::sin(a));
        for (size_t i = 0; i < note.size(); ++i) {
            // The modulo carries a tail past the last bar back to the first one. A note longer
            // than the loop would overlap itself.
            size_t k = (start + i) % n;
            buf.l[k] += note[i] * gl;
            buf.r[k] += note[i] * gr;
        }
    }
    double secs(double beats) const { return beats * beat; }
    // Advances the sequence, wrapping at 32 bits, so repeated hits do not share identical noise.
    // An extra call anywhere changes the seeds of every noisy note after it.
    uint32_t nextSeed() { return seed = seed * 1664525u + 1013904223u; }
};

Mono blankNote(double seconds) { return Mono(samples(seconds), 0.f); }

// ---- instruments: (frequency, held seconds, velocity) -> mono note -------

Mono pad(double f, double dur, double vel) {
    // The extra 2.5 s is room for the 0.5 s release, so chords melt into the next bar.
    Mono m = blankNote(dur + 2.5);
    Osc o[3];
    // One voice in tune and two about 0.42 % above and below; near 294 Hz they beat against the
    // centre at about 1.2 Hz.
    const double det[] = {1.0, 1.0042, 0.9958};
    Biquad lp1, lp2;
    // Two equal filters in series give a steeper slope than one. The cutoff follows the note, for
    // example 1140 Hz at 220 Hz, so high notes are not muffled.
    lp1.set(Biquad::LowPass, 700 + 2 * f, 0.6);
    lp2.set(Biquad::LowPass, 700 + 2 * f, 0.6);
    for (size_t i = 0; i < m.size(); ++i) {
        double t = i / double(kRate), v = 0;
        for (int k = 0; k < 3; ++k) v += saw(o[k].step(f * det[k]), f / kRate);
        m[i] = static_cast<float>(vel * 0.3 * lp2.run(lp1.run(v)) * gateEnv(t, 0.6, dur, 0.5));
    }
    return m;
}

Mono bellNote(double f, double dur, double vel) {
    // Longer notes ring longer, up to the 1.2 s cap reached at 1.6 s. The buffer depends on this
    // decay rather than on `dur`, so a bell sounds past its written length.
    double decay = std::min(1.2, 0.4 + dur * 0.5);
    Mono m = blankNote(decay * 6);
    for (size_t i = 0; i < m.size(); ++i) {
        double t = i / double(kRate);
        double mod = 1.6 * std::exp(-t / 0.25) * std::sin(kTwoPi * f * 3.5 * t);
        double v = std::sin(kTwoPi * f * t + mod) + 0.25 * std::sin(kTwoPi * f * 2 * t);
        m[i] = static_cast<float>(vel * 0.5 * v * percEnv(t, 0.003, decay));
    }
    return m;
}

/// Plucked string (Karplus-Strong): bright attack, natural decay.
Mono pluck(double f, double dur, double vel, uint32_t seed) {
    Mono m = blankNote(dur + 0.8);
    // The delay line's length sets the pitch, so it is rounded down to whole samples and high
    // notes are only approximately tuned. At least two cells are needed, as each one is averaged
    // with its neighbour.
    size_t len = std::max<size_t>(2, static_cast<size_t>(kRate / f));
    std::vector<float> line(len);
    Rng rng(seed);
    float prev = 0;
    for (auto& x : line) {
        // Averaging with the previous value softens the noise, which takes the harshest edge off
        // the pluck.
        prev = 0.5f * prev + 0.5f * rng.bipolar();
        x = prev;
    }
    size_t p = 0;
    double damp = 0.996;
    for (size_t i = 0; i < m.size(); ++i) {
        double t = i / double(kRate);
        size_t q = (p + 1) % len;
        float out = line[p];
        // Each cell is replaced after being read by the damped mean of itself and the next one.
        // Averaging removes high frequencies first, so the tone mellows as it fades, and high
        // notes fade sooner because they go round more often.
        line[p] = static_cast<float>(damp * 0.5 * (line[p] + line[q]));
        p = q;
        m[i] = static_cast<float>(vel * 0.6 * out * gateEnv(t, 0.001, dur, 0.12));
    }
    return m;
}

Mono bass(double f, double dur, double vel, double bite) {
    Mono m = blankNote(dur + 0.5);
    Osc s, w;
    Biquad lp;
    // `bite` both opens the filter and raises the saw's share: 0.15 gives 435 Hz and a nearly pure
    // sine, 0.8 gives 1020 Hz and a growl.
    lp.set(Biquad::LowPass, 300 + 900 * bite, 0.9);
    for (size_t i = 0; i < m.size(); ++i) {
        double t = i / double(kRate);
        double ph = s.step(f);
        double v = 0.8 * sine(ph) + bite * lp.run(saw(w.step(f), f / kRate));
        // The gate closes at 92 % of the length, leaving a small gap so repeated notes stay
        // separate.
        m[i] = static_cast<float>(vel * v * gateEnv(t, 0.006, dur * 0.92, 0.05));
    }
    return m;
}

Mono lead(double f, double dur, double vel, double bright) {
    Mono m = blankNote(dur + 0.6);
    Osc a, b;
    Biquad lp;
    lp.set(Biquad::LowPass, 1500 + 3000 * bright, 0.8);
    for (size_t i = 0; i < m.size(); ++i) {
        double t = i / double(kRate);
        // Vibrato of 0.4 % waits 0.15 s and reaches full depth at 0.4 s. Shorter notes therefore
        // stay straight.
        double vib = 1 + 0.004 * std::sin(kTwoPi * 5.5 * t) * std::min(1.0, std::max(0.0, (t - 0.15) * 4));
        double fr = f * vib;
        double v = 0.6 * square(a.step(fr), fr / kRate) + 0.5 * saw(b.step(fr * 1.003), fr / kRate);
        m[i] = static_cast<float>(vel * 0.35 * lp.run(v) * gateEnv(t, 0.01, dur * 0.95, 0.09));
    }
    return m;
}

Mono brass(double f, double dur, double vel) {
    Mono m = blankNote(dur + 0.6);
    Osc a, b;
    Biquad lp;
    for (size_t i = 0; i < m.size(); ++i) {
        double t = i / double(kRate);
        // The cutoff falls from 3200 Hz towards 600 Hz, giving the bright bite at the onset. It
        // runs at i = 0 first, before the filter is used.
        if ((i & 15) == 0) lp.set(Biquad::LowPass, 600 + 2600 * std::exp(-t / 0.12), 1.0);
        double v = saw(a.step(f), f / kRate) + saw(b.step(f * 1.005), f / kRate);
        m[i] = static_cast<float>(vel * 0.3 * lp.run(v) * gateEnv(t, 0.02, dur, 0.12));
    }
    return m;
}

Mono kick(double vel) {
    Mono m = blankNote(0.45);
    Osc o;
    for (size_t i = 0; i < m.size(); ++i) {
        double t = i / double(kRate);
        // Falls from 155 Hz to 45 Hz with a 35 ms time constant; the drop is heard as the thump.
        // The 2 ms exponential below adds the beater's click.
        double f = 45 + 110 * std::exp(-t / 0.035);
        m[i] = static_cast<float>(vel * (sine(o.step(f)) * percEnv(t, 0.002, 0.16) + 0.3 * std::exp(-t / 0.002)));
    }
    return m;
}

Mono snare(double vel, uint32_t seed) {
    Mono m = blankNote(0.3);
    Rng rng(seed);
    Biquad bp;
    bp.set(Biquad::BandPass, 1900, 0.9);
    Osc o;
    for (size_t i = 0; i < m.size(); ++i) {
        double t = i / double(kRate);
        // Noise gives the rattle; the 190 Hz sine gives the drum's body and dies sooner.
        double v =
            0.9 * bp.run(rng.bipolar()) * percEnv(t, 0.001, 0.07) + 0.5 * sine(o.step(190)) * percEnv(t, 0.001, 0.04);
        m[i] = static_cast<float>(vel * v);
    }
    return m;
}

Mono hat(double vel, double decay, uint32_t seed) {
    // `decay` sets the buffer too: 0.03 makes a closed hat of 0.18 s, 0.12 an open one of 0.72 s.
    Mono m = blankNote(decay * 6);
    Rng rng(seed);
    Biquad hp;
    hp.set(Biquad::HighPass, 7500, 0.7);
    for (size_t i = 0; i < m.size(); ++i)
        m[i] = static_cast<float>(vel * 0.5 * hp.run(rng.bipolar()) * percEnv(i / double(kRate), 0.0005, decay));
    return m;
}

Mono shaker(double vel, uint32_t seed) {
    Mono m = blankNote(0.12);
    Rng rng(seed);
    Biquad bp;
    bp.set(Biquad::BandPass, 5500, 1.2);
    // The slow 20 ms attack makes a swish instead of a tick.
    for (size_t i = 0; i < m.size(); ++i)
        m[i] = static_cast<float>(vel * 0.6 * bp.run(rng.bipolar()) * percEnv(i / double(kRate), 0.02, 0.025));
    return m;
}

Mono tom(double f, double vel) {
    Mono m = blankNote(0.5);
    Osc o;
    for (size_t i = 0; i < m.size(); ++i) {
        double t = i / double(kRate);
        // Starts at 1.5 times the target pitch and settles within a few 40 ms time constants.
        m[i] = static_cast<float>(vel * sine(o.step(f * (1 + 0.5 * std::exp(-t / 0.04)))) * percEnv(t, 0.002, 0.14));
    }
    return m;
}

Mono bubble(double f0, double vel) {
    Mono m = blankNote(0.09);
    Osc o;
    for (size_t i = 0; i < m.size(); ++i) {
        double t = i / double(kRate);
        // Pitch rises linearly to about 2.26 times f0 by the end of the 90 ms buffer.
        m[i] = static_cast<float>(vel * sine(o.step(f0 * (1 + 14 * t))) * percEnv(t, 0.002, 0.02));
    }
    return m;
}

// Start and length are in beats, counted from the beginning of the phrase; callers add the
// section's offset.
struct Note {
    double beat, len;
    int midi;
};

// Runs last, after all parts are mixed. Normalising follows the reverb and clipper because both
// change the level, and rotation comes at the end since it only moves samples.
void finishMix(Song& s, double room, double wet) {
    loopReverb(s.buf, room, 0.35, wet);
    softClip(s.buf, 1.1);
    // Music sits about 6 dB under the effects (peaks at -1 dBFS), so shots
    // and coins stay clear over it.
    normalise(s.buf, 0.5);
    // Start the file about a 32nd note before the first downbeat, so the loop
    // point falls between note onsets rather than on a drum hit, at the
    // quietest sample near there, so the very first play starts softly too.
    // Rotating a circular loop keeps it seamless.
    size_t n = s.buf.size(), lead = samples(s.beat / 8);
    size_t best = lead;
    float bestLevel = 1e9f;
    // Looks 220 samples to either side. `lead` must exceed 220, or the unsigned subtraction would
    // wrap. Index n - k counts back from the loop's end, where the file's new start will be.
    for (size_t k = lead - 220; k <= lead + 220; ++k) {
        size_t i = n - k;
        float level = std::fabs(s.buf.l[i]) + std::fabs(s.buf.r[i]);
        if (level < bestLevel) {
            bestLevel = level;
            best = k;
        }
    }
    lead = best;
    // Sample n - lead becomes the first one, so beat 0 lands `lead` samples into the file. Both
    // channels must turn by the same amount to keep the stereo image.
    std::rotate(s.buf.l.begin(), s.buf.l.begin() + static_cast<long>(n - lead), s.buf.l.end());
    std::rotate(s.buf.r.begin(), s.buf.r.begin() + static_cast<long>(n - lead), s.buf.r.end());
}

// ---- CommonBg: calm, underwater ------------------------------------------

Stereo commonBg() {
    Song s(84, 24);
    // Four seventh-type or triad chords, one per bar, repeating every four bars. The bass roots
    // lie an octave below the first note of each.
    const int chords[4][4] = {{62, 66, 69, 73}, {59, 62, 66, 69}, {55, 59, 62, 66}, {57, 61, 64, 69}};
    const int roots[4] = {50, 47, 43, 45};
    // Spans 32 beats, or eight bars, so it covers the chord cycle exactly twice.
    const Note melody[] = {
        {0, 1.5, 78}, {1.5, 0.5, 81}, {2, 1, 86},    {3, 1, 85},      {4, 2, 83},  {6, 1, 81},  {7, 1, 78},
        {8, 1.5, 79}, {9.5, 0.5, 81}, {10, 1, 83},   {11, 1, 86},     {12, 2, 85}, {14, 1, 83}, {15, 1, 81},
        {16, 1, 78},  {17, 1, 81},    {18, 1.5, 86}, {19.5, 0.5, 88}, {20, 2, 90}, {22, 1, 88}, {23, 1, 86},
        {24, 1, 83},  {25, 1, 86},    {26, 1, 88},   {27, 1, 86},     {28, 1, 85}, {29, 1, 81}, {30, 2, 81},
    };
    for (int bar = 0; bar < 24; ++bar) {
        int c = bar % 4;
        double b0 = bar * 4.0;
        for (int k = 0; k < 4; ++k) {
            double pan = -0.5 + k / 3.0;
            // Held for 3.9 beats plus the release, so chords overlap at the bar line; the last
            // bar's tail wraps into bar 0.
            s.mix(b0, pad(midiHz(chords[c][k]), s.secs(3.9), 0.55), 0.5, pan);
        }
        s.mix(b0, bass(midiHz(roots[c]), s.secs(1.5), 0.8, 0.15), 0.8, 0);
        s.mix(b0 + 2, bass(midiHz(roots[c] + 7), s.secs(0.9), 0.6, 0.15), 0.8, 0);
        s.mix(b0 + 3, bass(midiHz(roots[c]), s.secs(0.9), 0.65, 0.15), 0.8, 0);
        // Arpeggio: quarters in the opening, eighths once the tune starts.
        const int order[8] = {0, 1, 2, 3, 2, 1, 2, 3};
        // With 4 steps the index jumps by two through the order, playing chord notes 0, 2, 2, 2.
        // With 8 steps it plays the whole pattern.
        int steps = bar < 8 ? 4 : 8;
        for (int i = 0; i < steps; ++i) {
            double at = b0 + i * (4.0 / steps);
            int note = chords[c][order[i * (8 / steps)]] + 12;
            s.mix(at, pluck(midiHz(note), s.secs(0.45), 0.5, s.nextSeed()), 0.35, i % 2 ? 0.45 : -0.45);
        }
        // Shaker and soft kick join for the final eight bars, together with the second pass of the
        // tune.
        if (bar >= 16) {
            for (int i = 0; i < 8; ++i) s.mix(b0 + i * 0.5, shaker(i % 2 ? 0.35 : 0.6, s.nextSeed()), 0.3, 0.3);
            s.mix(b0, kick(0.5), 0.45, 0);
            s.mix(b0 + 2.5, kick(0.35), 0.45, 0);
        }
    }
    // The tune plays twice; the second time a plucked line doubles it an octave down.
    for (int pass = 0; pass < 2; ++pass)
        for (const Note& n : melody) {
            // The passes begin at beats 32 and 64, bars 8 and 16 counted from zero, and the second
            // ends on beat 96, the end of the loop.
            double at = 32 + pass * 32 + n.beat;
            s.mix(at, bellNote(midiHz(n.midi), s.secs(n.len), 0.8), 0.55, 0.1);
            if (pass == 1) s.mix(at, pluck(midiHz(n.midi - 12), s.secs(n.len), 0.6, s.nextSeed()), 0.3, -0.2);
        }
    // Bubbles drifting up now and then.
    Rng rng(7);
    // Scattered over all 96 beats from a separate generator, so changing their number leaves the
    // plucks' seeds alone.
    for (int i = 0; i < 40; ++i)
        s.mix(96 * rng.unit(), bubble(400 + 500 * rng.unit(), 0.25), 0.25, rng.bipolar() * 0.8);
    finishMix(s, 0.86, 0.35);
    return s.buf;
}

// ---- CommonBg2: the battle groove ----------------------------------------

Stereo commonBg2() {
    Song s(120, 32);
    const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
    // Listed separately because the third chord is inverted: its lowest note is G (55) while the
    // bass plays C (48), so roots cannot be derived from the chord table.
    const int roots[4] = {45, 41, 48, 43};
    const Note melody[] = {
        {0, .5, 69},    {.5, .5, 72},   {1, 1, 76},      {2, .5, 74},    {2.5, .5, 72},  {3, 1, 76},    {4, 1, 77},
        {5, .5, 76},    {5.5, .5, 74},  {6, 1, 72},      {7, 1, 69},     {8, .5, 67},    {8.5, .5, 72}, {9, 1, 76},
        {10, 1, 79},    {11, 1, 76},    {12, 1.5, 74},   {13.5, .5, 71}, {14, 1, 67},    {15, 1, 71},   {16, .5, 69},
        {16.5, .5, 72}, {17, .5, 76},   {17.5, 1.5, 81}, {19, .5, 79},   {19.5, .5, 76}, {20, 1, 77},   {21, 1, 81},
        {22, .5, 79},   {22.5, .5, 77}, {23, 1, 76},     {24, .5, 76},   {24.5, .5, 74}, {25, 1, 72},   {26, 1, 76},
        {27, 1, 79},    {28, 1, 79},    {29, 1, 74},     {30, 2, 71},
    };
    const Note counter[] = {{0, 4, 76},  {4, 4, 77},  {8, 4, 79},  {12, 4, 74}, {16, 2, 81},
                            {18, 2, 79}, {20, 4, 77}, {24, 4, 76}, {28, 4, 74}};
    for (int bar = 0; bar < 32; ++bar) {
        int c = bar % 4;
        double b0 = bar * 4.0;
        for (int k = 0; k < 3; ++k) s.mix(b0, pad(midiHz(chords[c][k]), s.secs(3.9), 0.45), 0.4, -0.4 + 0.4 * k);
        // Semitones above the root: octave jumps on the off-beats and a fifth leading into the
        // next bar.
        const int pattern[8] = {0, 0, 12, 0, 0, 12, 0, 7};
        for (int i = 0; i < 8; ++i)
            s.mix(b0 + 0.5 * i, bass(midiHz(roots[c] + pattern[i]), s.secs(0.42), i % 2 ? 0.6 : 0.8, 0.6), 0.75, 0);
        // Drums: kick and hats from the start, snare from bar 5.
        s.mix(b0, kick(1.0), 0.9, 0);
        s.mix(b0 + 2, kick(0.9), 0.9, 0);
        if (bar % 2 == 1) s.mix(b0 + 2.5, kick(0.7), 0.9, 0);
        if (bar >= 4) {
            s.mix(b0 + 1, snare(0.8, s.nextSeed()), 0.6, 0.1);
            s.mix(b0 + 3, snare(0.8, s.nextSeed()), 0.6, 0.1);
        }
        for (int i = 0; i < 8; ++i) {
            // The last eighth of the bar rings four times as long, like an open hat leading into
            // the next bar.
            bool open = i == 7;
            s.mix(b0 + 0.5 * i, hat(i % 2 ? 0.5 : 0.8, open ? 0.12 : 0.03, s.nextSeed()), 0.35, -0.3);
        }
        if (bar >= 4) {
            const int order[4] = {0, 1, 2, 1};
            for (int i = 0; i < 16; ++i) {
                // In odd bars the second half moves up one more octave, so the sixteenth-note
                // figure repeats only every two bars.
                int note = chords[c][order[i % 4]] + 12 + (i >= 8 ? 12 : 0) * (bar % 2);
                s.mix(b0 + 0.25 * i, pluck(midiHz(note), s.secs(0.2), 0.45, s.nextSeed()), 0.25, i % 2 ? 0.5 : -0.5);
            }
        }
    }
    // These are bar numbers, hence the factor 4. The tune fills bars 8-15 and 24-31, ending with
    // the loop, and the slower counter line takes bars 16-23 between them.
    for (int section : {8, 24})
        for (const Note& n : melody)
            s.mix(section * 4 + n.beat, lead(midiHz(n.midi), s.secs(n.len), 0.8, 0.5), 0.5, 0.05);
    for (const Note& n : counter) s.mix(16 * 4 + n.beat, lead(midiHz(n.midi), s.secs(n.len), 0.6, 0.2), 0.45, -0.05);
    finishMix(s, 0.8, 0.2);
    return s.buf;
}

// ---- BossWarning: the boss fight ----------------------------------------

Stereo bossWarning() {
    Song s(140, 36);
    const int chords[4][3] = {{52, 55, 59}, {52, 55, 59}, {48, 52, 55}, {47, 51, 54}};
    const int roots[4] = {40, 40, 36, 35};
    // Eight bars long, matching the length of the B and C sections that play it.
    const Note motif[] = {
        {0, 1, 71},   {1, 1, 72},     {2, 1, 71},  {3, 1, 67},  {4, 1.5, 76},  {5.5, .5, 75},  {6, 1, 76},  {7, 1, 71},
        {8, 1, 72},   {9, 1, 76},     {10, 1, 79}, {11, 1, 76}, {12, 1.5, 78}, {13.5, .5, 75}, {14, 2, 71}, {16, 1, 79},
        {17, .5, 78}, {17.5, .5, 76}, {18, 2, 83}, {20, 1, 81}, {21, .5, 79},  {21.5, .5, 78}, {22, 2, 76}, {24, 1, 84},
        {25, 1, 83},  {26, 1, 81},    {27, 1, 79}, {28, 1, 78}, {29, 1, 75},   {30, 1, 71},    {31, 1, 78},
    };
    // Sections: intro (bars 0-3), A with brass (4-11), B with the tune
    // (12-19), C tune an octave up with brass (20-27), D lighter with toms (28-35).
    for (int bar = 0; bar < 36; ++bar) {
        int c = bar % 4;
        double b0 = bar * 4.0;
        // Section B has no flag: it is the case where all four are false, so it gets the plain
        // groove under the tune.
        bool intro = bar < 4, a = bar >= 4 && bar < 12, cc = bar >= 20 && bar < 28, d = bar >= 28;
        for (int k = 0; k < 3; ++k) s.mix(b0, pad(midiHz(chords[c][k]), s.secs(3.9), 0.4), 0.35, -0.4 + 0.4 * k);
        const int pattern[4] = {0, 0, 12, 0};
        for (int i = 0; i < 16; ++i)
            s.mix(b0 + 0.25 * i, bass(midiHz(roots[c] + pattern[i % 4]), s.secs(0.2), i % 4 ? 0.6 : 0.9, 0.8), 0.7, 0);
        for (int i = 0; i < 4; ++i) s.mix(b0 + i, kick(1.0), d ? 0.7 : 0.9, 0);
        if (!intro) {
            s.mix(b0 + 1, snare(0.9, s.nextSeed()), 0.6, 0.1);
            s.mix(b0 + 3, snare(0.9, s.nextSeed()), 0.6, 0.1);
        }
        // Doubles to sixteenths in section C. The spacing 4.0 x i / hats keeps either count
        // filling exactly one bar.
        int hats = cc ? 16 : 8;
        for (int i = 0; i < hats; ++i)
            s.mix(b0 + 4.0 * i / hats, hat(i % 2 ? 0.45 : 0.7, 0.03, s.nextSeed()), 0.3, -0.35);
        if (a || cc)
            for (double at : {0.0, 1.5, 3.0})
                for (int k = 0; k < 3; ++k)
                    s.mix(b0 + at, brass(midiHz(chords[c][k] + 12), s.secs(0.4), 0.8), 0.35, -0.2 + 0.2 * k);
        if (intro) { // a warning siren over the opening
            Mono siren = blankNote(s.secs(4));
            Osc o;
            for (size_t i = 0; i < siren.size(); ++i) {
                double t = i / double(kRate);
                // Swings between 450 and 950 Hz once every two beats, two full swings per bar. The
                // gate closes at 3.6 beats, so each bar's siren dies away before the next starts.
                double f = 700 + 250 * std::sin(kTwoPi * t / s.secs(2));
                siren[i] = static_cast<float>(0.25 * sine(o.step(f)) * gateEnv(t, 0.2, s.secs(3.6), 0.1));
            }
            s.mix(b0, siren, 0.5, 0.2);
        }
        // True in bars 11, 19, 27 and 35, the last bar of each later section; bar 3 also matches
        // and is excluded as intro. The toms fall from 160 to 85 Hz while moving left to right.
        if (bar % 8 == 3 && !intro) // tom fill into the next phrase
            for (int i = 0; i < 4; ++i) s.mix(b0 + 3 + 0.25 * i, tom(160 - 25 * i, 0.9), 0.6, -0.3 + 0.2 * i);
        if (d)
            for (int i = 0; i < 2; ++i) s.mix(b0 + 2 * i, tom(110, 0.7), 0.5, 0.3);
    }
    for (const Note& n : motif) {
        // First statement in section B; the line below repeats it in section C an octave higher,
        // at lower velocity but with a more open filter, so it cuts through the brass.
        s.mix(12 * 4 + n.beat, lead(midiHz(n.midi), s.secs(n.len), 0.85, 0.7), 0.5, 0.05);
        s.mix(20 * 4 + n.beat, lead(midiHz(n.midi + 12), s.secs(n.len), 0.7, 0.9), 0.4, 0.05);
    }
    finishMix(s, 0.78, 0.18);
    return s.buf;
}

} // namespace

// Hands out the render functions without running them; each call to one builds its full loop from
// scratch.
std::vector<MusicDef> musicDefs() {
    return {
        {"Sound/ogg/CommonBg.mp3", commonBg},
        {"Sound/ogg/CommonBg2.mp3", commonBg2},
        {"Sound/ogg/BossWarning.mp3", bossWarning},
    };
}

} // namespace contentgen::audio
