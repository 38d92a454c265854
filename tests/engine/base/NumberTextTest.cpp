// The portable number texts (the browser build's) against the standard
// library's: the same text for the same value, the same verdict on the same input.
#include "kelp/base/NumberText.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <gtest/gtest.h>

namespace {

TEST(NumberText, PortableWritesWhatTheStandardLibraryWrites) {
    // The table covers signed zero, large and small powers of ten where a writer may switch to
    // exponent form, long digit strings, the smallest subnormal 5e-324, both ends of the normal
    // range and the infinities.
    const double doubles[] = {0.0,
                              -0.0,
                              1.0,
                              -1.0,
                              0.1,
                              0.5,
                              100.0,
                              123456789.0,
                              1e15,
                              1e16,
                              1e20,
                              1e21,
                              1e-5,
                              0.0001,
                              1.5e-7,
                              3.14159,
                              2.0 / 3.0,
                              -273.15,
                              12345678901234567890.0,
                              5e-324,
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::min(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    for (double d : doubles) EXPECT_EQ(kelp::portable::shortestText(d), kelp::shortestText(d)) << d;
    const float floats[] = {0.0f,          1.0f,  0.1f, 0.3f, -2.5f, 1e10f, 16777216.0f, 1.17549435e-38f,
                            3.4028235e38f, 1e-3f, 60.0f};
    for (float f : floats) EXPECT_EQ(kelp::portable::shortestText(f), kelp::shortestText(f)) << f;
    // NaN is compared with a fixed text and not with the standard library's.
    EXPECT_EQ(kelp::portable::shortestText(std::nan("")), "nan");
}

TEST(NumberText, PortableTextsReadBackExactly) {
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 rng(7);
    for (int i = 0; i < 2000; ++i) {
        // Random bits reach all exponents evenly, where random numbers from a range would cluster
        // near its top. Patterns that are infinite or NaN are skipped below.
        uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (!std::isfinite(d)) continue;
        std::string text = kelp::portable::shortestText(d);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), d) << text;
        // A longer text than the standard one would still read back; the tie rule
        // between equally short texts is the only allowed difference in length.
        EXPECT_LE(text.size(), kelp::shortestText(d).size() + 1) << text;
        // Under IEEE rules a double beyond the float range becomes infinity here and is skipped,
        // while a tiny one may become zero, which still has to read back.
        float f = static_cast<float>(d);
        if (std::isfinite(f)) {
            EXPECT_EQ(std::strtof(kelp::portable::shortestText(f).c_str(), nullptr), f);
        }
    }
}

TEST(NumberText, PortableReadsWhatTheStandardLibraryReads) {
    // The list mixes valid forms with near misses such as spaces, a bare sign, an unfinished
    // exponent, hex and a decimal comma. 3.4e39 lies above the largest float, about 3.4028e38.
    const char* texts[] = {"0",   "1.5",    "-2",  ".5",   "5.",  "1e3",   "1E-3", "-0.25", "+1",
                           " 1",  "1 ",     "",    "-",    "abc", "1.2.3", "0x10", "1e",    "1e+",
                           "--1", "3.4e39", "inf", "-inf", "nan", "1,5",   "7e-2", "00012"};
    for (const char* t : texts) {
        std::optional<float> want = kelp::parseFloat(t), got = kelp::portable::parseFloat(t);
        ASSERT_EQ(got.has_value(), want.has_value()) << '"' << t << '"';
        // NaN does not equal itself, so for it only the presence of a result is compared.
        if (want && !std::isnan(*want)) {
            EXPECT_EQ(*got, *want) << t;
        }
    }
    // Two fixed answers anchor the comparison, which would also pass if both readers were wrong in
    // the same way.
    EXPECT_EQ(kelp::parseFloat("0.125"), 0.125f);
    EXPECT_FALSE(kelp::parseFloat("12px"));
}

} // namespace
