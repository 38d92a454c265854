// CannonData: the three main skills (levels, cooldowns, running times, prices,
// effects) and the snipe strike.
//
// Skill ids 1, 2, 3 are started by the battle's skill buttons 1, 3 and 4; the
// effect functions carry the buttons' numbers (getSkill2Mul is skill 1,
// getMainSkill4CritRate skill 2, getMainSkill5CoinRate skill 3). The snipe
// strike is button 0 and has its own level and timer keys.
#include "progress/CannonData.h"

#include "progress/GodData.h"
#include "progress/ProgressHooks.h"
#include "progress/ProgressStore.h"
#include "progress/StoredRange.h"

#include "core/TextUtil.h"

#include "kelp/base/Json.h"
#include "kelp/base/Log.h"
#include "kelp/base/UserDefault.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

// The key names both the store entry and the array inside its JSON, so loadMainSkillInfo and
// SaveMainSkillInfo must share it; a renamed key leaves existing skill levels unread.
constexpr const char* kSkillRecord = "MainCannonSkillInfo";
constexpr const char* kSnipeLevel = "MainCannonSkillLevel";
constexpr const char* kSnipeClickTime = "MainCannonSkillClickTime";

struct SkillRow {
    int id;
    int nameText;
    int descText;
    float continueTime;
    float cdTime;
    int needLevel;
};
constexpr SkillRow kSkills[3] = {
    {1, 1, 0, 0.0f, 600.0f, kMainSkillGrantLevels[0]},
    {2, 5, 4, 30.0f, 1800.0f, kMainSkillGrantLevels[1]},
    {3, 7, 6, 30.0f, 3600.0f, kMainSkillGrantLevels[2]},
};

// A start time read from the save: a number the game can hold, and not more
// than a day ahead of the clock, the rule the battle's "Time" follows; one
// further ahead is stamped again with the clock (one log line).
int loadStartTime(const char* key) {
    const int stored = storedrange::loadInt("CannonData", key, 0, 0, INT_MAX);
    const int now = getcurrTime();
    if (static_cast<long long>(stored) - now <= storedrange::kStartTimeAheadLimit) return stored;
    kelp::log("CannonData: stored \"%s\" is %d s ahead of the clock; starting it at %d", key, stored - now, now);
    ProgressStore::get().setIntegerForKey(key, now);
    return now;
}

// Seconds since a start; a start ahead of the clock (set back by less than a
// day) counts as just now, so it lengthens neither cooldown nor running time.
long long secondsSince(int start) {
    const long long elapsed = static_cast<long long>(getcurrTime()) - start;
    return elapsed < 0 ? 0 : elapsed;
}

// A null from LoadString becomes an empty string here, because building a std::string from a null
// pointer is undefined.
std::string text(int id) {
    const char* t = LoadString(id);
    return t ? t : "";
}

} // namespace

// ---- persisted levels ---------------------------------------------------------

void CannonData::loadMainSkillInfo() {
    levelInfos.clear();
    const std::string json = ProgressStore::get().getStringForKey(kSkillRecord, "");
    if (json.empty()) return;
    rapidjson::Document d;
    if (const std::string why = kelp::json::parse(d, json); !why.empty()) {
        kelp::log("CannonData: stored \"%s\" %s; starting with no skill levels", kSkillRecord, why.c_str());
        return;
    }
    if (!d.IsObject() || !d.HasMember(kSkillRecord) || !d[kSkillRecord].IsArray()) {
        kelp::log("CannonData: stored \"%s\" has no \"%s\" array; starting with no skill levels", kSkillRecord,
                  kSkillRecord);
        return;
    }
    int skipped = 0;
    bool clamped = false;
    for (const auto& e : d[kSkillRecord].GetArray()) {
        if (!e.IsObject() || !e.HasMember("skillInfo") || !e["skillInfo"].IsObject()) {
            ++skipped;
            continue;
        }
        const auto& si = e["skillInfo"];
        if (!si.HasMember("skillId") || !si["skillId"].IsInt() || !si.HasMember("level") || !si["level"].IsInt()) {
            ++skipped;
            continue;
        }
        LevelInfo li;
        li.skillId = si["skillId"].GetInt();
        li.level = si["level"].GetInt();
        li.clickTime = (si.HasMember("clickTime") && si["clickTime"].IsInt()) ? si["clickTime"].GetInt() : 0;
        char what[64];
        std::snprintf(what, sizeof what, "main skill %d level", li.skillId);
        if (storedrange::clampLevel("CannonData", what, li.level, 0, storedrange::kMaxLevel)) clamped = true;
        levelInfos.push_back(li);
    }
    // Written back at once so the damaged level is reported only once.
    if (clamped) SaveMainSkillInfo();
    if (skipped > 0) kelp::log("CannonData: skipped %d malformed entries of the stored \"%s\"", skipped, kSkillRecord);
}

