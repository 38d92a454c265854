#pragma once
// The battle layer's stage-flow state (GameLayerStageFlow.cpp, with the
// spawning in GameLayerStage.cpp, the boss in GameLayerBoss.cpp and the
// phone-credit fish in GameLayerHuaFei.cpp): the spawn timers, the stage
// type and boss phase, the stage-change wave and the notices of the flow,
// and the lists the spawning draws from. Plain data owned by the layer; the
// sprites are children of the layer.
#include <vector>

namespace kelp {
class Armature;
class Sprite;
} // namespace kelp

struct StageFlowState {
    /// Special fish wait until the tutorial is past this step.
    static constexpr int kGuideGate = 8;
    /// Z-order of the flow's notices (boss coming, boss escaped, credit fish).
    static constexpr int kNoticeZ = 1038;

    float spawnTimer = 0.0f;
    float coinFishTimer = 0.0f;
    float boxFishTimer = 0.0f;
    float creditFishTimer = 0.0f;
    int currentStageType = 0;
    bool bossPhase = false;
    bool bossComeShown = false;
    bool stageChanging = false;
    bool stageGroupsScheduled = false;
    int waveNewStageId = 0;
    kelp::Sprite* warningOverlay = nullptr;
    kelp::Armature* waveArmature = nullptr;
    kelp::Sprite* runawaySprite = nullptr;
    kelp::Sprite* creditNotice = nullptr;
    kelp::Sprite* stageCrystalSprite = nullptr;
    std::vector<int> bossPathsA;
    std::vector<int> bossPathsB;
    std::vector<int> spawnKinds;
};
