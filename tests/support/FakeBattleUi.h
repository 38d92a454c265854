#pragma once
// A BattleUi for screens tested outside the battle: answers its queries from
// public fields and records every call by method name (with the id, where one
// is passed, as "Name:id"), so a test states what a screen told the battle.
#include "ui/BattleUi.h"

#include <string>
#include <vector>

namespace testsupport {

struct FakeBattleUi : BattleUi {
    bool justGameLayer = true;
    bool justGameLayerAndGift = true;
    bool stepsWait = false;
    kelp::Rect seaCovered; ///< what SetSeaCovered last said
    std::vector<std::string> calls;
    std::vector<kelp::Vec2> guideCentres; ///< of every ShowScreenGuide

    void ShowMainCannonUpgradeEffect() override { calls.push_back("ShowMainCannonUpgradeEffect"); }
    void ShowViceCannonUpgradeEffectById(int id) override {
        calls.push_back("ShowViceCannonUpgradeEffectById:" + std::to_string(id));
    }
    void HideUpgradeLayerNotify() override { calls.push_back("HideUpgradeLayerNotify"); }
    void ShowRightLeftBtn() override { calls.push_back("ShowRightLeftBtn"); }
    kelp::Vec2 getViceCannonSlotPosition(int id) const override { return kelp::Vec2(100.0f * id, 10.0f); }
    void SetSeaCovered(const kelp::Rect& rect) override { seaCovered = rect; }
    bool isJustGameLayer() const override { return justGameLayer; }
    bool isJustGameLayerAndGiftLayer() const override { return justGameLayerAndGift; }
    bool screenStepsWait() const override { return stepsWait; }
    void ShowStageIdx() override { calls.push_back("ShowStageIdx"); }
    void GuideEnd(int id) override { calls.push_back("GuideEnd:" + std::to_string(id)); }
    void ShowScreenGuide(SpotSource spot, int stringId, int guideKey) override {
        guideCentres.push_back(spot().origin);
        calls.push_back("ShowScreenGuide:" + std::to_string(stringId) + ":" + std::to_string(guideKey));
    }
    void HideGuide() override { calls.push_back("HideGuide"); }
    void ShowDiamondFreeAnimation() override { calls.push_back("ShowDiamondFreeAnimation"); }
    void ShowDiamondGuide() override { calls.push_back("ShowDiamondGuide"); }
    void ShowTutorialEnd() override { calls.push_back("ShowTutorialEnd"); }
    void ShowSecKillEffect() override { calls.push_back("ShowSecKillEffect"); }
    void ShowGetOfflineAwardGuide() override { calls.push_back("ShowGetOfflineAwardGuide"); }
};

} // namespace testsupport
