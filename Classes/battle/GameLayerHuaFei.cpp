// The phone-credit fish: on stage 3 and every fifth stage (once per stage,
// see HuaFeiData) a credit fish swims in, on stage 3 and every tenth stage
// with one of each credit value, announced by a short notice. The HUD's
// phone-credit button opens the exchange when the network is up.
#include "battle/GameLayer.h"

#include "ui/guide/HuaFeiChargeLayer.h"
#include "core/TextUtil.h"
#include "defs/FishKinds.h"
#include "host/HostBridge.h"
#include "media/SoundManager.h"
#include "progress/GameData.h"
#include "progress/HuaFeiData.h"
#include "ui/Qel_toast.h"

#include "kelp/actions/Actions.h"
#include "kelp/base/Random.h"
#include "kelp/scene/Sprite.h"

// ---- phone-credit fish ---------------------------------------------------------

void GameLayer::ShowHuaFeiFish() {
    const int r = kelp::Random::randomInt(1, 41);
    if (r == lastCreditPath()) return;
    lastCreditPath() = r;

    GameData* data = GameData::sharedGameData();
    const FishKind& creditKind = fishkinds::get(fishkinds::kCredit);
    if (flow.creditFishTimer < creditKind.spawnSeconds || data->getGuideId() <= StageFlowState::kGuideGate) return;

    HuaFeiData* credit = HuaFeiData::getInstance();
    const int l = credit->getLastStageId();
    const int s = data->GetStageId();
    if (l == 0 && flow.creditFishTimer < creditKind.firstSpawnSeconds) return;
    if (!((l == 0 && s == 3) || (s % 5 == 0 && l < s))) return;

    credit->setLastStageId(s);
    flow.creditFishTimer = 0.0f;
    ShowHuaFei();

    if (s == 3 || s % 10 == 0) {
        struct Band {
            int low, high, value;
        };
        static constexpr Band kBands[] = {{1, 7, 1}, {8, 14, 2}, {15, 22, 5}, {23, 30, 10}, {31, 35, 20}, {36, 41, 50}};
        createShoal(creditKind.id, r, 1, 1, s);
        for (const Band& b : kBands) {
            createShoal(creditKind.id, kelp::Random::randomInt(b.low, b.high), 1, b.value, s);
        }
    } else {
        createShoal(creditKind.id, r, 1, 1, s);
    }
}

void GameLayer::ShowHuaFei() {
    if (flow.creditNotice) onShowHuaFeiEnd();
    screen.postBanner(
        BannerBoard::Kind::CreditNotice, 1.5f,
        [this] {
            flow.creditNotice = kelp::Sprite::createWithSpriteFrameName("next5stage.png");
            if (!flow.creditNotice) return;
            const kelp::Size half = flow.creditNotice->getContentSize() / 2;
            flow.creditNotice->setPosition(winSize.width / 2,
                                           screen.bannerY(winSize.height * 0.75f - 70.0f, half.height, half.width));
            addChild(flow.creditNotice, StageFlowState::kNoticeZ);
        },
        [this] { onShowHuaFeiEnd(); });
}

void GameLayer::onShowHuaFeiEnd() {
    if (flow.creditNotice) flow.creditNotice->removeFromParent();
    flow.creditNotice = nullptr;
}

void GameLayer::onShowHuaFei(kelp::Ref* /*sender*/) {
    SoundManager::sharedSoundManager()->playEffect("Sound/ogg/click.ogg", false);
    if (HostBridge::IsHaveNetWork()) {
        kelp::Node* scene = getGameScene();
        if (!scene || scene->getChildByTag(TAG_CHARGE)) return;
        // Tagged so that automatic dialogs and tutorial steps wait for it.
        if (HuaFeiChargeLayer* dialog = HuaFeiChargeLayer::create()) scene->addChild(dialog, 10, TAG_CHARGE);
    } else {
        Qel_toast::show(LoadString(303));
    }
}
