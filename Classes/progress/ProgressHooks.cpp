/*
 * Keeps three replaceable callbacks in one shared object and forwards each call to its slot.
 * Setting a slot overwrites the callback that was there.
 */
#include "progress/ProgressHooks.h"

#include <utility>

namespace {
struct Slots {
    std::function<void()> showCrit;
    std::function<void(int)> openSkillBtn;
    std::function<void(int)> reflashSkillRow;
};
// Built on first use, so a setter running during static initialisation still finds a constructed
// object.
Slots& slots() {
    static Slots s;
    return s;
}
} // namespace

void ProgressHooks::setShowCrit(std::function<void()> fn) { slots().showCrit = std::move(fn); }
void ProgressHooks::setOpenSkillBtn(std::function<void(int)> fn) { slots().openSkillBtn = std::move(fn); }
void ProgressHooks::setReflashSkillRow(std::function<void(int)> fn) { slots().reflashSkillRow = std::move(fn); }
// Replacing the whole struct means a slot added later is emptied here too.
void ProgressHooks::clear() { slots() = Slots(); }

// Each call runs a copy, so a hook may replace or clear its own slot.
void ProgressHooks::showCrit() {
    auto fn = slots().showCrit;
    if (fn) fn();
}
void ProgressHooks::openSkillBtn(int skillId) {
    auto fn = slots().openSkillBtn;
    if (fn) fn(skillId);
}
void ProgressHooks::reflashSkillRow(int skillId) {
    auto fn = slots().reflashSkillRow;
    if (fn) fn(skillId);
}
