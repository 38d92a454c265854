/*
 * Each hook lives in a function-local static that its accessor returns by reference, so the
 * setters, reset() and the calls below all work on the same process-wide slot. Every call tests
 * its slot first, since invoking an empty std::function throws std::bad_function_call.
 */
#include "battle/BattleHooks.h"

// Built on first use, so a factory can be installed even during another source's static
// initialisation.
BattleHooks::GiftDialogFactory& BattleHooks::giftDialog() {
    static GiftDialogFactory f;
    return f;
}

BattleHooks::GuideFactory& BattleHooks::guide() {
    static GuideFactory f;
    return f;
}

std::function<void()>& BattleHooks::guideHide() {
    static std::function<void()> f;
    return f;
}

std::function<bool()>& BattleHooks::guideShowing() {
    static std::function<bool()> f;
    return f;
}

BattleHooks::NodeFactory& BattleHooks::chargeLayer() {
    static NodeFactory f;
    return f;
}

std::function<bool()>& BattleHooks::awardTakeExists() {
    static std::function<bool()> f;
    return f;
}

BattleHooks::AwardTakeFactory& BattleHooks::awardTakeCreate() {
    static AwardTakeFactory f;
    return f;
}

// Emptying the slots also destroys whatever the installed callables captured.
void BattleHooks::reset() {
    giftDialog() = nullptr;
    guide() = nullptr;
    guideHide() = nullptr;
    guideShowing() = nullptr;
    chargeLayer() = nullptr;
    awardTakeExists() = nullptr;
    awardTakeCreate() = nullptr;
}

kelp::Node* BattleHooks::createGiftDialog(int kind, const std::string& text, float autoCloseSeconds) {
    return giftDialog() ? giftDialog()(kind, text, autoCloseSeconds) : nullptr;
}

kelp::Node* BattleHooks::createGuide(const GuideStep& step) { return guide() ? guide()(step) : nullptr; }

void BattleHooks::hideGuide() {
    // The first parentheses fetch the slot, the second run what it holds.
    if (guideHide()) guideHide()();
}

bool BattleHooks::isInGuiding() { return guideShowing() ? guideShowing()() : false; }

kelp::Node* BattleHooks::createChargeLayer() { return chargeLayer() ? chargeLayer()() : nullptr; }

bool BattleHooks::awardTakeNodeExists() { return awardTakeExists() ? awardTakeExists()() : false; }

// Doesn't consult awardTakeNodeExists(), so each call runs the factory again.
void BattleHooks::createAwardTakeNode(GameLayer* layer) {
    if (awardTakeCreate()) awardTakeCreate()(layer);
}
