#pragma once
// Stage entries, fish groups and the vice-cannon skill table.
#include "data/PlistWriter.h"
#include <string>
#include <vector>

namespace contentgen::data {

/// "TrackPlist/SFishGroup.plist": scripted formations.
plist::Node fishGroupsPlist();
/// "TrackPlist/SFishStage.plist": stage entries 1 and 2.
plist::Node fishStagesPlist();

/// One row of the editable skill table content/data/vice_cannon_skills.txt.
struct ViceSkill {
    int slot = 0, skillId = 0;
    int attackSelfPercent = 0, allAttack = 0, mainCritAttack = 0, mainCritAttackRate = 0, mainAttack = 0;
    int coinAdd = 0, boxCoinAdd = 0, bossAttack = 0;
    double mainTotalAttack = 0;
};

/// Parses the skill table text; false with a log line on a malformed table.
bool parseViceSkills(const std::string& text, std::vector<ViceSkill>& out);
/// "TrackPlist/ViceCannonSkillInfo.plist" from the parsed rows.
plist::Node viceSkillsPlist(const std::vector<ViceSkill>& rows);

} // namespace contentgen::data
