// The JSON progress records of the cannons: "ViceCannonSkillInfo" (vice
// cannons) and "MainCannonSkillInfo" (main skill levels). Their readers are
// private to CannonData and run when it loads, so each input is stored under
// both keys of a private in-memory store and CannonData is loaded from it.
// Checks: one record per slot, and what was read is written and read back
// unchanged.
#include "FuzzSupport.h"

#include "kelp/base/UserDefault.h"
#include "progress/CannonData.h"
#include "progress/ProgressStore.h"

namespace {

kelp::UserDefault& store() {
    static kelp::UserDefault* s = [] {
        auto* u = new kelp::UserDefault(":memory:");
        ProgressStore::use(u);
        return u;
    }();
    return *s;
}

bool sameCannons(const std::vector<CannonInfo>& a, const std::vector<CannonInfo>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].idx != b[i].idx || a[i].level != b[i].level || a[i].skillIdx != b[i].skillIdx ||
            a[i].recast != b[i].recast || a[i].destroyTime != b[i].destroyTime)
            return false;
    return true;
}

bool sameSkills(const std::vector<LevelInfo>& a, const std::vector<LevelInfo>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].skillId != b[i].skillId || a[i].level != b[i].level || a[i].clickTime != b[i].clickTime) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    fuzz::scratchDir(); // no tables or strings: the records alone
    const std::string record(reinterpret_cast<const char*>(data), size);
    kelp::UserDefault& s = store();
    s.setStringForKey("ViceCannonSkillInfo", record);
    s.setStringForKey("MainCannonSkillInfo", record);
    ProgressStore::releaseAll();

    CannonData* cannons = CannonData::getInstance();
    const std::vector<CannonInfo> vice = cannons->getCannonInfoList();
    const std::vector<LevelInfo> skills = cannons->getMainCannonInfo().levelInfos;
    for (size_t i = 0; i < vice.size(); ++i)
        for (size_t j = i + 1; j < vice.size(); ++j) FUZZ_CHECK(vice[i].idx != vice[j].idx);
    for (int slot = 0; slot <= 11; ++slot) (void)cannons->getViceCannonLevel(slot);
    for (int id = 0; id <= 4; ++id) (void)cannons->GetMainSkillLevel(id);

    cannons->SaveViceCannonInfo();
    cannons->SaveMainSkillInfo();
    ProgressStore::releaseAll();
    cannons = CannonData::getInstance();
    FUZZ_CHECK(sameCannons(vice, cannons->getCannonInfoList()));
    FUZZ_CHECK(sameSkills(skills, cannons->getMainCannonInfo().levelInfos));
    ProgressStore::releaseAll();
    return 0;
}
