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

/// A main skill (1-3) or the snipe strike (0) at a level.
struct SkillSetting {
    int id = 0;
    int level = 0;
};

/// A skill (0-3) started this many seconds ago.
struct SkillUse {
    int id = 0;
    int secondsAgo = 0;
};

struct Options {
    std::string command;            ///< stages, main, vice, gods, skills, prepare
    std::vector<int> args;          ///< the command's numbers
    std::string dataDir;            ///< "" = a fresh store
    int stage = 0;                  ///< 0 = leave the stored stage
    std::vector<GodSetting> gods;   ///< in the order given
    std::vector<ViceSetting> vices; ///< in the order given
    int mainLevel = 0;              ///< 0 = leave the main cannon's level
    std::vector<SkillSetting> skills;
    std::vector<SkillUse> used;
    bool setCoins = false;
    float coinValue = 0.0f; ///< the wallet, with coinBase, when setCoins
    int coinBase = 0;
    int crystals = -1;    ///< -1 = leave the crystals
    int guide = -1;       ///< -1 = leave (prepare: past the tutorial)
    std::string outDir;   ///< prepare: the save folder to write
    bool force = false;   ///< prepare: change a save already in outDir
    bool verbose = false; ///< pass the game's log lines to stderr
    bool shown = false;   ///< big numbers as the game writes them, not value:base
    bool help = false;
};

/// Parses argv; on failure returns false with the reason in `error`.
bool parseOptions(int argc, char** argv, Options& out, std::string& error);

/// The usage text.
const char* usage();

} // namespace econ
