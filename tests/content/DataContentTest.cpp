// Checks the data half of the generated content: every sound, table and
// string file named in the "# [data]" section of content/resource-names.txt
// exists, the sounds decode, the music loops are long and seamless, the string
// file is well formed with the placeholders each text's callers pass, and the
// tables have the layout the loaders read (parsed here with pugixml directly).
#include "support/ContentFiles.h"

#include <gtest/gtest.h>
#include <mpg123.h>
#include <pugixml.hpp>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace contentfiles;

namespace {

std::vector<std::string> dataSection() { return resourceNames("data"); }

// The size test comes first because the subtraction is unsigned and would wrap for a string
// shorter than the suffix.
bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// ---- decoding ----------------------------------------------------------------

struct Pcm {
    int channels = 0;
    long rate = 0;
    std::vector<float> samples; // interleaved
    // frames() counts one sample per channel as one frame, so 88200 stereo samples are 44100
    // frames. A Pcm that was never filled has zero channels and rate, and both methods then return
    // 0 instead of dividing by zero.
    size_t frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
    double seconds() const { return rate ? static_cast<double>(frames()) / static_cast<double>(rate) : 0; }
};

// Appends the whole file to out as interleaved floats. Channels and rate are read once, before the
// loop. A file that does not open returns false with out untouched, while an error during decoding
// returns false with the samples read so far left in out.
bool decodeOgg(const std::string& path, Pcm& out) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return false;
    vorbis_info* vi = ov_info(&vf, -1);
    out.channels = vi->channels;
    out.rate = vi->rate;
    int section = 0;
    bool ok = true;
    for (;;) {
        float** pcm = nullptr;
        // The result is a number of frames per channel, at most 4096 here, with 0 for the end and
        // a negative value for an error. The library hands out one array per channel, so the loop
        // below weaves them together.
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n == 0) break;
        if (n < 0) {
            ok = false;
            break;
        }
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < out.channels; ++c) out.samples.push_back(pcm[c][i]);
    }
    // This also closes the file that ov_fopen opened, so it has to run on the error path too.
    ov_clear(&vf);
    return ok;
}

