/*
 * Pins down how formatText pairs printf-style placeholders with typed arguments. Matching calls
 * must give the exact text and log nothing, while a mismatch must hand back the format string
 * untouched with one log line. formatTextMatches answers the same question as a plain bool and
 * stays silent. The tables hold callables, so each call runs inside the loop while that row's own
 * log capture is alive.
 */
#include "core/TextFormat.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

using LogCatcher = testsupport::LogCapture;

namespace {

// The call is stored rather than its result; building the table would otherwise run formatText
// before a capture exists to see its log lines.
struct Case {
    const char* name;
    std::function<std::string()> run;
    std::string expected;
};

// Several rows show that the argument's type sets the integer width, not the placeholder:
// 5000000000 does not fit 32 bits yet prints whole through %d, while an int of -1 under %u wraps
// at 32 bits to 4294967295. The string view row covers text without a terminator: the view ends
// after "bcd" although "ef" follows in memory.
TEST(FormatText, MatchingPlaceholders) {
    const Case cases[] = {
        {"int", [] { return formatText("%d coins", 5); }, "5 coins"},
        {"i and u", [] { return formatText("%i/%u", -3, 7u); }, "-3/7"},
        {"negative as unsigned", [] { return formatText("%u", -1); }, "4294967295"},
        {"zero pad", [] { return formatText("%05d", 42); }, "00042"},
        {"left", [] { return formatText("%-4d|", 7); }, "7   |"},
        {"plus", [] { return formatText("%+d", 3); }, "+3"},
        {"long long", [] { return formatText("%d", 5000000000LL); }, "5000000000"},
        {"length modifier", [] { return formatText("%ld", 5L); }, "5"},
        {"hex", [] { return formatText("%x %X %o", 255, 255, 8); }, "ff FF 10"},
        {"char", [] { return formatText("[%c]", 'x'); }, "[x]"},
        {"fixed", [] { return formatText("%.2f", 3.14159); }, "3.14"},
        {"float", [] { return formatText("%f", 1.5f); }, "1.500000"},
        {"width and precision", [] { return formatText("%5.1f", 9.87); }, "  9.9"},
        {"strings", [] { return formatText("%s and %s", "a", std::string("b")); }, "a and b"},
        {"string view", [] { return formatText("<%s>", std::string_view("abcdef").substr(1, 3)); }, "<bcd>"},
        {"null string", [] { return formatText("[%s]", static_cast<const char*>(nullptr)); }, "[]"},
        {"precision on text", [] { return formatText("%.3s", "abcdef"); }, "abc"},
        {"padded text", [] { return formatText("%4s|%-4s|", "ab", "cd"); }, "  ab|cd  |"},
        {"percent only", [] { return formatText("100%%"); }, "100%"},
        {"percent after", [] { return formatText("%d%%", 50); }, "50%"},
        {"no placeholders", [] { return formatText("plain"); }, "plain"},
        {"utf-8 around", [] { return formatText("\xE9\x87\x91\xE5\xB8\x81 %d", 9); }, "\xE9\x87\x91\xE5\xB8\x81 9"},
        {"empty", [] { return formatText(""); }, ""},
        {"std::string format", [] { return formatText(std::string("x%dy"), 1); }, "x1y"},
    };
    // A fresh capture per row keeps one row's log lines from failing the next.
    for (const auto& c : cases) {
        LogCatcher log;
        EXPECT_EQ(c.run(), c.expected) << c.name;
        EXPECT_TRUE(log.lines().empty()) << c.name;
    }
}

// The expected text is 299 spaces and then the digit. The size check is an ASSERT because back()
// and front() are undefined on an empty string.
TEST(FormatText, WideFieldBeyondTheSmallBuffer) {
    std::string s = formatText("%300d", 1);
    ASSERT_EQ(s.size(), 300u);
    EXPECT_EQ(s.back(), '1');
    EXPECT_EQ(s.front(), ' ');
}

// The format is passed into the callable so that the same pointer supplies both the input and the
// expected output.
TEST(FormatText, MismatchReturnsTheTextUnformattedWithOneLogLine) {
    struct Bad {
        const char* name;
        const char* fmt;
        std::function<std::string(const char*)> run;
    };
    // One bad placeholder spoils the whole call: "%d %s" with 1 and 2 must not come back as "1
    // %s", even though the first pair fits. Integers and floating-point values are not converted
    // into each other, and a star is refused even when enough integers are supplied for it.
    const Bad cases[] = {
        {"missing argument", "%d coins", [](const char* f) { return formatText(f); }},
        {"missing second", "%d of %d", [](const char* f) { return formatText(f, 1); }},
        {"extra argument", "%d", [](const char* f) { return formatText(f, 1, 2); }},
        {"argument for a plain text", "plain", [](const char* f) { return formatText(f, 1); }},
        {"int for text", "%s", [](const char* f) { return formatText(f, 5); }},
        {"text for int", "%d", [](const char* f) { return formatText(f, "5"); }},
        {"float for int", "%d", [](const char* f) { return formatText(f, 1.5); }},
        {"int for float", "%.1f", [](const char* f) { return formatText(f, 3); }},
        {"second of two", "%d %s", [](const char* f) { return formatText(f, 1, 2); }},
        {"writes memory", "%n", [](const char* f) { return formatText(f, 1); }},
        {"pointer", "%p", [](const char* f) { return formatText(f, 1); }},
        {"star width", "%*d", [](const char* f) { return formatText(f, 3, 4); }},
        {"star precision", "%.*f", [](const char* f) { return formatText(f, 3, 4.0); }},
        {"cut off", "50 %", [](const char* f) { return formatText(f, 1); }},
        {"cut off after flags", "50 %-0", [](const char* f) { return formatText(f, 1); }},
        {"huge width", "%99999d", [](const char* f) { return formatText(f, 1); }},
        {"huge precision", "%.100000f", [](const char* f) { return formatText(f, 1.0); }},
    };
    // The count is exact, so a call that logged once per bad placeholder or surplus argument would
    // fail too.
    for (const auto& c : cases) {
        LogCatcher log;
        EXPECT_EQ(c.run(c.fmt), c.fmt) << c.name;
        EXPECT_EQ(log.lines().size(), 1u) << c.name;
    }
}

// With a null format there is no text to hand back, so the result is empty, but the mismatch is
// still logged once.
TEST(FormatText, NullFormatIsEmpty) {
    LogCatcher log;
    EXPECT_EQ(formatText(static_cast<const char*>(nullptr), 1), "");
    EXPECT_EQ(log.lines().size(), 1u);
}

// One capture spans all four checks, so a line logged by any of them fails the last expectation. A
// null format counts as no match even with an empty argument list.
TEST(FormatText, MatchesCheckWithoutLogging) {
    LogCatcher log;
    EXPECT_TRUE(formatTextMatches("%d/%s", {1, "a"}));
    EXPECT_FALSE(formatTextMatches("%d/%s", {1, 2}));
    EXPECT_FALSE(formatTextMatches("%d", {}));
    EXPECT_FALSE(formatTextMatches(nullptr, {}));
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
