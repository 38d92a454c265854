/*
 * Runs the wave cycle: step() adds elapsed time and moves between types, while SetStageType()
 * forces one from outside. Both raise a change flag that stays up until SetStageTypeChange()
 * lowers it. The global type is a separate channel that step() does not touch.
 */
#include "progress/StageChange.h"

namespace {
StageChange* g_stageChange = nullptr;
}

StageChange* StageChange::sharedStageChangeCache() {
    if (!g_stageChange) g_stageChange = new StageChange();
    return g_stageChange;
}

void StageChange::destroy() {
    delete g_stageChange;
    g_stageChange = nullptr;
}

void StageChange::SetStageType(StageType t) {
    prevStageType = stageType;
    stageType = t;
    timer = 0.0f;
    stageTypeChange = true;
}

void StageChange::SetGlobalStageType(StageType t) {
    globalStageType = t;
    // Setting STAGE_NONE also withdraws a pending event.
    globalStageTypeChange = (t != STAGE_NONE);
}

void StageChange::step(float dt) {
    timer += dt;
    switch (stageType) {
    case STAGE_NORMAL:
        // The overshoot is dropped: leaving at 300.2 s restarts the timer at 0, not 0.2.
        if (timer > 300.0f) {
            timer = 0.0f;
            prevStageType = STAGE_NORMAL;
            stageType = STAGE_CLEAR;
            stageTypeChange = true;
        }
        break;
    case STAGE_SPECIAL:
        if (timer > 50.0f) {
            timer = 0.0f;
            prevStageType = STAGE_SPECIAL;
            stageType = STAGE_NORMAL;
            stageTypeChange = true;
        }
        break;
    case STAGE_CLEAR:
        // The timer runs on, so the special wave ends 50 s after the clear began.
        prevStageType = STAGE_CLEAR;
        stageType = STAGE_SPECIAL;
        stageTypeChange = true;
        break;
    default: break;
    }
}
