#pragma once
// The command line of the executable: run mode, determinism, scripted input,
// screenshots and the save folder. Parsing is pure (no environment, no
// side effects) so tables of argument lists can be tested directly; the
// Application applies the result.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelp {

/// A tap scripted on the command line: touch down at design point (x, y)
/// when game time reaches `time`, up one frame later.
struct ScriptedTap {
    float x = 0.0f;
    float y = 0.0f;
    double time = 0.0; ///< seconds of game time
};

/// A press scripted on the command line: touch down at design point (x, y)
/// at game time `start`, held without moving, up at `end`.
struct ScriptedHold {
    float x = 0.0f;
    float y = 0.0f;
    double start = 0.0; ///< seconds of game time
    double end = 0.0;   ///< later than start
};

/// A key press scripted on the command line (only the Back key so far).
struct ScriptedKey {
    std::string key;   ///< "back"
    double time = 0.0; ///< seconds of game time
};

struct RunOptions {
    enum class Mode { Window, Headless, NoRender };

    Mode mode = Mode::Window;
    std::optional<uint32_t> seed;
    bool fixedDt = false;          ///< every frame advances exactly 1/60 s
    std::optional<long> frames;    ///< stop after this many frames
    std::optional<double> seconds; ///< stop after this much game time
    std::string screenshot;        ///< PNG written at exit ("" = none)
    double screenshotEvery = 0.0;  ///< seconds of game time between shots (0 = off)
    std::string screenshotDir;
    std::string dataDir; ///< save folder ("" = not given)
    /// Window size in window points (--window WxH); unset = the remembered
    /// size, else the design size.
    std::optional<std::pair<int, int>> windowSize;
    bool fullscreen = false;         ///< --fullscreen: the desktop's size, no border
    std::vector<ScriptedTap> taps;   ///< sorted by time, stable
    std::vector<ScriptedHold> holds; ///< sorted by start, stable
    /// One wheel line towards the user (scrolling down) over each point; sorted by time.
    std::vector<ScriptedTap> wheels;
    std::vector<ScriptedKey> keys; ///< sorted by time, stable
    bool help = false;
    /// Options the application registered, by name without the dashes;
    /// flags map to "". A repeated option keeps its last value.
    std::map<std::string, std::string> extra;

    bool headless() const { return mode != Mode::Window; }
    bool rendering() const { return mode != Mode::NoRender; }
    bool has(const std::string& name) const { return extra.count(name) != 0; }
    std::string get(const std::string& name, const std::string& fallback = "") const;
};

/// An option the application adds to the engine's own.
struct OptionSpec {
    std::string name; ///< without the leading "--"
    bool takesValue = false;
    std::string valueName; ///< shown in the usage text, e.g. "N"
    std::string help;
};

struct ParseResult {
    bool ok = false;
    std::string error; ///< one line, without the program name
    RunOptions options;
};

class RunOptionsParser {
public:
    RunOptionsParser();
    /// Adds an application option; returns false (and changes nothing) when
    /// the name is empty, malformed or already taken.
    bool registerOption(const OptionSpec& spec);
    /// Parses argv[1..argc-1]. Accepts "--name value" and "--name=value".
    ParseResult parse(int argc, const char* const* argv) const;
    ParseResult parse(const std::vector<std::string>& args) const;
    /// The usage text, one option per line.
    std::string usage(const std::string& program) const;

private:
    std::vector<OptionSpec> specs_; ///< the engine's, then the application's
    size_t builtinCount_ = 0;
};

/// Strict number parsing shared with the option handlers: the whole text
/// must be a finite number. Exposed for tests and for application options.
std::optional<double> parseNumber(const std::string& text);
std::optional<long long> parseInteger(const std::string& text);
/// "WxH" (also "W*H" or "WXH") with both sides from 64 to 16384.
std::optional<std::pair<int, int>> parseWindowSize(const std::string& text);

} // namespace kelp
