#include "EconOptions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace econ {
namespace {

// Whole decimal integer, nothing else (no spaces, no trailing text).
bool parseInt(const std::string& text, int& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || end == text.c_str() || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

bool parseGod(const std::string& text, GodSetting& g, std::string& error) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos || !parseInt(text.substr(0, eq), g.id) || !parseInt(text.substr(eq + 1), g.level)) {
        error = "--god wants ID=LEVEL, got \"" + text + "\"";
        return false;
    }
    if (g.id < 1 || g.id > 20 || g.level < 0 || g.level > 1000) {
        error = "--god: the id is 1 to 20 and the level 0 to 1000, got \"" + text + "\"";
        return false;
    }
    return true;
}

bool parseVice(const std::string& text, ViceSetting& v, std::string& error) {
    const size_t eq = text.find('=');
    const size_t colon = text.find(':', eq == std::string::npos ? 0 : eq);
    bool ok = eq != std::string::npos && parseInt(text.substr(0, eq), v.slot);
    if (ok) {
        const std::string level = text.substr(eq + 1, colon == std::string::npos ? std::string::npos : colon - eq - 1);
        ok = parseInt(level, v.level);
    }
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

struct CommandShape {
    const char* name;
    int numbers;
};
constexpr CommandShape kCommands[] = {{"stages", 2}, {"main", 2}, {"vice", 3}, {"gods", 0}, {"skills", 0}};

// Rows a single run may print; far more than any balancing session needs.
constexpr int kMaxRows = 100000;

} // namespace

const char* usage() {
    return "usage: deepshot-econ [options] COMMAND [ARGS]\n"
           "\n"
           "Prints the economy's figures as CSV (big numbers as value:base, value in %.9g).\n"
           "\n"
           "commands:\n"
           "  stages FROM TO       hit points, coins and awards of each stage\n"
           "  main FROM TO         main cannon attack and prices at each level\n"
           "  vice SLOT FROM TO    vice cannon SLOT (1-10) at each level (0 = not built)\n"
           "  gods                 the twenty gods at their levels, then the summed attack bonus\n"
           "  skills               the three main skills and the snipe strike\n"
           "\n"
           "options (applied before computing):\n"
           "  --data-dir DIR               start from the save in DIR (read from a copy; DIR is never written)\n"
           "  --stage N                    current stage (N >= 1)\n"
           "  --god ID=LEVEL               god ID (1-20) at LEVEL; repeatable\n"
           "  --vice SLOT=LEVEL[:SKILLS]   vice cannon at LEVEL with SKILLS learnt (default -1); repeatable\n"
           "  --verbose                    show the game's log lines on stderr\n"
           "  --help                       this text\n"
           "\n"
           "The vice-cannon skill table is read from the generated resources\n"
           "($DEEPSHOT_RESOURCES, or Resources/ beside this program).\n";
}

bool parseOptions(int argc, char** argv, Options& out, std::string& error) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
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
            out.help = true;
        } else if (a == "--verbose") {
            out.verbose = true;
        } else if (a == "--data-dir") {
            if (!value("--data-dir", v)) return false;
            if (v.empty()) {
                error = "--data-dir needs a folder";
                return false;
            }
            out.dataDir = v;
        } else if (a == "--stage") {
            if (!value("--stage", v)) return false;
            if (!parseInt(v, out.stage) || out.stage < 1) {
                error = "--stage wants a stage number of 1 or more, got \"" + v + "\"";
                return false;
            }
        } else if (a == "--god") {
            GodSetting g;
            if (!value("--god", v) || !parseGod(v, g, error)) return false;
            out.gods.push_back(g);
        } else if (a == "--vice") {
            ViceSetting s;
            if (!value("--vice", v) || !parseVice(v, s, error)) return false;
            out.vices.push_back(s);
        } else if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9')) {
            error = "unknown option \"" + a + "\"";
            return false;
        } else {
            positional.push_back(a);
        }
    }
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
        const int from = out.args[out.args.size() - 2];
        const int to = out.args[out.args.size() - 1];
        const int lowest = out.command == "vice" ? 0 : 1;
        if (from < lowest || to < from) {
            error = out.command + ": FROM must be at least " + std::to_string(lowest) + " and TO at least FROM";
            return false;
        }
        if (static_cast<long long>(to) - from >= kMaxRows) {
            error = out.command + ": at most " + std::to_string(kMaxRows) + " rows at a time";
            return false;
        }
    }
    if (out.command == "vice" && (out.args[0] < 1 || out.args[0] > 10)) {
        error = "vice: SLOT is 1 to 10";
        return false;
    }
    return true;
}

} // namespace econ
