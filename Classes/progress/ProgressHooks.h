#pragma once
// Calls from the progress rules into screens that may not exist: the battle
// layer installs showCrit and openSkillBtn when it is built, the upgrade
// screen installs reflashSkillRow; each clears its slots when it goes away.
// An empty slot makes the call do nothing, so progress works (and is tested)
// without any screen and never depends on battle or UI code.
#include <functional>

class ProgressHooks {
public:
    /// GameLayer::ShowCrit: a critical hit was rolled.
    static void setShowCrit(std::function<void()> fn);
    /// GameLayer::OpenSkillBtn(id): main skill id reached level 1.
    static void setOpenSkillBtn(std::function<void(int)> fn);
    /// BattleTabNode::ReflashDataAndNodeBySkillIdx(id): refresh that skill's row.
    static void setReflashSkillRow(std::function<void(int)> fn);
    /// Empties every slot.
    static void clear();

    static void showCrit();
    static void openSkillBtn(int skillId);
    static void reflashSkillRow(int skillId);
};