bool decodeMp3(const std::string& path, Pcm& out) {
    // The static makes library initialisation run once per process; a failure is remembered and
    // fails each later call.
    static const bool inited = mpg123_init() == MPG123_OK;
    if (!inited) return false;
    int err = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return false;
    // Gapless decoding trims the delay and padding that MP3 encoding adds, if the file records
    // them. Otherwise that padding would sit at the loop point and spoil the seam check.
    mpg123_param(mh, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    // Clearing the format list and then allowing one rate and one encoding makes the decoder
    // deliver 32-bit floats, which the cast in the read loop depends on.
    mpg123_format_none(mh);
    mpg123_format(mh, 44100, MPG123_STEREO | MPG123_MONO, MPG123_ENC_FLOAT_32);
    bool ok = mpg123_open(mh, path.c_str()) == MPG123_OK;
    if (ok) {
        long rate = 0;
        int ch = 0, enc = 0;
        // Asking for the format before the first read also consumes the decoder's "new format"
        // notice, which mpg123_read would otherwise return and the loop would take for an error.
        ok = mpg123_getformat(mh, &rate, &ch, &enc) == MPG123_OK && enc == MPG123_ENC_FLOAT_32;
        out.rate = rate;
        out.channels = ch;
        std::vector<unsigned char> buf(1 << 16);
        while (ok) {
            size_t done = 0;
            int r = mpg123_read(mh, buf.data(), buf.size(), &done);
            const float* f = reinterpret_cast<const float*>(buf.data());
            // Samples are stored before the status is looked at, since the last call may deliver
            // data together with MPG123_DONE. The count is in bytes, hence the division.
            out.samples.insert(out.samples.end(), f, f + done / sizeof(float));
            if (r == MPG123_DONE) break;
            if (r != MPG123_OK) ok = false;
        }
        mpg123_close(mh);
    }
    mpg123_delete(mh);
    return ok;
}

float peakOf(const Pcm& p) {
    float m = 0;
    for (float x : p.samples) m = std::max(m, std::fabs(x));
    return m;
}

// Root mean square over all channels of the frames in the range. The range is cut at the end of
// the sound, and an empty range gives 0.
double rms(const Pcm& p, size_t fromFrame, size_t frames) {
    double acc = 0;
    size_t n = 0;
    for (size_t i = fromFrame; i < std::min(p.frames(), fromFrame + frames); ++i)
        for (int c = 0; c < p.channels; ++c, ++n) {
            double x = p.samples[i * static_cast<size_t>(p.channels) + static_cast<size_t>(c)];
            acc += x * x;
        }
    return n ? std::sqrt(acc / static_cast<double>(n)) : 0;
}

/// The jump from the last frame to the first, against the 99.9th percentile
/// of the jumps between neighbouring frames: a seam is no worse than the music.
void expectSeamless(const Pcm& p, const std::string& name) {
    // A fatal assertion in a helper leaves only the helper, so the calling test carries on after
    // it. It also guarantees that steps is not empty below.
    ASSERT_GT(p.frames(), 1000u);
    size_t ch = static_cast<size_t>(p.channels);
    std::vector<float> steps;
    // The steps come from the first channel alone, and the resulting limit is applied to the seam
    // of each channel.
    for (size_t i = 1; i < p.frames(); ++i) steps.push_back(std::fabs(p.samples[i * ch] - p.samples[(i - 1) * ch]));
    // A partial sort is enough to put the wanted value in its place. One second at 44100 Hz gives
    // 44099 steps and index 44054, so 44 steps rank above the limit.
    std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 999 / 1000), steps.end());
    float p999 = steps[steps.size() * 999 / 1000];
    for (size_t c = 0; c < ch; ++c) {
        float seam = std::fabs(p.samples[c] - p.samples[(p.frames() - 1) * ch + c]);
        // The floor of 0.02 keeps very smooth sounds, whose usual steps are tiny, from failing
        // over an inaudible jump.
        EXPECT_LE(seam, std::max(p999, 0.02f))
            << name << " channel " << c << ": the loop's end does not join its start";
    }
    // No silent gap where the loop restarts.
    EXPECT_GT(rms(p, 0, static_cast<size_t>(p.rate / 50)), 1e-3) << name << " starts with silence";
}

// ---- strings -------------------------------------------------------------------

std::vector<std::string> loadStrings(std::string& error) {
    std::string bytes = readAll(kRes + "/lang/res_lang0.txt");
    std::vector<std::string> texts;
    if (bytes.size() < 626) {
        error = "file shorter than its offset table";
        return texts;
    }
    for (int i = 0; i < 313; ++i) {
        // Offsets are little-endian and count from the end of the table: bytes 05 01 give 5 + 256
        // + 626 = 887. Without the unsigned casts, bytes above 0x7F could turn negative.
        size_t off =
            static_cast<unsigned char>(bytes[2 * i]) + 256u * static_cast<unsigned char>(bytes[2 * i + 1]) + 626;
        if (off >= bytes.size()) {
            error = "text " + std::to_string(i) + " starts past the end";
            return {};
        }
        size_t end = bytes.find('\0', off);
        if (end == std::string::npos) {
            error = "text " + std::to_string(i) + " is not terminated";
            return {};
        }
        texts.push_back(bytes.substr(off, end - off));
    }
    return texts;
}

bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length, and 0 marks a byte that cannot start
        // one. For E2 82 AC, E2 >> 4 is 14, so the length is 3, and the two bytes after it must
        // each have 10 as their top bits.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (!n || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

