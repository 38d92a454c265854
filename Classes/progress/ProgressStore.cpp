/*
 * Picks the key-value store that progress code reads and writes, and drops the singletons that
 * cache its values.
 */
#include "progress/ProgressStore.h"

#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "progress/GodData.h"
#include "progress/HuaFeiData.h"
#include "progress/StageChange.h"
#include "progress/StageData.h"

#include "kelp/base/UserDefault.h"

namespace {
kelp::UserDefault* g_store = nullptr;
}

// Chosen on each call, so a store set by use() serves the very next access.
kelp::UserDefault& ProgressStore::get() { return g_store ? *g_store : kelp::UserDefault::getInstance(); }

void ProgressStore::use(kelp::UserDefault* store) { g_store = store; }

void ProgressStore::releaseAll() {
    GameData::destroy();
    CannonData::destroy();
    GodData::destroy();
    StageData::destroy();
    StageChange::destroy();
    HuaFeiData::destroy();
}
