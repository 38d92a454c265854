/*
 * Turns the economy tool's command line into an Options value and supplies the usage text.
 * parseOptions walks the arguments once, hands compound values such as SLOT=LEVEL to small parsers
 * built on parseInt, and collects the remaining words as positionals. The command, its number
 * count and its ranges are checked after the walk, so options may stand before or after the
 * command. A failure returns false with a message in error, and the options may be partly filled
 * by then, so the result is usable only after true.
 */
#include "EconOptions.h"

#include "progress/CannonData.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace econ {
namespace {

// Whole decimal integer, nothing else (no spaces, no trailing text).
bool parseInt(const std::string& text, int& out) {
    if (text.empty()) return false;
    // strtol reports overflow through errno and does not clear it on success, so an old value
    // would look like a failure.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // "12x" stops at the x and is refused, and text without digits leaves end at the start. The
    // INT limits matter where long has 64 bits: 3000000000 fits there but not in an int. On
    // failure out keeps its old value.
    if (errno != 0 || *end != '\0' || end == text.c_str() || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

// "A=B" with two whole numbers.
bool parsePair(const std::string& text, int& a, int& b) {
    const size_t eq = text.find('=');
    // Splits at the first '=', so "3=4=5" leaves "4=5" for the second number and fails. When only
    // the second part is bad, a has already been written.
    return eq != std::string::npos && parseInt(text.substr(0, eq), a) && parseInt(text.substr(eq + 1), b);
}

bool parseGod(const std::string& text, GodSetting& g, std::string& error) {
    if (!parsePair(text, g.id, g.level)) {
        error = "--god wants ID=LEVEL, got \"" + text + "\"";
        return false;
    }
    // g is filled before its range is tested, so it counts only when true is returned. The ids
    // match the 1 to 20 that cmdGods prints.
    if (g.id < 1 || g.id > 20 || g.level < 0 || g.level > 1000) {
        error = "--god: the id is 1 to 20 and the level 0 to 1000, got \"" + text + "\"";
        return false;
    }
    return true;
}

bool parseSkill(const std::string& text, SkillSetting& s, std::string& error) {
    if (!parsePair(text, s.id, s.level)) {
        error = "--skill wants ID=LEVEL, got \"" + text + "\"";
        return false;
    }
    // Only fixed limits are tested here. Whether the level lies below the save's current one is
    // known later, in applyProgress.
    if (s.id < 0 || s.id > 3 || s.level < 0 || s.level > 100000) {
        error = "--skill: the id is 0 (snipe strike) to 3 and the level 0 to 100000, got \"" + text + "\"";
        return false;
    }
    return true;
}

bool parseUse(const std::string& text, SkillUse& u, std::string& error) {
    if (!parsePair(text, u.id, u.secondsAgo)) {
        error = "--used wants ID=SECONDS, got \"" + text + "\"";
        return false;
    }
    // The upper limit is 31536000 seconds: that value passes and one more is refused.
    if (u.id < 0 || u.id > 3 || u.secondsAgo < 0 || u.secondsAgo > 86400 * 365) {
        error = "--used: the id is 0 to 3 and the seconds 0 to a year, got \"" + text + "\"";
        return false;
    }
    return true;
}

// VALUE[:BASE], the wallet as the save holds it (value x 1000^base).
bool parseCoins(const std::string& text, Options& out, std::string& error) {
    // Without a colon, find gives npos and substr then takes the whole text as the value. "2.5:3"
    // gives value 2.5 and base 3, which stands for 2500000000.
    const size_t colon = text.find(':');
    const std::string value = text.substr(0, colon);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(value.c_str(), &end);
    // strtod also reads "nan" and "inf": the first fails v >= 0.0 and the second v < 1e30. The
    // upper limit also keeps the later cast to float in range, as a float reaches about 3.4e38.
    bool ok = !value.empty() && errno == 0 && *end == '\0' && v >= 0.0 && v < 1e30;
    int base = 0;
    // The base stays 0 without a colon, while "5:" is refused because the text after the colon is
    // empty.
    if (ok && colon != std::string::npos) ok = parseInt(text.substr(colon + 1), base) && base >= 0 && base <= 10000;
    if (!ok) {
        error = "--coins wants VALUE[:BASE] (VALUE >= 0, BASE 0 to 10000), got \"" + text + "\"";
        return false;
    }
    // Written only after all checks have passed, so refused text changes nothing in out. A second
    // --coins replaces the first.
    out.setCoins = true;
    out.coinValue = static_cast<float>(v);
    out.coinBase = base;
    return true;
}

bool parseVice(const std::string& text, ViceSetting& v, std::string& error) {
    const size_t eq = text.find('=');
    // The search starts at '=', so a colon before it stays in the slot text and fails there. In
    // "3=50:2" eq is 1 and colon is 4, so the level takes 4 - 1 - 1 = 2 characters, "50", and the
    // skills are "2".
    const size_t colon = text.find(':', eq == std::string::npos ? 0 : eq);
    bool ok = eq != std::string::npos && parseInt(text.substr(0, eq), v.slot);
    if (ok) {
        const std::string level = text.substr(eq + 1, colon == std::string::npos ? std::string::npos : colon - eq - 1);
        ok = parseInt(level, v.level);
    }
    // Without a colon v.skills keeps the default it came with; a trailing colon with nothing
    // behind it is an error.
    if (ok && colon != std::string::npos) ok = parseInt(text.substr(colon + 1), v.skills);
    if (!ok) {
        error = "--vice wants SLOT=LEVEL[:SKILLS], got \"" + text + "\"";
        return false;
    }
    if (v.slot < 1 || v.slot > 10 || v.level < 0 || v.level > 100000 || v.skills < -1 || v.skills > 7) {
        error = "--vice: the slot is 1 to 10, the level 0 to 100000 and SKILLS -1 to 7, got \"" + text + "\"";
        return false;
    }
    return true;
}

// Pairs a command with the exact count of numbers that must follow it. run indexes args on the
// strength of this count.
struct CommandShape {
    const char* name;
    int numbers;
};
// The names must equal the strings run compares against. Its chain of tests has no final else, so
// a name added only here would be accepted and then print nothing.
constexpr CommandShape kCommands[] = {{"stages", 2}, {"main", 2},   {"vice", 3},
                                      {"gods", 0},   {"skills", 0}, {"prepare", 0}};

// Rows a single run may print; far more than any balancing session needs.
constexpr int kMaxRows = 100000;

} // namespace

// The text is built on the first call and kept in a static, so the returned pointer stays valid
// for later calls and the caller must not free it.
const char* usage() {
    // The grant levels come from the game's own table, so the text cannot drift.
    static const std::string text =
        "usage: deepshot-econ [options] COMMAND [ARGS]\n"
        "\n"
        "Prints the economy's figures as CSV (big numbers as value:base, value in %.9g;\n"
        "with --shown as the game writes them: 1K, 12aa, 3aaa).\n"
        "\n"
        "commands:\n"
        "  stages FROM TO       hit points, coins and awards of each stage\n"
        "  main FROM TO         main cannon attack and prices at each level\n"
        "  vice SLOT FROM TO    vice cannon SLOT (1-10) at each level (0 = not built)\n"
        "  gods                 the twenty gods at their levels, then the summed attack bonus\n"
        "  skills               the three main skills and the snipe strike\n"
        "  prepare --out DIR    write the save these options describe into DIR (past the\n"
        "                       tutorial unless --guide says otherwise), for trying a stage\n"
        "\n"
        "options (applied before computing):\n"
        "  --data-dir DIR               start from the save in DIR (read from a copy; DIR is never written)\n"
        "  --stage N                    current stage (N >= 1)\n"
        "  --god ID=LEVEL               god ID (1-20) at LEVEL; repeatable\n"
        "  --vice SLOT=LEVEL[:SKILLS]   vice cannon at LEVEL with SKILLS learnt (default -1); repeatable\n"
        "  --main LEVEL                 main cannon level (raised as by play: skills 1-3 come at " +
        std::to_string(kMainSkillGrantLevels[0]) + ", " + std::to_string(kMainSkillGrantLevels[1]) + ", " +
        std::to_string(kMainSkillGrantLevels[2]) +
        ")\n"
        "  --skill ID=LEVEL             main skill ID (1-3) or the snipe strike (0) at LEVEL; levels only grow\n"
        "  --used ID=SECONDS            skill ID (0-3) started SECONDS ago (0 = just now); repeatable\n"
        "  --coins VALUE[:BASE]         the wallet, VALUE x 1000^BASE\n"
        "  --crystals N                 the crystal count\n"
        "  --guide N                    the tutorial step (prepare sets 10, past the tutorial)\n"
        "  --out DIR                    prepare: the save folder to write (created if missing)\n"
        "  --force                      prepare: change the save already in DIR\n"
        "  --shown                      big numbers as the player reads them (truncated, with\n"
        "                               their unit) instead of value:base\n"
        "  --verbose                    show the game's log lines on stderr\n"
        "  --help                       this text\n"
        "\n"
        "The vice-cannon skill table is read from the generated resources\n"
        "($DEEPSHOT_RESOURCES, or Resources/ beside this program).\n";
    return text.c_str();
}

bool parseOptions(int argc, char** argv, Options& out, std::string& error) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument whatever it looks like and moves i past it. In "--god --verbose"
        // the second word becomes the value, and parseGod then refuses it.
        auto value = [&](const char* name, std::string& v) {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // The walk goes on after --help, so a bad option elsewhere on the line is still
            // reported as an error.
            out.help = true;
        } else if (a == "--verbose") {
            out.verbose = true;
        } else if (a == "--shown") {
            out.shown = true;
        } else if (a == "--data-dir") {
            if (!value("--data-dir", v)) return false;
            // An empty dataDir means no save was given, so an empty argument is refused here
            // instead of being silently ignored.
            if (v.empty()) {
                error = "--data-dir needs a folder";
                return false;
            }
            out.dataDir = v;
        } else if (a == "--stage") {
            if (!value("--stage", v)) return false;
            // The number goes straight into out, so the last --stage on the line wins.
            if (!parseInt(v, out.stage) || out.stage < 1) {
                error = "--stage wants a stage number of 1 or more, got \"" + v + "\"";
                return false;
            }
        } else if (a == "--god") {
            GodSetting g;
            // value runs first and the || stops on its failure, so its own message is kept and the
            // parser sees v only when there is one. Repeated entries are kept in the order given.
            if (!value("--god", v) || !parseGod(v, g, error)) return false;
            out.gods.push_back(g);
        } else if (a == "--vice") {
            ViceSetting s;
            if (!value("--vice", v) || !parseVice(v, s, error)) return false;
            out.vices.push_back(s);
        } else if (a == "--main") {
            if (!value("--main", v)) return false;
            if (!parseInt(v, out.mainLevel) || out.mainLevel < 1 || out.mainLevel > 100000) {
                error = "--main wants a level of 1 to 100000, got \"" + v + "\"";
                return false;
            }
        } else if (a == "--skill") {
            SkillSetting s;
            if (!value("--skill", v) || !parseSkill(v, s, error)) return false;
            out.skills.push_back(s);
        } else if (a == "--used") {
            SkillUse u;
            if (!value("--used", v) || !parseUse(v, u, error)) return false;
            out.used.push_back(u);
        } else if (a == "--coins") {
            if (!value("--coins", v) || !parseCoins(v, out, error)) return false;
        } else if (a == "--crystals") {
            if (!value("--crystals", v)) return false;
            if (!parseInt(v, out.crystals) || out.crystals < 0) {
                error = "--crystals wants a count of 0 or more, got \"" + v + "\"";
                return false;
            }
        } else if (a == "--guide") {
            if (!value("--guide", v)) return false;
            if (!parseInt(v, out.guide) || out.guide < 0) {
                error = "--guide wants a step of 0 or more, got \"" + v + "\"";
                return false;
            }
        } else if (a == "--out") {
            if (!value("--out", v)) return false;
            // The check at the end takes an empty outDir to mean that --out is absent, so an empty
            // name has to be caught here.
            if (v.empty()) {
                error = "--out needs a folder";
                return false;
            }
            out.outDir = v;
        } else if (a == "--force") {
            out.force = true;
        } else if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9')) {
            error = "unknown option \"" + a + "\"";
            return false;
        } else {
            // Plain words, a lone dash and words such as "-5" arrive here. Treating the last as a
            // number lets "stages -5 3" fail with the message about FROM and not as an unknown
            // option.
            positional.push_back(a);
        }
    }
    // Returns before the command checks, so --help works without a command.
    if (out.help) return true;
    if (positional.empty()) {
        error = "no command given";
        return false;
    }
    out.command = positional[0];
    const CommandShape* shape = nullptr;
    for (const CommandShape& c : kCommands)
        if (out.command == c.name) shape = &c;
    if (!shape) {
        error = "unknown command \"" + out.command + "\"";
        return false;
    }
    // The command itself is the first positional and is not counted: "main 1" has one number where
    // two are needed.
    if (static_cast<int>(positional.size()) - 1 != shape->numbers) {
        error = out.command + " takes " + std::to_string(shape->numbers) + " number(s)";
        return false;
    }
    for (size_t i = 1; i < positional.size(); ++i) {
        int n = 0;
        if (!parseInt(positional[i], n)) {
            error = "\"" + positional[i] + "\" is not a whole number";
            return false;
        }
        out.args.push_back(n);
    }
    // FROM and TO are the last two numbers of the ranged commands.
    if (shape->numbers >= 2) {
        // Counting from the end leaves out SLOT: "vice 3 0 5" gives args 3, 0, 5, so from is 0 and
        // to is 5.
        const int from = out.args[out.args.size() - 2];
        const int to = out.args[out.args.size() - 1];
        // Vice cannons have a level 0, meaning not built, whereas stages and main levels start at
        // 1.
        const int lowest = out.command == "vice" ? 0 : 1;
        if (from < lowest || to < from) {
            error = out.command + ": FROM must be at least " + std::to_string(lowest) + " and TO at least FROM";
            return false;
        }
        // A range prints to - from + 1 rows, hence the >=: 1 to 100000 is exactly the limit and
        // passes, while 1 to 100001 is refused.
        if (static_cast<long long>(to) - from >= kMaxRows) {
            error = out.command + ": at most " + std::to_string(kMaxRows) + " rows at a time";
            return false;
        }
    }
    // Compares two conditions that must agree, so it fails both for prepare without --out and for
    // another command with it.
    if ((out.command == "prepare") != !out.outDir.empty()) {
        error = out.command == "prepare" ? "prepare needs --out DIR" : "--out belongs to prepare";
        return false;
    }
    // The range check above covers only the last two numbers, so SLOT needs its own. The command
    // is tested first because args is empty for commands without numbers.
    if (out.command == "vice" && (out.args[0] < 1 || out.args[0] > 10)) {
        error = "vice: SLOT is 1 to 10";
        return false;
    }
    return true;
}

} // namespace econ