/// Conversion classes of a printf format: d (int), f (double), s (string);
/// "!" when a '%' forms neither "%%" nor a conversion we can fill.
std::string conversions(const std::string& s, bool& malformed) {
    std::string out;
    malformed = false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') continue;
        size_t j = i + 1;
        if (j < s.size() && s[j] == '%') {
            i = j;
            continue;
        }
        while (j < s.size() && std::strchr("-+ #0'", s[j])) ++j;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        if (j < s.size() && s[j] == '.') {
            ++j;
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        }
        while (j < s.size() && std::strchr("hlLqjzt", s[j])) ++j;
        // A space counts as a flag, as in printf, so "100% done" reads as the conversion "% d" and
        // yields 'd'. A '*' width or a '%' at the end of the text is malformed.
        if (j >= s.size() || !std::strchr("diouxXcsfFeEgGaA", s[j])) {
            malformed = true;
            continue;
        }
        char c = s[j];
        out += std::strchr("diouxXc", c) ? 'd' : c == 's' ? 's' : 'f';
        // Resuming at the conversion letter lets the loop's increment step past it.
        i = j;
    }
    return out;
}

// Each useful line is an id followed by its conversion letters. Blank lines, lines starting with
// '#' and lines that do not parse are skipped, and a repeated id keeps its last entry.
std::map<int, std::string> placeholderTable() {
    std::map<int, std::string> t;
    std::istringstream in(readAll(kSrc + "/content/strings/placeholders.txt"));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        int id;
        std::string letters;
        if (ls >> id >> letters) t[id] = letters;
    }
    return t;
}

// ---- paths -------------------------------------------------------------------

struct Section {
    // One cubic Bezier curve: index 0 is the start, 1 and 2 are the control points and 3 is the
    // end. The time is how many seconds the section takes.
    double x[4], y[4], time;
};

std::map<int, std::vector<Section>> loadPaths() {
    std::map<int, std::vector<Section>> out;
    PNode root = loadPlist("TrackPlist/FishPath.plist");
    for (const auto& [key, arr] : root.dict) {
        std::vector<Section> secs;
        for (const auto& d : arr.array) {
            Section s{{d.num("sp_x"), d.num("cp1_x"), d.num("cp2_x"), d.num("ep_x")},
                      {d.num("sp_y"), d.num("cp1_y"), d.num("cp2_y"), d.num("ep_y")},
                      d.num("time")};
            secs.push_back(s);
        }
        // Keys become numbers through atoi, so a key that is not numeric lands on id 0, and a
        // later key with the same number replaces the earlier one.
        out[std::atoi(key.c_str())] = secs;
    }
    return out;
}

struct Pt {
    double x, y;
};

Pt at(const Section& s, double t) {
    // The four Bernstein weights add up to 1. At t = 0 only the start counts, at t = 1 only the
    // end, and at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
    double u = 1 - t, a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * s.x[0] + b * s.x[1] + c * s.x[2] + d * s.x[3], a * s.y[0] + b * s.y[1] + c * s.y[2] + d * s.y[3]};
}

/// Position after `seconds` at path speed 1 (each section starts at the previous end).
Pt positionAt(const std::vector<Section>& secs, double seconds) {
    for (const auto& s : secs) {
        // With sections of 4 s and 6 s, 7 s leaves 3 s for the second one, so it is evaluated at t
        // = 0.5. A section without duration gives its end point.
        if (seconds <= s.time) return at(s, s.time > 0 ? seconds / s.time : 1);
        seconds -= s.time;
    }
    return {secs.back().x[3], secs.back().y[3]};
}

double totalTime(const std::vector<Section>& secs) {
    double t = 0;
    for (const auto& s : secs) t += s.time;
    return t;
}

/// Outside the screen sensor (60 points around the 960 x 540 screen) by at least `margin`.
bool offScreen(Pt p, double margin) {
    // Being beyond one edge is enough. A margin of 100 means x below -160 or above 1120, or y
    // below -160 or above 700.
    return p.x < -60 - margin || p.x > 1020 + margin || p.y < -60 - margin || p.y > 600 + margin;
}

std::set<int> idsOf(const PNode& root) {
    std::set<int> ids;
    for (const auto& kv : root.dict) ids.insert(std::atoi(kv.first.c_str()));
    return ids;
}

// Fish kinds the art defines for shoals and formations (FishInfo.plist).
const std::set<int> kShoalKinds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15};

} // namespace

// ---- files -----------------------------------------------------------------

