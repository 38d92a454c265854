/*
 * Turns the command line into a checked RunOptions, or into a message about the first thing that
 * does not fit. The constructor fills a table with the built-in options, registerOption appends
 * the game's own behind them, and both parse and usage work from that table, so registration has
 * to come before either. parse walks the arguments once, looks names up in the table and hands
 * values to small helpers that report a misfit through an empty optional or a reason string. What
 * depends on several options together, and the sorting of scripted input by time, waits until the
 * walk is over. Parsing leaves the table unchanged, so one parser can be used repeatedly.
 */
#include "kelp/app/RunOptions.h"

#include "kelp/base/Product.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace kelp {

namespace {

// Large enough for any real run, small enough that frame counters and
// game-time sums stay exact.
constexpr long kMaxFrames = 1000L * 1000 * 1000;
constexpr double kMaxSeconds = 1.0e7;
// Compared with the absolute value, so points left of or below the origin are accepted too.
constexpr float kMaxCoordinate = 100000.0f;

// Letters, digits, '-' and '_' only, with no leading dash. An '=' in a name could never be
// matched, because parse cuts the argument at the first one.
bool isOptionName(const std::string& name) {
    if (name.empty() || name[0] == '-') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// "X,Y@T" -> tap; false with a reason otherwise.
bool parseTap(const std::string& text, ScriptedTap& tap, std::string& why) {
    // Exactly one '@' is allowed; the second search starts just behind the first hit.
    size_t at = text.find('@');
    if (at == std::string::npos || text.find('@', at + 1) != std::string::npos) {
        why = "expected X,Y@T (for example 480,270@1.5)";
        return false;
    }
    std::string point = text.substr(0, at);
    size_t comma = point.find(',');
    if (comma == std::string::npos || point.find(',', comma + 1) != std::string::npos) {
        why = "expected X,Y@T (for example 480,270@1.5)";
        return false;
    }
    auto x = parseNumber(trim(point.substr(0, comma)));
    auto y = parseNumber(trim(point.substr(comma + 1)));
    auto t = parseNumber(trim(text.substr(at + 1)));
    if (!x || !y) {
        why = "the point must be two numbers X,Y in design units";
        return false;
    }
    if (std::fabs(*x) > kMaxCoordinate || std::fabs(*y) > kMaxCoordinate) {
        why = "the point is out of range";
        return false;
    }
    // A missing number is tested first, since the comparisons after it dereference the optional.
    // Time 0 is allowed.
    if (!t || *t < 0.0 || *t > kMaxSeconds) {
        why = "the time after @ must be a number of seconds >= 0";
        return false;
    }
    tap.x = static_cast<float>(*x);
    tap.y = static_cast<float>(*y);
    tap.time = *t;
    return true;
}

// "X,Y@T1-T2" -> hold; the point as a tap's, then two times, T2 after T1.
bool parseHold(const std::string& text, ScriptedHold& hold, std::string& why) {
    // Shared by the shape errors here and by those parseTap reports, which would otherwise
    // describe a tap.
    const char* form = "expected X,Y@T1-T2 (for example 480,270@2-5.5)";
    size_t at = text.find('@');
    if (at == std::string::npos) {
        why = form;
        return false;
    }
    const std::string times = text.substr(at + 1);
    // The dash between the times; one after an exponent's e belongs to the number.
    size_t dash = std::string::npos;
    // Starts at 1 so that a leading minus is not taken for the separator. In "1e-3-2" the dash at
    // index 2 follows an e and is skipped, the one at index 4 splits: press at 0.001, release at
    // 2.
    for (size_t i = 1; i < times.size(); ++i) {
        if (times[i] == '-' && times[i - 1] != 'e' && times[i - 1] != 'E') {
            dash = i;
            break;
        }
    }
    if (dash == std::string::npos) {
        why = form;
        return false;
    }
    ScriptedTap start;
    // The press half is a complete tap, so parseTap checks the point and the start time:
    // "480,270@2-5.5" is passed on as "480,270@2", leaving "5.5" for the release. A second '@'
    // fails in parseTap when it stands before the dash and in parseNumber when it stands after.
    if (!parseTap(text.substr(0, at + 1) + times.substr(0, dash), start, why)) {
        if (why.rfind("expected", 0) == 0) why = form;
        return false;
    }
    auto end = parseNumber(trim(times.substr(dash + 1)));
    // The start is already known to be at least 0, so being later than it also rules out a
    // negative release. Equal times, as in "2-2", are refused.
    if (!end || *end > kMaxSeconds || *end <= start.time) {
        why = "the release time after - must be a number of seconds later than the press";
        return false;
    }
    hold.x = start.x;
    hold.y = start.y;
    hold.start = start.time;
    hold.end = *end;
    return true;
}

bool parseKey(const std::string& text, ScriptedKey& key, std::string& why) {
    size_t at = text.find('@');
    if (at == std::string::npos || text.find('@', at + 1) != std::string::npos) {
        why = "expected NAME@T (for example back@2)";
        return false;
    }
    std::string name = trim(text.substr(0, at));
    if (name != "back") {
        why = "unknown key '" + name + "' (known: back)";
        return false;
    }
    auto t = parseNumber(trim(text.substr(at + 1)));
    if (!t || *t < 0.0 || *t > kMaxSeconds) {
        why = "the time after @ must be a number of seconds >= 0";
        return false;
    }
    key.key = name;
    key.time = *t;
    return true;
}

} // namespace

// The whole text must be one finite decimal number, otherwise the result is empty. Signs and
// exponents are accepted; ranges are left to the callers.
std::optional<double> parseNumber(const std::string& text) {
    // strtod would skip leading white space silently, so it is refused beforehand.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
    // strtod sets errno on a range error but does not clear it on success, so a stale value would
    // look like a failure.
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // In order: nothing was converted, text is left over (as in "1.5s"), the value is out of
    // double's range (as in "1e999"), or it is infinite or not a number.
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
    // strtod also takes hex floats and "inf"/"nan"; keep to plain decimals.
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return std::nullopt;
    }
    return v;
}

