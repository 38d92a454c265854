// CannonData: the vice cannons (slots 1 to 10) — their persisted record,
// prices, attack, learnt skills and repair state.
#include "progress/CannonData.h"

#include "progress/GodData.h"
#include "progress/ProgressStore.h"
#include "progress/StoredRange.h"

#include "defs/ViceCannonSkillInfoCache.h"

#include "core/TextUtil.h"

#include "kelp/base/Json.h"
#include "kelp/base/Log.h"
#include "kelp/base/UserDefault.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdio>

namespace {

// Vice cannon slots: 1 to 10.
constexpr int kViceSlotCount = 10;

// Serves both as the store key and as the name of the array inside the saved JSON. Load and save
// share it, so changing it makes records already stored unreadable.
constexpr const char* kViceRecord = "ViceCannonSkillInfo";

// Per slot 1..10. Slot 10's cost is 14200002 and the result is then x10.
constexpr int kCostMultiplier[10] = {1, 4, 18, 90, 496, 3224, 29021, 348262, 5920111, 14200002};
// Indexed by slot - 1. The last entry equals kOtherSlotAttackMultiplier, so a slot outside 1 to 10
// attacks with slot 10's multiplier.
constexpr int kAttackMultiplier[10] = {1, 4, 16, 64, 275, 1376, 9632, 86688, 1040256, 18724608};
constexpr int kOtherSlotAttackMultiplier = 18724608;

// Level a slot needs for skill k (index k - 1), which is also the level its price is taken at.
constexpr int kSkillLevelNeeded[7] = {10, 25, 50, 100, 200, 400, 800};

int attackMultiplier(int slot) {
    return (slot >= 1 && slot <= 10) ? kAttackMultiplier[slot - 1] : kOtherSlotAttackMultiplier;
}

const std::vector<ViceCannonSkillInfoItem*>& skillItems(int slot) {
    return ViceCannonSkillInfoCache::sharedCache()->getViceCannonSkillInfoById(slot);
}

} // namespace

// Returns a pointer into cannonInfos, or null for a slot with no entry. Don't keep it across a
// change that adds or removes entries.
const CannonInfo* CannonData::findCannon(int slot) const {
    for (const CannonInfo& c : cannonInfos)
        if (c.idx == slot) return &c;
    return nullptr;
}

CannonInfo* CannonData::findCannon(int slot) {
    for (CannonInfo& c : cannonInfos)
        if (c.idx == slot) return &c;
    return nullptr;
}

// ---- record -----------------------------------------------------------------------

void CannonData::loadViceCannonInfo() {
    // Cleared before anything can fail, so each early return leaves no cannons, and the duplicate
    // check below compares only entries from this load.
    cannonInfos.clear();
    const std::string json = ProgressStore::get().getStringForKey(kViceRecord, "");
    if (json.empty()) {
        // The game never writes an empty record: this one was cut or cleared.
        if (ProgressStore::get().hasKey(kViceRecord))
            kelp::log("CannonData: stored \"%s\" is empty; starting with no vice cannons", kViceRecord);
        return;
    }
    rapidjson::Document d;
    // parse returns an empty string on success and otherwise the reason, which goes straight into
    // the log line.
    if (const std::string why = kelp::json::parse(d, json); !why.empty()) {
        kelp::log("CannonData: stored \"%s\" %s; starting with no vice cannons", kViceRecord, why.c_str());
        return;
    }
    if (!d.IsObject() || !d.HasMember(kViceRecord) || !d[kViceRecord].IsArray()) {
        kelp::log("CannonData: stored \"%s\" has no \"%s\" array; starting with no vice cannons", kViceRecord,
                  kViceRecord);
        return;
    }
    int skipped = 0;
    bool clamped = false;
    for (const auto& e : d[kViceRecord].GetArray()) {
        if (!e.IsObject() || !e.HasMember("skillInfo") || !e["skillInfo"].IsObject()) {
            ++skipped;
            continue;
        }
        const auto& si = e["skillInfo"];
        // All four members must be present as ints. The test after the loop checks this flag
        // first, so GetInt on "idx" is reached only when it holds an int.
        bool complete = true;
        for (const char* member : {"level", "skillIdx", "idx", "recast"})
            if (!si.HasMember(member) || !si[member].IsInt()) complete = false;
        // One record per slot: a second one would be counted in the sums
        // while every look-up by slot saw only the first.
        if (!complete || findCannon(si["idx"].GetInt())) {
            ++skipped;
            continue;
        }
        // Keeps loaded slots within the range getAllAttack can record as bits of its mask.
        if (si["idx"].GetInt() < 1 || si["idx"].GetInt() > kViceSlotCount) {
            kelp::log("CannonData: stored \"%s\" has vice cannon slot %d, outside 1-%d; skipped", kViceRecord,
                      si["idx"].GetInt(), kViceSlotCount);
            ++skipped;
            continue;
        }
        CannonInfo c;
        c.level = si["level"].GetInt();
        c.skillIdx = si["skillIdx"].GetInt();
        c.idx = si["idx"].GetInt();
        c.recast = si["recast"].GetInt();
        // Unlike the four members above, this one is optional. A missing time becomes 0, which
        // isViceCannonInRepair sees as destroyed at clock zero, so the slot is usable once the
        // clock reads more than the repair time.
        c.destroyTime = (si.HasMember("destroyTime") && si["destroyTime"].IsInt()) ? si["destroyTime"].GetInt() : 0;
        char what[64];
        std::snprintf(what, sizeof what, "vice cannon %d level", c.idx);
        if (storedrange::clampLevel("CannonData", what, c.level, 0, storedrange::kMaxLevel)) clamped = true;
        cannonInfos.push_back(c);
    }
    // Written back at once so the damaged level is reported only once.
    if (clamped) SaveViceCannonInfo();
    // Skipping alone writes nothing back. The bad entries stay in the store, and are reported
    // again on the next load, until some save rebuilds the record from cannonInfos without them.
    if (skipped > 0) kelp::log("CannonData: skipped %d malformed entries of the stored \"%s\"", skipped, kViceRecord);
}

