/*
 * Keeps one stage number in memory after its first read from the store, and writes each change
 * through to it.
 */
#include "progress/HuaFeiData.h"

#include "progress/ProgressStore.h"
#include "progress/StoredRange.h"

#include "kelp/base/UserDefault.h"

#include <climits>

namespace {
HuaFeiData* g_huaFeiData = nullptr;
constexpr const char* kLastStageId = "huafeiLastStageId";
} // namespace

HuaFeiData* HuaFeiData::getInstance() {
    if (!g_huaFeiData) g_huaFeiData = new HuaFeiData();
    return g_huaFeiData;
}

void HuaFeiData::destroy() {
    delete g_huaFeiData;
    g_huaFeiData = nullptr;
}

int HuaFeiData::getLastStageId() {
    // Only -1 triggers a read, so setting -1 would make the next call load the stored value again.
    if (lastStageId == -1) lastStageId = storedrange::loadInt("HuaFeiData", kLastStageId, 0, 0, storedrange::kMaxStage);
    return lastStageId;
}

void HuaFeiData::setLastStageId(int id) {
    lastStageId = id;
    ProgressStore::get().setIntegerForKey(kLastStageId, id);
}