// An optional sign followed by decimal digits and nothing else, so "1e3", "2.0" and " 5" are
// refused. A value too large for long long gives an empty result instead of a clamped one.
std::optional<long long> parseInteger(const std::string& text) {
    if (text.empty()) return std::nullopt;
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // A sign with no digit after it.
    if (i == text.size()) return std::nullopt;
    for (size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
    }
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno == ERANGE || *end != '\0') return std::nullopt;
    return v;
}

// Splits at the first x, X or *: "1280x720" gives 1280 and 720. A second separator stays in the
// height text, where parseInteger refuses it. Both sides must lie in 64 to 16384, which also makes
// the narrowing to int lossless.
std::optional<std::pair<int, int>> parseWindowSize(const std::string& text) {
    size_t x = text.find_first_of("xX*");
    if (x == std::string::npos) return std::nullopt;
    auto w = parseInteger(text.substr(0, x));
    auto h = parseInteger(text.substr(x + 1));
    constexpr long long kMin = 64, kMax = 16384;
    if (!w || !h || *w < kMin || *h < kMin || *w > kMax || *h > kMax) return std::nullopt;
    return std::make_pair(static_cast<int>(*w), static_cast<int>(*h));
}

// The fallback is returned only when the option was not given. A game option without a value is
// stored as an empty string, so get returns "" for it, not the fallback.
std::string RunOptions::get(const std::string& name, const std::string& fallback) const {
    auto it = extra.find(name);
    return it == extra.end() ? fallback : it->second;
}

RunOptionsParser::RunOptionsParser() {
    // A row here makes a name known to parse and lists it in usage, in this order. Its meaning
    // comes from the branch of the same name in parse; a row without one would end up in
    // RunOptions::extra.
    specs_ = {
        {"headless", false, "", "no window: SDL's offscreen video driver (real GL), silent audio"},
        {"no-render", false, "", "no window and no GL at all (null renderer), silent audio"},
        {"seed", true, "N", "seed the random generators (0 to 4294967295)"},
        {"fixed-dt", false, "", "every frame advances exactly 1/60 s, as fast as possible"},
        {"frames", true, "N", "stop after N frames"},
        {"seconds", true, "S", "stop after S seconds of game time"},
        {"screenshot", true, "FILE", "write a PNG of the last frame at exit"},
        {"screenshot-every", true, "S DIR", "write a numbered PNG into DIR every S seconds of game time"},
        {"window", true, "WxH", "window size in points, e.g. 1280x720 (default: the last size used, else 960x540)"},
        {"fullscreen", false, "", "fill the screen (F11 toggles while playing)"},
        {"data-dir", true, "DIR",
         "save folder (default $" + product().envName("DATA_DIR") + ", else $XDG_DATA_HOME/" + product().name + ")"},
        {"tap", true, "X,Y@T", "tap design point X,Y at game time T seconds (repeatable)"},
        {"hold", true, "X,Y@T1-T2", "press design point X,Y at time T1 and hold it there until T2 (repeatable)"},
        {"wheel", true, "X,Y@T", "turn the mouse wheel one line down over X,Y at time T (repeatable)"},
        {"key", true, "back@T", "press the Back key at game time T seconds (repeatable)"},
        {"help", false, "", "print this help and exit"},
    };
    // Marks where the built-in rows end. registerOption only appends, so everything from this
    // index on is a game option, which is how usage tells the two groups apart.
    builtinCount_ = specs_.size();
}