TEST(DataContent, EveryNamedFileExists) {
    auto names = dataSection();
    // Without a minimum count, an empty list would let the loop below pass without checking a
    // thing.
    ASSERT_GE(names.size(), 39u) << "the [data] section of content/resource-names.txt is missing";
    for (const auto& n : names) EXPECT_FALSE(readAll(kRes + "/" + n).empty()) << n << " is missing or empty";
}

TEST(DataContent, EffectsDecodeCleanly) {
    for (const auto& n : dataSection()) {
        if (!endsWith(n, ".ogg")) continue;
        SCOPED_TRACE(n);
        Pcm p;
        ASSERT_TRUE(decodeOgg(kRes + "/" + n, p)) << "does not decode";
        EXPECT_EQ(p.rate, 44100);
        EXPECT_GT(p.seconds(), 0.03);
        EXPECT_LT(p.seconds(), 4.0) << "an effect should be short";
        float peak = peakOf(p);
        EXPECT_GT(peak, 0.2f) << "too quiet";
        // Decoded Vorbis samples are floats that may exceed 1.0, so a peak above that shows a
        // sound that would clip on output.
        EXPECT_LE(peak, 1.0f) << "clips";
        if (n == "Sound/ogg/skill4.ogg") {
            expectSeamless(p, n); // played as a looping effect
        } else {
            // Faded ends: no click at the start or the end.
            EXPECT_LT(std::fabs(p.samples.front()), 0.06f);
            // At 44100 Hz the last 44 frames are about one millisecond.
            EXPECT_LT(rms(p, p.frames() - 44, 44), 0.05);
        }
    }
}

TEST(DataContent, MusicLoopsAreLongAndSeamless) {
    int loops = 0;
    for (const auto& n : dataSection()) {
        if (!endsWith(n, ".mp3")) continue;
        SCOPED_TRACE(n);
        Pcm p;
        ASSERT_TRUE(decodeMp3(kRes + "/" + n, p)) << "does not decode";
        EXPECT_EQ(p.rate, 44100);
        EXPECT_EQ(p.channels, 2);
        EXPECT_GE(p.seconds(), 60.0);
        EXPECT_LE(peakOf(p), 1.0f) << "clips";
        // The average level is measured over the whole track, since a peak could come from a
        // single loud moment.
        EXPECT_GT(rms(p, 0, p.frames()), 0.05) << "too quiet";
        expectSeamless(p, n);
        // The first play starts from silence: no click at the very start.
        EXPECT_LT(std::fabs(p.samples[0]) + std::fabs(p.samples[1]), 0.1f);
        ++loops;
    }
    // The count also catches a list that names no music, for which the loop would check nothing.
    EXPECT_EQ(loops, 3);
}

// ---- strings -----------------------------------------------------------------

TEST(DataContent, StringFileHas313WellFormedTexts) {
    std::string error;
    auto texts = loadStrings(error);
    // This must be fatal, because the tests that follow the same pattern index texts by fixed ids.
    ASSERT_EQ(texts.size(), 313u) << error;
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_FALSE(texts[i].empty()) << "text " << i << " is empty";
        EXPECT_TRUE(validUtf8(texts[i])) << "text " << i << " is not UTF-8";
    }
}

