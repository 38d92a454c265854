#pragma once
// The battle's doors into screens that are built elsewhere: tutorial steps,
// gift and award dialogs, the phone-credit dialog and the award ticker.
//
// The battle layer calls these at the moments its rules name; the part that
// builds the screen installs the factory. Until one is installed the call does
// nothing visible and returns null, so the battle plays on without it (the
// state changes around the call — guide ids, flags, timers — still happen).
// Tests install fakes to see what would open. Main thread only.
#include "kelp/math/Geometry.h"
#include "kelp/math/Vec2.h"

#include <functional>
#include <string>

namespace kelp {
class Node;
}
class GameLayer;

/// One tutorial step to show (a GuideLayer).
struct GuideStep {
    bool modal = true;     ///< dims and swallows the rest of the screen
    kelp::Vec2 centre;     ///< spotlight centre, design units
    kelp::Size box;        ///< spotlight box; zero = no spotlight
    int stringId = 0;      ///< localized text
    bool okButton = false; ///< shows an OK button that closes the step
    int guideKey = 0;      ///< the guide id the step belongs to (0 = none)
};

class BattleHooks {
public:
    /// Builds a gift dialog of `kind` (12 free coins, 13 free crystal,
    /// 15 free instant catch, 1000 exit question, 1001 offline award) with its
    /// text; `autoCloseSeconds` 0 keeps it open. The caller tags and adds it.
    using GiftDialogFactory = std::function<kelp::Node*(int kind, const std::string& text, float autoCloseSeconds)>;
    /// Builds a tutorial step layer; the caller tags and adds it.
    using GuideFactory = std::function<kelp::Node*(const GuideStep& step)>;
    /// The phone-credit exchange dialog.
    using NodeFactory = std::function<kelp::Node*()>;
    using AwardTakeFactory = std::function<void(GameLayer* layer)>;

    static void setGiftDialogFactory(GiftDialogFactory f) { giftDialog() = std::move(f); }
    static void setGuideFactory(GuideFactory f) { guide() = std::move(f); }
    static void setGuideHide(std::function<void()> f) { guideHide() = std::move(f); }
    static void setGuideShowing(std::function<bool()> f) { guideShowing() = std::move(f); }
    static void setChargeLayerFactory(NodeFactory f) { chargeLayer() = std::move(f); }
    static void setAwardTakeNode(std::function<bool()> exists, AwardTakeFactory create) {
        awardTakeExists() = std::move(exists);
        awardTakeCreate() = std::move(create);
    }
    /// Removes every installed factory.
    static void reset();

    /// Null while no dialogs are installed.
    static kelp::Node* createGiftDialog(int kind, const std::string& text, float autoCloseSeconds);
    static kelp::Node* createGuide(const GuideStep& step);
    /// GuideLayer::hide(): closes the tutorial hint on screen.
    static void hideGuide();
    /// GuideLayer::isInGuiding().
    static bool isInGuiding();
    static kelp::Node* createChargeLayer();
    /// AwardTakeNode::getInstance() exists.
    static bool awardTakeNodeExists();
    static void createAwardTakeNode(GameLayer* layer);

private:
    static GiftDialogFactory& giftDialog();
    static GuideFactory& guide();
    static std::function<void()>& guideHide();
    static std::function<bool()>& guideShowing();
    static NodeFactory& chargeLayer();
    static std::function<bool()>& awardTakeExists();
    static AwardTakeFactory& awardTakeCreate();
};