// Rewrites the whole record from cannonInfos. The nesting, an array of objects each holding a
// "skillInfo" object, and the member names must match what loadViceCannonInfo checks, or the
// entries are skipped on the next load.
void CannonData::SaveViceCannonInfo() {
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    w.StartObject();
    w.Key(kViceRecord);
    w.StartArray();
    for (const CannonInfo& c : cannonInfos) {
        w.StartObject();
        w.Key("skillInfo");
        w.StartObject();
        w.Key("level");
        w.Int(c.level);
        w.Key("skillIdx");
        w.Int(c.skillIdx);
        w.Key("idx");
        w.Int(c.idx);
        w.Key("recast");
        w.Int(c.recast);
        w.Key("destroyTime");
        w.Int(c.destroyTime);
        w.EndObject();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    ProgressStore::get().setStringForKey(kViceRecord, sb.GetString());
}

int CannonData::getViceCannonLevel(int slot) const {
    const CannonInfo* c = findCannon(slot);
    return c ? c->level : 0;
}

int CannonData::GetViceCannonRecastTime(int slot) const {
    const CannonInfo* c = findCannon(slot);
    return c ? c->recast : 0;
}

// ---- prices -------------------------------------------------------------------------------

BigNumInfo CannonData::getBaseViceCannonCost(int level, int multiplier) {
    BigNumInfo r = getCommonBigNumInfo(level, 0.0721f, 10, 2.718f, 46.81f);
    // God 13 is a percentage off: with a bonus of 20, slot 3's multiplier of 18 becomes 18 * 0.8 =
    // 14.4 before it scales the level's price.
    r.value = (static_cast<float>(multiplier) * (1.0f - godBonus(13) / 100.0f)) * r.value;
    raiseBigNum(r);
    return r;
}

BigNumInfo CannonData::getViceCannonCostByLevelAndIdx(int level, int slot) {
    if (slot >= 1 && slot <= 9) return getBaseViceCannonCost(level, kCostMultiplier[slot - 1]);
    if (slot == 10) {
        BigNumInfo r = getBaseViceCannonCost(level, kCostMultiplier[9]);
        r.value = r.value * 10.0f;
        raiseBigNum(r);
        return r;
    }
    return BigNumInfo{0.0f, 0};
}

BigNumInfo CannonData::getViceCannonCost(int slot) {
    const CannonInfo* c = findCannon(slot);
    // The price is that of the level about to be bought: a cannon at level 24 is priced at 25, and
    // a slot without an entry at level 1.
    return getViceCannonCostByLevelAndIdx(c ? c->level + 1 : 1, slot);
}

const CannonData::LevelSums& CannonData::viceSums(int slot) {
    static const LevelSums none{};
    // Keeps the array access below in bounds; viceLevelSums is indexed by the slot itself, not
    // slot - 1. Other slots share one default result.
    if (slot < 1 || slot > 10) return none;
    LevelSums& m = viceLevelSums[slot];
    const CannonInfo* c = findCannon(slot);
    const int next = c ? c->level + 1 : 1;
    // Besides the slot, a price depends only on the level and god 13, so both are passed along
    // with the pricing callback. If prices come to depend on anything else, it has to be passed
    // here too.
    m.update(next, godBonus(13), [this, slot](int level) { return getViceCannonCostByLevelAndIdx(level, slot); });
    return m;
}

BigNumInfo CannonData::getViceTenCannonCost(int slot) { return viceSums(slot).ten; }

BigNumInfo CannonData::getViceHundredCannonCost(int slot) { return viceSums(slot).hundred; }

int CannonData::GetStudySkillId(int slot) const {
    const CannonInfo* c = findCannon(slot);
    const int s = c ? c->skillIdx : -1;
    const int level = c ? c->level : 0;
    // Must come before the table look-up: skill 7 uses the last entry, so an eighth would read
    // past the end.
    if (s >= 7) return -1;
    // Both -1 and 0 mean nothing learnt yet, so skill 1 is next. With skillIdx 2 the next is skill
    // 3, which needs level 50: at level 49 the result is -1, at 50 it is 3.
    const int next = s <= 0 ? 1 : s + 1;
    return level >= kSkillLevelNeeded[next - 1] ? next : -1;
}

BigNumInfo CannonData::getViceCannonSkillCost(int slot) {
    const CannonInfo* c = findCannon(slot);
    const int s = c ? c->skillIdx : -1;
    // The price follows the level the skill requires, not the cannon's own level. With skillIdx 2
    // it is the slot's level 50 price times 5.5, even if the cannon is at level 90. Once all seven
    // are learnt, level 0 is used so the table isn't read past its end.
    const int priceLevel = s >= 7 ? 0 : kSkillLevelNeeded[(s <= 0 ? 1 : s + 1) - 1];
    BigNumInfo r = getViceCannonCostByLevelAndIdx(priceLevel, slot);
    r.value = r.value * 5.5f;
    raiseBigNum(r);
    return r;
}

// ---- attack ----------------------------------------------------------------------------------

BigNumInfo CannonData::getBaseViceCannonAttack(int level, int multiplier, int recast) {
    // With no bonuses, level 1 gives n = 2 and 0.0168 + 0.046 + 4.2151, about 4.28; slot 2 then
    // multiplies it by 4 to about 17.1.
    const double n = static_cast<double>(level) + 1.0;
    // God 18 is a percentage, while getTotalAttackAdded is a plain fraction where 0.5 means half
    // as much again. Both scale only the cubic term, so they matter little at low levels and
    // dominate at high ones.
    const float g18Factor = godBonus(18) / 100.0f + 1.0f;
    const float gsumFactor = GodData::sharedCache()->getTotalAttackAdded() + 1.0f;
    // The polynomial in double, rounded to float after each term; the three
    // terms are summed before the first normalisation.
    float a = static_cast<float>(n * n * n * 0.0021 * static_cast<double>(g18Factor) * static_cast<double>(gsumFactor));
    a = static_cast<float>(static_cast<double>(a) + n * n * 0.0115);
    a = static_cast<float>(static_cast<double>(a) + (n * 4.9588 - 5.7025));
    BigNumInfo r{a, 0};
    raiseBigNum(r);
    r.value = r.value * static_cast<float>(multiplier);
    raiseBigNum(r);
    if (recast > 0) {
        // Each recast multiplies the attack by 1.3, compounding: two recasts give 1.69.
        r.value = r.value * static_cast<float>(std::pow(1.3, static_cast<double>(recast)));
        raiseBigNum(r);
    }
    return r;
}

BigNumInfo CannonData::viceAttackAtLevel(int slot, int level, int recast) {
    BigNumInfo r = getBaseViceCannonAttack(level, attackMultiplier(slot), recast);
    const int all = getAllAttack();
    // The slot's own percentage and the all-attack percentage are added before they multiply. With
    // 20 and 10 the factor is 1.30, and the second step below brings it to 1.30 * 1.10 = 1.43.
    r.value = r.value * (static_cast<float>(getTotalAttackSelfPercent(slot) + all) / 100.0f + 1.0f);
    raiseBigNum(r);
    // The all-attack bonus counts twice for vice cannons.
    r.value = r.value * (static_cast<float>(all) / 100.0f + 1.0f);
    raiseBigNum(r);
    return r;
}

BigNumInfo CannonData::getViceCannonAttack(int slot) {
    const CannonInfo* c = findCannon(slot);
    // The formula must not run at level 0: with n = 1 and no bonuses it gives about -0.73, a
    // negative attack.
    if (!c || c->level <= 0) return BigNumInfo{0.0f, 0};
    return viceAttackAtLevel(slot, c->level, c->recast);
}

BigNumInfo CannonData::getTotalViceCannonAttack() {
    BigNumInfo sum{0.0f, 0};
    // Each entry is looked up again by its slot, so the total is right only while cannonInfos
    // holds one entry per slot.
    for (const CannonInfo& c : cannonInfos) sum = addResult(sum, getViceCannonAttack(c.idx));
    return sum;
}

BigNumInfo CannonData::getNextViceCannonAddedAttack(int slot) {
    const CannonInfo* c = findCannon(slot);
    // Level and recast are passed in, so a level not yet bought goes through the same formula as
    // the current one. The skills learnt now apply to both sides of the difference.
    const BigNumInfo next = viceAttackAtLevel(slot, c ? c->level + 1 : 1, c ? c->recast : 0);
    return subResult(next, getViceCannonAttack(slot));
}

BigNumInfo CannonData::getNextTenViceCannonAddedAttack(int slot) {
    const CannonInfo* c = findCannon(slot);
    const BigNumInfo next = viceAttackAtLevel(slot, c ? c->level + 10 : 1, c ? c->recast : 0);
    return subResult(next, getViceCannonAttack(slot));
}

BigNumInfo CannonData::getNextHundredViceCannonAddedAttack(int slot) {
    const CannonInfo* c = findCannon(slot);
    const BigNumInfo next = viceAttackAtLevel(slot, c ? c->level + 100 : 1, c ? c->recast : 0);
    return subResult(next, getViceCannonAttack(slot));
}

// ---- learnt skill sums ---------------------------------------------------------------------

int CannonData::getTotalAttackSelfPercent(int slot) const {
    const CannonInfo* c = findCannon(slot);
    const int s = c ? c->skillIdx : -1;
    int sum = 0;
    for (const ViceCannonSkillInfoItem* item : skillItems(slot))
        if (item->skillId >= 1 && item->skillId <= s - 1) sum += item->attackSelfPercent;
    return sum;
}

// A slot's items count in full once it has learnt at least one skill.
int CannonData::getAllAttack() const {
    // Every vice attack figure asks this; the sum is kept for the slots
    // that have learnt a skill and the table it was read from.
    unsigned learnt = 0;
    for (const CannonInfo& c : cannonInfos) {
        if (c.skillIdx <= 0) continue;
        // A slot outside the range has no bit in the mask, and a shift by the full width of
        // unsigned or more is undefined. The sum is then worked out afresh and not kept.
        if (c.idx < 1 || c.idx > kViceSlotCount) return sumAllAttack();
        learnt |= 1u << c.idx;
    }
    // The sum depends only on which slots have learnt something and on the table's contents. Slots
    // 1 and 3 give the mask 2 + 8 = 10; a level gained or a further skill in slot 3 leaves it
    // unchanged, so no method has to reset the kept sum.
    const unsigned table = ViceCannonSkillInfoCache::generation();
    if (allAttackKept.learnt != learnt || allAttackKept.table != table || !allAttackKept.valid)
        allAttackKept = KeptAllAttack{true, learnt, table, sumAllAttack()};
    return allAttackKept.sum;
}

// If this starts to depend on anything beyond skillIdx > 0 and the table, getAllAttack must
// compare that as well, or it will return an outdated sum.
int CannonData::sumAllAttack() const {
    int sum = 0;
    for (const CannonInfo& c : cannonInfos)
        if (c.skillIdx > 0)
            for (const ViceCannonSkillInfoItem* item : skillItems(c.idx)) sum += item->allAttack;
    return sum;
}

// Follows the same rule as sumAllAttack, as do the three sums after it, but each is added up anew
// on every call.
int CannonData::getMainAttack() const {
    int sum = 0;
    for (const CannonInfo& c : cannonInfos)
        if (c.skillIdx > 0)
            for (const ViceCannonSkillInfoItem* item : skillItems(c.idx)) sum += item->mainAttack;
    return sum;
}

int CannonData::getMainCritAttack() const {
    int sum = 0;
    for (const CannonInfo& c : cannonInfos)
        if (c.skillIdx > 0)
            for (const ViceCannonSkillInfoItem* item : skillItems(c.idx)) sum += item->mainCritAttack;
    return sum;
}

int CannonData::getMainCritAttackRate() const {
    int sum = 0;
    for (const CannonInfo& c : cannonInfos)
        if (c.skillIdx > 0)
            for (const ViceCannonSkillInfoItem* item : skillItems(c.idx)) sum += item->mainCritAttackRate;
    return sum;
}

float CannonData::getMainTotalAttack() const {
    float sum = 0.0f;
    for (const CannonInfo& c : cannonInfos)
        if (c.skillIdx > 0)
            for (const ViceCannonSkillInfoItem* item : skillItems(c.idx)) sum += item->mainTotalAttack;
    return sum;
}

// ---- changes ------------------------------------------------------------------------------------

void CannonData::AddViceCannonLevel(int slot, int n) {
    if (CannonInfo* c = findCannon(slot)) {
        // Changed and saved before observers are told, so whatever they read back already has the
        // new level.
        c->level += n;
        SaveViceCannonInfo();
        NotifyCannonChange(slot);
        return;
    }
    CannonInfo c;
    c.idx = slot;
    c.level = n;
    // Marks a slot that has never learnt a skill; the skill sums and GetStudySkillId treat it like
    // 0.
    c.skillIdx = -1;
    cannonInfos.push_back(c);
    SaveViceCannonInfo();
    // Change observers first: the panels refresh before the battle places the new cannon.
    NotifyCannonChange(slot);
    NotifyCannonAdd(slot);
}

// Skills are learnt strictly in order, so the skill number passed in is ignored and the count just
// goes up by one. Level and price are for the caller to check beforehand. A slot without an entry
// is left alone, with no save and no notice.
void CannonData::AddViceCannonSkill(int slot, int /*skill*/) {
    CannonInfo* c = findCannon(slot);
    if (!c) return;
    // -1 ("never learnt") counts as 0, so the first skill learnt makes 1.
    c->skillIdx = (c->skillIdx < 0 ? 0 : c->skillIdx) + 1;
    SaveViceCannonInfo();
    NotifyCannonChange(slot);
}

// Sets a slot outright and saves, but tells no observers, so a caller that needs the display
// refreshed must do that itself. A level of 0 or less removes the entry. An existing entry keeps
// its recast and destroyTime; a new one gets the defaults.
void CannonData::SetViceCannonRecord(int slot, int level, int skillIdx) {
    if (level <= 0) {
        for (auto it = cannonInfos.begin(); it != cannonInfos.end(); ++it) {
            if (it->idx == slot) {
                // The erase invalidates the iterator, so the loop has to stop here; with one entry
                // per slot there is nothing more to find.
                cannonInfos.erase(it);
                break;
            }
        }
    } else if (CannonInfo* c = findCannon(slot)) {
        c->level = level;
        c->skillIdx = skillIdx;
    } else {
        CannonInfo added;
        added.idx = slot;
        added.level = level;
        added.skillIdx = skillIdx;
        cannonInfos.push_back(added);
    }
    SaveViceCannonInfo();
}

// ---- repair ---------------------------------------------------------------------------------------

float CannonData::GetBuildViceCannonTime() {
    // A negative value means not worked out yet. After that the kept time is returned, so a change
    // in god 15 shows only once ReGetBuildViceCannonTime is called.
    if (buildViceCannonTime < 0.0f) return ReGetBuildViceCannonTime();
    return buildViceCannonTime;
}

// Recalculates and overwrites the kept time, in seconds. A god 15 bonus of 25 gives 43200 * 0.75 =
// 32400, or nine hours.
float CannonData::ReGetBuildViceCannonTime() {
    // Twelve hours, shortened by god 15.
    buildViceCannonTime = 43200.0f * (1.0f - godBonus(15) / 100.0f);
    return buildViceCannonTime;
}

bool CannonData::isViceCannonInRepair(int slot) {
    const CannonInfo* c = findCannon(slot);
    if (!c) return false;
    // Widened before subtracting, because destroyTime can be any int from the save and the
    // difference might not fit in an int.
    const long long since = static_cast<long long>(getcurrTime()) - c->destroyTime;
    // The repair time is cut to whole seconds and the comparison is strict: with 32400 seconds,
    // the slot is in repair at 32399 and ready at 32400.
    return since < static_cast<long long>(static_cast<int>(GetBuildViceCannonTime()));
}
