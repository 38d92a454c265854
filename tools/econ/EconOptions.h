#pragma once
// Command line of deepshot-econ, parsed without touching any game state.
#include <string>
#include <vector>

namespace econ {

struct GodSetting {
    int id = 0;
    int level = 0;
};

struct ViceSetting {
    int slot = 0;
    int level = 0;
    int skills = -1; ///< learnt-skill count; -1 = never learnt one
};

struct Options {
    std::string command;            ///< stages, main, vice, gods, skills
    std::vector<int> args;          ///< the command's numbers
    std::string dataDir;            ///< "" = a fresh store
    int stage = 0;                  ///< 0 = leave the stored stage
    std::vector<GodSetting> gods;   ///< in the order given
    std::vector<ViceSetting> vices; ///< in the order given
    bool verbose = false;           ///< pass the game's log lines to stderr
    bool help = false;
};

/// Parses argv; on failure returns false with the reason in `error`.
bool parseOptions(int argc, char** argv, Options& out, std::string& error);

/// The usage text.
const char* usage();

} // namespace econ
