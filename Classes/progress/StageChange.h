#pragma once
// What kind of wave the battle is playing. The cycle runs by itself —
// normal (300 s) -> clear (one step) -> special (50 s) -> normal — and the
// battle interrupts it around bosses. Nothing here is stored.
enum StageType {
    STAGE_NORMAL = 1,      ///< random shoals keep coming
    STAGE_SPECIAL = 2,     ///< scripted wave (stage entry 1) and the phone-credit fish
    STAGE_CLEAR = 3,       ///< every shoal is driven off; lasts one step
    STAGE_BOSS = 4,        ///< a boss the player called is being fought
    STAGE_SPECIAL2 = 5,    ///< plays stage entry 2; treated like 4 when a boss is announced
    STAGE_BOSS_COMING = 6, ///< global: a boss was announced, the battle must set it up
    STAGE_NONE = 7,        ///< global: nothing pending
};

class StageChange {
public:
    static StageChange* sharedStageChangeCache();
    static void destroy();

    StageType GetStageType() const { return stageType; }
    StageType GetPrevStageType() const { return prevStageType; }
    /// Switches type, restarts the timer and flags the change.
    void SetStageType(StageType t);
    bool IsStageTypeChange() const { return stageTypeChange; }
    /// The battle reacted to the change: clears the flag.
    void SetStageTypeChange() { stageTypeChange = false; }
    StageType GetGlobalStageType() const { return globalStageType; }
    void SetGlobalStageType(StageType t);
    bool IsGlobalStageTypeChange() const { return globalStageTypeChange; }
    /// Advances the timer by dt seconds and runs the automatic cycle.
    void step(float dt);
    float getTimer() const { return timer; }

private:
    StageChange() = default;

    float timer = 0.0f; ///< seconds in the current type
    StageType prevStageType = STAGE_NONE;
    StageType stageType = STAGE_NORMAL;
    StageType globalStageType = STAGE_NONE;
    bool stageTypeChange = true;        ///< the battle has not reacted yet
    bool globalStageTypeChange = false; ///< a global event other than 7 is pending
};