TEST(DataContent, PlaceholdersMatchTheirCallers) {
    std::string error;
    auto texts = loadStrings(error);
    ASSERT_EQ(texts.size(), 313u) << error;
    auto table = placeholderTable();
    // The ids the game formats, with what it passes (the table must agree).
    const std::map<int, std::string> callers = {
        {0, "d"}, {4, "d"}, {6, "d"}, {94, "d"}, {275, "d"}, {278, "s"}, {291, "d"}, {292, "d"}, {293, "d"}, {294, "s"},
    };
    // Looking up an absent id with [] adds an empty entry, so a missing line shows up as a
    // mismatch with the expected letters.
    for (const auto& [id, letters] : callers) EXPECT_EQ(table[id], letters) << "placeholders.txt, id " << id;
    for (int god = 1; god <= 20; ++god) {
        // The texts come in pairs: god 1 uses ids 44 and 45, god 20 uses 82 and 83.
        EXPECT_EQ(table[42 + 2 * god], "f") << "god " << god << " bonus text";
        EXPECT_EQ(table[43 + 2 * god], "f") << "god " << god << " attack text";
    }
    for (int id = 0; id < 313; ++id) {
        bool malformed = false;
        std::string got = conversions(texts[id], malformed);
        auto it = table.find(id);
        // Texts outside the table are not formatted, so a lone '%' as in "+5%" is fine there and
        // malformed is ignored. Only something that reads as a full conversion fails.
        if (it == table.end()) {
            EXPECT_EQ(got, "") << "text " << id << " is shown as it is but holds a placeholder: " << texts[id];
        } else {
            EXPECT_FALSE(malformed) << "text " << id << " has a stray '%': " << texts[id];
            EXPECT_EQ(got, it->second) << "text " << id << ": " << texts[id];
        }
    }
    // The ticker joins 311, a phone number and 312: the two must fit around it.
    EXPECT_EQ(texts[311].back(), ' ');
    EXPECT_EQ(texts[312].front(), ' ');
}

TEST(DataContent, ViceSkillTextsQuoteTheTable) {
    std::string error;
    auto texts = loadStrings(error);
    ASSERT_EQ(texts.size(), 313u) << error;
    PNode root = loadPlist("TrackPlist/ViceCannonSkillInfo.plist");
    for (int slot = 1; slot <= 10; ++slot) {
        const PNode* arr = root.get(std::to_string(slot));
        ASSERT_TRUE(arr) << "slot " << slot;
        for (const auto& item : arr->array) {
            int s = static_cast<int>(item.num("skillId"));
            // Descriptions run from id 186 (slot 1, skill 1) to 265 (slot 10, skill 8). The index
            // relies on skillId being 1 to 8, which ViceSkillTableHasEightSkillsPerSlot checks.
            const std::string& desc = texts[static_cast<size_t>(177 + 8 * slot + s)];
            std::string value;
            // If several of these keys are non-zero, the last one in the list supplies the value,
            // cut to a whole number.
            for (const char* key :
                 {"attackSelfPercent", "allAttack", "mainCritAttack", "mainCritAttackRate", "mainAttack"})
                if (item.num(key) != 0) value = std::to_string(static_cast<int>(item.num(key)));
            // Only mainTotalAttack is left as the source here. It is printed with %g so that a
            // fraction survives: 2.5 is expected as "+2.5%" and 3 as "+3%".
            if (value.empty()) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%g", item.num("mainTotalAttack"));
                value = buf;
            }
            // The leading plus sign keeps a value of 5 from matching inside "+15%".
            EXPECT_NE(desc.find("+" + value + "%"), std::string::npos)
                << "slot " << slot << " skill " << s << ": '" << desc << "' does not say +" << value << "%";
            // Names occupy ids 106 to 185, just before the descriptions. The limit counts bytes,
            // so a character outside ASCII uses up more than one.
            EXPECT_LE(texts[static_cast<size_t>(97 + 8 * slot + s)].size(), 12u)
                << "skill name too long for its button";
        }
    }
}

// ---- tables ------------------------------------------------------------------