// Returns false and adds nothing when the name is malformed or already taken, by a built-in option
// or an earlier registration. The values of registered options arrive in RunOptions::extra.
bool RunOptionsParser::registerOption(const OptionSpec& spec) {
    if (!isOptionName(spec.name)) return false;
    for (const auto& s : specs_) {
        if (s.name == spec.name) return false;
    }
    specs_.push_back(spec);
    return true;
}

ParseResult RunOptionsParser::parse(int argc, const char* const* argv) const {
    std::vector<std::string> args;
    // argv[0], the program name, is skipped. A null entry becomes an empty string, which is
    // refused unless an option takes it as its value.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    return parse(args);
}

// Stops at the first error. Repeating a single-valued option overwrites the earlier value, while
// taps, holds, wheels and keys accumulate.
ParseResult RunOptionsParser::parse(const std::vector<std::string>& args) const {
    ParseResult result;
    RunOptions& o = result.options;
    bool sawHeadless = false, sawNoRender = false;

    // Returns a copy of the result so far, so options read before the error are still filled in;
    // ok tells whether they count.
    auto fail = [&](const std::string& message) {
        result.ok = false;
        result.error = message;
        return result;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The length test also refuses a bare "--", which has no name.
        if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
            return fail("unexpected argument '" + arg + "'");
        }
        std::string name = arg.substr(2);
        std::optional<std::string> inlineValue;
        // Only the first '=' splits, so "--data-dir=a=b" has the value "a=b".
        if (size_t eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const OptionSpec* spec = nullptr;
        for (const auto& s : specs_) {
            if (s.name == name) {
                spec = &s;
                break;
            }
        }
        if (!spec) return fail("unknown option '--" + name + "'");
        // "--headless=" is refused too: the optional is set even though its text is empty.
        if (!spec->takesValue && inlineValue) return fail("option '--" + name + "' takes no value");

        // The value: inline after '=', else the next argument.
        auto takeValue = [&](std::string& out) -> bool {
            if (inlineValue) {
                out = *inlineValue;
                inlineValue.reset();
                return true;
            }
            // "--screenshot --frames 3" is a forgotten value, not a file name.
            if (i + 1 >= args.size() || args[i + 1].compare(0, 2, "--") == 0) return false;
            // Advancing the outer loop's index consumes the argument, so it is not read as an
            // option afterwards.
            out = args[++i];
            return true;
        };
        std::string value;
        if (spec->takesValue && !takeValue(value)) {
            return fail("option '--" + name + "' needs a value (" + spec->valueName + ")");
        }

        // The two mode flags are only noted here; the mode is decided after the loop, whatever
        // order they came in.
        if (name == "headless") {
            sawHeadless = true;
        } else if (name == "no-render") {
            sawNoRender = true;
        } else if (name == "seed") {
            auto v = parseInteger(value);
            // The range is checked on the long long, before the cast to 32 bits could wrap a
            // larger number.
            if (!v || *v < 0 || *v > 4294967295LL)
                return fail("--seed: '" + value + "' is not an integer from 0 to 4294967295");
            o.seed = static_cast<uint32_t>(*v);
        } else if (name == "fixed-dt") {
            o.fixedDt = true;
        } else if (name == "frames") {
            auto v = parseInteger(value);
            if (!v || *v < 1 || *v > kMaxFrames)
                return fail("--frames: '" + value + "' is not a whole number of frames >= 1");
            o.frames = static_cast<long>(*v);
        } else if (name == "seconds") {
            auto v = parseNumber(value);
            if (!v || *v <= 0.0 || *v > kMaxSeconds)
                return fail("--seconds: '" + value + "' is not a number of seconds > 0");
            o.seconds = *v;
        } else if (name == "screenshot") {
            if (value.empty()) return fail("--screenshot: the file name is empty");
            o.screenshot = value;
        } else if (name == "screenshot-every") {
            auto v = parseNumber(value);
            if (!v || *v <= 0.0 || *v > kMaxSeconds)
                return fail("--screenshot-every: '" + value + "' is not a number of seconds > 0");
            std::string dir;
            // The folder is a second argument of its own, even after the inline form:
            // "--screenshot-every=2 shots" means every 2 seconds into "shots".
            if (i + 1 >= args.size() || args[i + 1].compare(0, 2, "--") == 0) {
                return fail("--screenshot-every needs a folder after the interval (S DIR)");
            }
            dir = args[++i];
            if (dir.empty()) return fail("--screenshot-every: the folder name is empty");
            o.screenshotEvery = *v;
            o.screenshotDir = dir;
        } else if (name == "window") {
            auto size = parseWindowSize(value);
            if (!size) return fail("--window: '" + value + "' is not WIDTHxHEIGHT (each 64 to 16384)");
            o.windowSize = size;
        } else if (name == "fullscreen") {
            o.fullscreen = true;
        } else if (name == "data-dir") {
            if (value.empty()) return fail("--data-dir: the folder name is empty");
            o.dataDir = value;
        } else if (name == "tap") {
            ScriptedTap tap;
            std::string why;
            if (!parseTap(value, tap, why)) return fail("--tap '" + value + "': " + why);
            o.taps.push_back(tap);
        } else if (name == "hold") {
            ScriptedHold hold;
            std::string why;
            if (!parseHold(value, hold, why)) return fail("--hold '" + value + "': " + why);
            o.holds.push_back(hold);
        } else if (name == "wheel") {
            ScriptedTap wheel;
            std::string why;
            if (!parseTap(value, wheel, why)) return fail("--wheel '" + value + "': " + why);
            o.wheels.push_back(wheel);
        } else if (name == "key") {
            ScriptedKey key;
            std::string why;
            if (!parseKey(value, key, why)) return fail("--key '" + value + "': " + why);
            o.keys.push_back(key);
        } else if (name == "help") {
            // Parsing goes on, so a bad argument after --help is still an error.
            o.help = true;
        } else {
            // Registered game options arrive here, since unknown names were refused above. Their
            // values are stored unchecked, and a repeated option keeps the last one.
            o.extra[name] = spec->takesValue ? value : "";
        }
    }

    if (sawHeadless && sawNoRender) {
        // --no-render is the stronger of the two; both together are fine.
        o.mode = RunOptions::Mode::NoRender;
    } else if (sawNoRender) {
        o.mode = RunOptions::Mode::NoRender;
    } else if (sawHeadless) {
        o.mode = RunOptions::Mode::Headless;
    }
    // Checked after the loop because the mode is settled only then; --screenshot is refused with
    // --no-render whichever comes first.
    if (!o.rendering() && (!o.screenshot.empty() || o.screenshotEvery > 0.0)) {
        return fail("screenshots need rendering: drop --no-render (use --headless)");
    }
    // Stable, so taps at the same time keep their command-line order: times 2, 1, 1 become the
    // second, the third, then the first.
    std::stable_sort(o.taps.begin(), o.taps.end(),
                     [](const ScriptedTap& a, const ScriptedTap& b) { return a.time < b.time; });
    std::stable_sort(o.holds.begin(), o.holds.end(),
                     [](const ScriptedHold& a, const ScriptedHold& b) { return a.start < b.start; });
    std::stable_sort(o.wheels.begin(), o.wheels.end(),
                     [](const ScriptedTap& a, const ScriptedTap& b) { return a.time < b.time; });
    std::stable_sort(o.keys.begin(), o.keys.end(),
                     [](const ScriptedKey& a, const ScriptedKey& b) { return a.time < b.time; });
    result.ok = true;
    return result;
}

// Built-in options come first; the game's follow under their own heading, which is left out when
// none are registered.
std::string RunOptionsParser::usage(const std::string& program) const {
    std::ostringstream out;
    out << "usage: " << program << " [options]\n\noptions:\n";
    auto line = [&](const OptionSpec& s) {
        std::string head = "  --" + s.name + (s.valueName.empty() ? "" : " " + s.valueName);
        out << head;
        // Help text starts at column 28. "  --seed N" is 10 characters and gets 18 spaces; a head
        // of 28 or more puts its help on the next line, indented the same.
        if (head.size() < 28)
            out << std::string(28 - head.size(), ' ');
        else
            out << "\n" << std::string(28, ' ');
        out << s.help << "\n";
    };
    for (size_t i = 0; i < builtinCount_; ++i) line(specs_[i]);
    if (specs_.size() > builtinCount_) {
        out << "\ngame options:\n";
        for (size_t i = builtinCount_; i < specs_.size(); ++i) line(specs_[i]);
    }
    return out.str();
}

} // namespace kelp