// Members appear in the order of the calls, which fixes the layout. Skill 1 at level 3 gives
// {"MainCannonSkillInfo":[{"skillInfo":{"skillId":1,"level":3,"clickTime":0}}]}. The whole list is
// rewritten, so entries the loader skipped disappear from the record here.
void CannonData::SaveMainSkillInfo() {
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    w.StartObject();
    w.Key(kSkillRecord);
    w.StartArray();
    for (const LevelInfo& li : levelInfos) {
        w.StartObject();
        w.Key("skillInfo");
        w.StartObject();
        w.Key("skillId");
        w.Int(li.skillId);
        w.Key("level");
        w.Int(li.level);
        w.Key("clickTime");
        w.Int(li.clickTime);
        w.EndObject();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    ProgressStore::get().setStringForKey(kSkillRecord, sb.GetString());
}

// Needs levelInfos to be loaded first, since the refresh takes the level and the number in the
// description from it.
void CannonData::buildSkillDefinitions() {
    skillInfos.clear();
    for (const SkillRow& row : kSkills) {
        MainCannonSkillInfo info;
        info.id = row.id;
        info.name = text(row.nameText);
        info.continueTime = row.continueTime;
        info.cdTime = row.cdTime;
        info.needLevel = row.needLevel;
        // The entry has to be in skillInfos before the refresh, which looks it up there by id and
        // would otherwise do nothing.
        skillInfos.push_back(info);
        refreshSkillDefinition(row.id);
    }
}

// An id without a definition is ignored, so AddMainSkillLevel can call this for whatever id it was
// given. At level 0 the descriptions carry 70, 8 and 10 for skills 1, 2 and 3.
void CannonData::refreshSkillDefinition(int id) {
    MainCannonSkillInfo* info = findSkillInfo(id);
    if (!info) return;
    info->level = GetMainSkillLevel(id);
    // The description shows the effect of the current level, so it follows
    // the level instead of staying at its start-up value.
    switch (id) {
    case 1: info->desc = formatText(LoadString(0), getSkill2Mul()); break;
    case 2: info->desc = formatText(LoadString(4), getMainSkill4CritRate()); break;
    case 3: info->desc = formatText(LoadString(6), getMainSkill5CoinRate()); break;
    default: break;
    }
}

// The pointer leads into skillInfos and is good only until that vector is cleared or grows.
MainCannonSkillInfo* CannonData::findSkillInfo(int id) {
    for (MainCannonSkillInfo& s : skillInfos)
        if (s.id == id) return &s;
    return nullptr;
}

const MainCannonSkillInfo* CannonData::findSkillInfo(int id) const {
    for (const MainCannonSkillInfo& s : skillInfos)
        if (s.id == id) return &s;
    return nullptr;
}

// A skill that is not owned counts as level 0, which the price and effect formulas rely on. If two
// entries share an id, the first one decides.
int CannonData::GetMainSkillLevel(int id) const {
    for (const LevelInfo& li : levelInfos)
        if (li.skillId == id) return li.level;
    return 0;
}

void CannonData::AddMainSkillLevel(int id, int n) {
    for (LevelInfo& li : levelInfos) {
        if (li.skillId != id) continue;
        li.level += n;
        // Landing on exactly 1 counts as gaining the skill, so the button is opened here for an
        // entry stored at level 0, just as below for a skill with no entry.
        if (li.level == 1) ProgressHooks::openSkillBtn(id);
        refreshSkillDefinition(id);
        SaveMainSkillInfo();
        NotifyMainCannonChange();
        return;
    }
    if (n == 1) ProgressHooks::openSkillBtn(id);
    levelInfos.push_back({id, n, 0});
    // Copied before the observers run so they read the new level.
    refreshSkillDefinition(id);
    SaveMainSkillInfo();
    NotifyMainCannonChange();
}

// Prices the next level, not the current one: a skill at level 4 is priced with L = 5. An unknown
// id yields {0, 0}.
BigNumInfo CannonData::getMainSkillCostByIdx(int id) {
    const int L = GetMainSkillLevel(id) + 1;
    BigNumInfo r;
    switch (id) {
    case 1: r = getCommonBigNumInfo(L, 1.0f, 1, 107000.0f, 0.025f); break;
    case 2: r = getCommonBigNumInfo(L, 1.0f, 1, 24955.0f, 5749.0f); break;
    case 3: r = getCommonBigNumInfo(L, 1.0f, 1, 2850.0f, 69624560.0f); break;
    default: return BigNumInfo{0.0f, 0};
    }
    r.value = r.value * (1.0f - godBonus(13) / 100.0f);
    // Lowered only while above one thousand: {0.9, 1} stays as it is.
    while (r.value < 1.0f && r.base > 1) {
        // One step of base stands for a factor of 1000, so {0.8, 3} becomes {800, 2}, the same
        // amount. The limit on base also ends the loop when the discount has brought the value to
        // 0.
        r.value = r.value * 1000.0f;
        r.base = r.base - 1;
    }
    return r;
}

// ---- start times and timers ------------------------------------------------------

void CannonData::SetMainCannonSkillClickTime(int id, int time) {
    // The bounds are those of clickTimes, which has seven elements; they also keep the key to a
    // single digit.
    if (id < 0 || id > 6) {
        kelp::log("CannonData: no start time slot for skill %d", id);
        return;
    }
    clickTimes[id] = time;
    char key[48];
    std::snprintf(key, sizeof key, "MainCannonSkillClickTime%d", id);
    ProgressStore::get().setIntegerForKey(key, time);
}

int CannonData::GetMainCannonSkillClickTime(int id) {
    if (id < 0 || id > 6) return 0;
    if (clickTimes[id] == -1) {
        char key[48];
        std::snprintf(key, sizeof key, "MainCannonSkillClickTime%d", id);
        clickTimes[id] = loadStartTime(key);
    }
    return clickTimes[id];
}

float CannonData::skillCooldownLeft(int id, float godPercent) {
    const MainCannonSkillInfo* def = findSkillInfo(id);
    if (!def) return 600.0f;
    const long long elapsed = secondsSince(GetMainCannonSkillClickTime(id));
    const float left = def->cdTime * (1.0f - godPercent / 100.0f) - static_cast<float>(elapsed);
    return std::max(left, 0.0f);
}

// The god numbers 2, 6 and 8 must match those in the three total functions below.
float CannonData::GetSkill1CDTime() { return skillCooldownLeft(1, godBonus(2)); }
float CannonData::GetSkill3CDTime() { return skillCooldownLeft(2, godBonus(6)); }
float CannonData::GetSkill4CDTime() { return skillCooldownLeft(3, godBonus(8)); }

float CannonData::GetSkill1TotalCDTime() { return (1.0f - godBonus(2) / 100.0f) * 600.0f; }
float CannonData::GetSkill3TotalCDTime() { return (1.0f - godBonus(6) / 100.0f) * 1800.0f; }
float CannonData::GetSkill4TotalCDTime() { return (1.0f - godBonus(8) / 100.0f) * 3600.0f; }

float CannonData::GetSkillContinueTime(int id) {
    const MainCannonSkillInfo* def = findSkillInfo(id);
    if (!def) return 600.0f;
    const long long elapsed = secondsSince(GetMainCannonSkillClickTime(id));
    const float left = def->continueTime * (godBonus(7) / 100.0f + 1.0f) - static_cast<float>(elapsed);
    return std::max(left, 0.0f);
}

// With god 7's bonus, GetSkillContinueTime can return more than this value, for example 36 against
// 30.
float CannonData::GetSkillTotalContinueTime(int id) const {
    const MainCannonSkillInfo* def = findSkillInfo(id);
    return def ? def->continueTime : 600.0f;
}

// ---- effects ---------------------------------------------------------------------------

int CannonData::getSkill2Mul() const { return (GetMainSkillLevel(1) + 1) * 70; }
// Level 0 still gives the base of 8, and level 4 gives 20; the skill's description shows the same
// figure.
int CannonData::getMainSkill4CritRate() const { return GetMainSkillLevel(2) * 3 + 8; }
int CannonData::getMainSkill5CoinRate() const { return GetMainSkillLevel(3) * 5 + 10; }

BigNumInfo CannonData::getMainSkill2Attack() {
    // Passing false lets the shot roll for a critical hit, so two calls can return different
    // results and each may trigger the effect. Take the result once per strike.
    BigNumInfo r = getMainCannonAttack(false);
    // The same factor as getSkill2Mul, 140 at level 1; change both together so the description
    // stays true.
    r.value = r.value * static_cast<float>(GetMainSkillLevel(1) * 70 + 70);
    raiseBigNum(r);
    return r;
}

// ---- snipe strike ------------------------------------------------------------------------

int CannonData::GetMainCannonPurchaseSkillLevel() {
    // Every main shot's figures ask for it; the store is read once, and a
    // damaged value is logged and mended on that read as before.
    if (snipeLevel == 0) snipeLevel = storedrange::loadInt("CannonData", kSnipeLevel, 1, 1, storedrange::kMaxLevel);
    return snipeLevel;
}

void CannonData::AddMainCannonPurchaseSkillLevel(int n) {
    const int level = GetMainCannonPurchaseSkillLevel() + n;
    ProgressStore::get().setIntegerForKey(kSnipeLevel, level);
    snipeLevel = 0; // read back: a level past the top is checked there, as it always was
}

BigNumInfo CannonData::getMainCannonSKill1Cost() {
    const int S = GetMainCannonPurchaseSkillLevel();
    BigNumInfo r = getCommonBigNumInfo(S + 1, 1.0f, 1, 130000.0f, 2434.0f);
    r.value = r.value * (1.0f - godBonus(13) / 100.0f); // no lowering follows
    return r;
}

int CannonData::getMainCannonSkillAttackMul() { return 80 * GetMainCannonPurchaseSkillLevel() + 130; }

BigNumInfo CannonData::getMainCannonSkillAttack() {
    const int S = GetMainCannonPurchaseSkillLevel();
    // Rolls for a critical hit on each call, like getMainSkill2Attack.
    BigNumInfo r = getMainCannonAttack(false);
    // Repeats the formula of getMainCannonSkillAttackMul, so level 1 gives 210 in both.
    r.value = r.value * static_cast<float>(80 * S + 130);
    raiseBigNum(r);
    return r;
}

void CannonData::SetMainCannonPurchasedSkillClickTime(int time) {
    purchasedSkillClickTime = time;
    ProgressStore::get().setIntegerForKey(kSnipeClickTime, time);
}

int CannonData::GetMainCannonPurchasedSkillClickTime() {
    if (purchasedSkillClickTime == -1) purchasedSkillClickTime = loadStartTime(kSnipeClickTime);
    return purchasedSkillClickTime;
}

float CannonData::GetSkill0TotalCDTime() { return (1.0f - godBonus(1) / 100.0f) * 600.0f; }

float CannonData::GetSkill0CDTime() {
    const long long elapsed = secondsSince(GetMainCannonPurchasedSkillClickTime());
    const float left = (1.0f - godBonus(1) / 100.0f) * 600.0f - static_cast<float>(elapsed);
    return std::max(left, 0.0f);
}