TEST(DataContent, PathsAreContinuousAndTimed) {
    auto paths = loadPaths();
    for (int id = 0; id <= 41; ++id) EXPECT_TRUE(paths.count(id)) << "path " << id;
    for (int id = 51; id <= 62; ++id) EXPECT_TRUE(paths.count(id)) << "boss path " << id;
    for (const auto& [id, secs] : paths) {
        SCOPED_TRACE("path " + std::to_string(id));
        ASSERT_FALSE(secs.empty());
        for (size_t i = 0; i < secs.size(); ++i) {
            EXPECT_GT(secs[i].time, 0);
            for (double v : {secs[i].x[0], secs[i].x[1], secs[i].x[2], secs[i].x[3], secs[i].y[0], secs[i].y[3]})
                EXPECT_TRUE(std::isfinite(v));
            if (i == 0) continue;
            EXPECT_NEAR(secs[i].x[0], secs[i - 1].x[3], 0.01)
                << "section " << i << " does not start where " << i - 1 << " ends";
            EXPECT_NEAR(secs[i].y[0], secs[i - 1].y[3], 0.01) << "section " << i;
            // Smooth: the tangents on either side of a joint point the same way.
            double ax = secs[i - 1].x[3] - secs[i - 1].x[2], ay = secs[i - 1].y[3] - secs[i - 1].y[2];
            double bx = secs[i].x[1] - secs[i].x[0], by = secs[i].y[1] - secs[i].y[0];
            // The cosine of the angle between the two tangents; 0.99 allows about 8 degrees. (10,
            // 0) against (10, 1) gives 0.995 and passes, (10, 2) gives 0.981 and fails. The small
            // term avoids dividing by zero, so a control point lying on the joint gives 0 and
            // fails.
            double cosang = (ax * bx + ay * by) / (std::hypot(ax, ay) * std::hypot(bx, by) + 1e-9);
            EXPECT_GT(cosang, 0.99) << "kink at section " << i;
        }
    }
}

TEST(DataContent, FishPathsEnterCrossAndLeaveTheScreen) {
    auto paths = loadPaths();
    for (const auto& [id, secs] : paths) {
        if (id >= 51 && id <= 62) continue; // bosses stay, see below
        SCOPED_TRACE("path " + std::to_string(id));
        double total = totalTime(secs);
        Pt start = positionAt(secs, 0), end = positionAt(secs, total);
        EXPECT_TRUE(offScreen(start, 100)) << "starts at (" << start.x << ", " << start.y << ")";
        // The margin is wider than at the start: x below -310 or above 1270, or y below -310 or
        // above 850.
        EXPECT_TRUE(offScreen(end, 250)) << "ends at (" << end.x << ", " << end.y << "), a fish would stay";
        double inside = 0, maxY = -1e9;
        for (double t = 0; t <= total; t += 0.1) {
            Pt p = positionAt(secs, t);
            maxY = std::max(maxY, p.y);
            // Each sample inside the inner rectangle stands for 0.1 s, so the limit of 5.0 needs
            // roughly 50 samples, which need not be consecutive.
            if (p.x > 100 && p.x < 860 && p.y > 60 && p.y < 520) inside += 0.1;
        }
        EXPECT_GT(inside, 5.0) << "crosses too little of the screen";
        // The highest point is taken over the whole path, off-screen parts included. Together with
        // the margins above, this leaves the sides and the bottom as the ways in and out.
        EXPECT_LT(maxY, 560) << "goes through the top, which taller screens show";
    }
}

TEST(DataContent, BossPathsKeepTheBossOnScreenForItsThirtySeconds) {
    auto paths = loadPaths();
    for (int id = 51; id <= 62; ++id) {
        SCOPED_TRACE("boss path " + std::to_string(id));
        // Fatal, because [] below would otherwise insert an empty path and positionAt needs at
        // least one section.
        ASSERT_TRUE(paths.count(id));
        const auto& secs = paths[id];
        EXPECT_GE(totalTime(secs), 30.0);
        EXPECT_TRUE(offScreen(positionAt(secs, 0), 60)) << "the boss should swim in";
        // The first three seconds are left for swimming in. A step of 0.25 is exact in binary, so
        // 28.0 itself is also sampled.
        for (double t = 3.0; t <= 28.0; t += 0.25) {
            Pt p = positionAt(secs, t);
            EXPECT_TRUE(p.x > 120 && p.x < 840 && p.y > 120 && p.y < 440)
                << "off the middle at " << t << " s: (" << p.x << ", " << p.y << ")";
        }
    }
}

TEST(DataContent, StagesAndGroupsReferToKnownIds) {
    PNode stages = loadPlist("TrackPlist/SFishStage.plist");
    PNode groups = loadPlist("TrackPlist/SFishGroup.plist");
    auto paths = loadPaths();
    std::set<int> groupIds = idsOf(groups);
    for (int entry : {1, 2}) {
        const PNode* arr = stages.get(std::to_string(entry));
        ASSERT_TRUE(arr && arr->type == "array") << "stage entry " << entry;
        EXPECT_GE(arr->array.size(), 3u);
        for (const auto& g : arr->array) {
            ASSERT_EQ(g.type, "dict");
            int fishid = static_cast<int>(g.num("fishid")), pathid = static_cast<int>(g.num("pathid"));
            EXPECT_TRUE(groupIds.count(fishid)) << "entry " << entry << " names group " << fishid;
            EXPECT_TRUE(paths.count(pathid)) << "entry " << entry << " names path " << pathid;
            EXPECT_GE(g.num("wait"), 0);
            EXPECT_LE(g.num("wait"), 45) << "the special wave lasts 50 s";
        }
    }
    // Kinds must be ones FishInfo.plist defines (the art half writes it).
    std::set<int> kinds = kShoalKinds;
    // When the art table is present, a kind must be in both lists; when it is missing or empty,
    // the fixed list alone decides. Kind 11 is not in the fixed list, so a group using it fails
    // either way.
    if (!readAll(kRes + "/SPSprite/FishInfo.plist").empty()) {
        std::set<int> defined = idsOf(loadPlist("SPSprite/FishInfo.plist"));
        std::set<int> both;
        for (int k : kinds)
            if (defined.count(k)) both.insert(k);
        kinds = both;
    }
    for (const auto& [key, cols] : groups.dict) {
        SCOPED_TRACE("group " + key);
        ASSERT_EQ(cols.type, "array");
        ASSERT_FALSE(cols.array.empty());
        for (const auto& col : cols.array) {
            EXPECT_GE(col.num("wait"), 0);
            const PNode* fish = col.get("fish");
            // The pointer is tested first, so a column without a "fish" entry fails here instead
            // of being dereferenced.
            ASSERT_TRUE(fish && fish->type == "array" && !fish->array.empty());
            for (const auto& f : fish->array) {
                int kind = static_cast<int>(f.num("actorname"));
                EXPECT_TRUE(kinds.count(kind)) << "kind " << kind;
                EXPECT_LE(std::fabs(f.num("offsetx")), 300);
                EXPECT_LE(std::fabs(f.num("offsety")), 200);
            }
        }
    }
}

TEST(DataContent, ViceSkillTableHasEightSkillsPerSlot) {
    PNode root = loadPlist("TrackPlist/ViceCannonSkillInfo.plist");
    static const char* const kKeys[] = {
        "skillId",    "attackSelfPercent", "allAttack",  "mainCritAttack", "mainCritAttackRate",
        "mainAttack", "coinAdd",           "boxCoinAdd", "bossAttack",     "mainTotalAttack"};
    // Ten entries together with the loop over slots 1 to 10 mean that there are no others.
    EXPECT_EQ(root.dict.size(), 10u);
    for (int slot = 1; slot <= 10; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        const PNode* arr = root.get(std::to_string(slot));
        ASSERT_TRUE(arr && arr->type == "array");
        ASSERT_EQ(arr->array.size(), 8u);
        for (size_t i = 0; i < 8; ++i) {
            const PNode& item = arr->array[i];
            ASSERT_EQ(item.type, "dict");
            for (const char* k : kKeys) EXPECT_TRUE(item.get(k)) << k;
            // Skills must be stored in order, with the id equal to the position counted from 1.
            EXPECT_EQ(item.num("skillId"), static_cast<double>(i + 1));
            // The sum covers the same six keys that ViceSkillTextsQuoteTheTable looks for in the
            // descriptions. coinAdd, boxCoinAdd and bossAttack must exist but do not count, so a
            // skill with only those fails.
            double effects = item.num("attackSelfPercent") + item.num("allAttack") + item.num("mainCritAttack") +
                             item.num("mainCritAttackRate") + item.num("mainAttack") + item.num("mainTotalAttack");
            EXPECT_GT(effects, 0) << "skill " << i + 1 << " does nothing";
        }
    }
}
