// The bot's use of the main cannon's skills, as an attentive player would:
// the snipe strike and the laser when a boss is on screen, the two boosts
// when the sea is full, and a charged laser aimed along the line that holds
// the most fish (the boss counting for several). Buttons are tapped only when
// the stored times say the skill is ready, so no tap is wasted on a cooldown.
#include "app/Autoplay.h"

#include "battle/GameLayer.h"
#include "battle/objects/BaseBoss.h"
#include "battle/objects/BaseFish.h"
#include "battle/objects/Cannon.h"
#include "battle/objects/Laser.h"
#include "progress/CannonData.h"

#include "kelp/scene/Sprite.h"
#include "kelp/ui/MenuItem.h"

#include <cmath>
#include <vector>

namespace {

/// Fish on screen from which a boost pays for its cooldown.
constexpr int kManyFish = 12;
/// What the boss counts for when the laser's line is chosen.
constexpr int kBossWeight = 6;
/// Half the beam's width, less a margin: a fish this near the line is struck.
constexpr float kBeamReach = 36.0f;

struct Target {
    kelp::Vec2 at; // world space
    int weight = 1;
};

/// Fish and the boss that a shot could still hurt, on open water.
std::vector<Target> targets(GameLayer* layer) {
    std::vector<Target> out;
    const kelp::Size& win = layer->getWinSize();
    for (const GameLayer::ShoalList* list : {&layer->getShoals(), &layer->getGroupShoals()}) {
        for (const GameLayer::Shoal* shoal : *list) {
            for (const BaseFish* fish : *shoal) {
                if (fish->isCatched() || fish->needDestory()) continue;
                const kelp::Vec2 p = layer->convertToWorldSpace(fish->getPosition());
                if (Autoplay::isOnWater(p, win)) out.push_back({p, 1});
            }
        }
    }
    if (BaseBoss* boss = layer->getBoss()) {
        const kelp::Vec2 p = layer->convertToWorldSpace(boss->getPosition());
        if (!boss->isCatched() && !boss->needDestory() && Autoplay::isOnWater(p, win)) out.push_back({p, kBossWeight});
    }
    return out;
}

bool hasBoss(const std::vector<Target>& all) {
    for (const Target& t : all)
        if (t.weight == kBossWeight) return true;
    return false;
}

/// The target whose line from the beam's base passes nearest the most others.
bool densestLine(GameLayer* layer, const kelp::Vec2& base, kelp::Vec2* aim) {
    const std::vector<Target> all = targets(layer);
    int best = 0;
    for (const Target& c : all) {
        const kelp::Vec2 dir = (c.at - base).getNormalized();
        int score = 0;
        for (const Target& o : all) {
            const kelp::Vec2 d = o.at - base;
            const float along = d.dot(dir);
            const float off = std::fabs(d.cross(dir));
            if (along > 0.0f && off <= kBeamReach) score += o.weight;
        }
        if (score > best && !Autoplay::isOverControl(layer, c.at)) {
            best = score;
            *aim = c.at;
        }
    }
    return best > 0;
}

} // namespace

bool Autoplay::tapSkill(GameLayer* layer) {
    Cannon* cannon = layer->getMainCannon();
    if (!cannon || !cannon->getSprite()) return false;

    // A charged laser waits for its aim.
    if (auto* laser = dynamic_cast<Laser*>(layer->getLaser())) {
        if (laser->getState() != -1 || laser->getShotsLeft() < 1) return false;
        const kelp::Vec2 base = layer->convertToWorldSpace(kelp::Vec2(cannon->getSprite()->getPositionX(), 10.0f));
        kelp::Vec2 aim;
        if (!densestLine(layer, base, &aim)) return false;
        tap(aim);
        ++skillTaps;
        return true;
    }
    if (layer->getSnipeLayer()) return false; // the scope takes every touch

    CannonData* cd = CannonData::getInstance();
    // Asked every frame: the fish are gathered once for both questions.
    const std::vector<Target> all = targets(layer);
    const bool boss = hasBoss(all);
    const bool crowded = static_cast<int>(all.size()) >= kManyFish;
    const bool ready[4] = {
        boss && static_cast<int>(cd->GetSkill0CDTime()) == 0,
        boss && cd->GetMainSkillLevel(1) > 0 && static_cast<int>(cd->GetSkill1CDTime()) == 0,
        crowded && cd->GetMainSkillLevel(2) > 0 && static_cast<int>(cd->GetSkill3CDTime()) == 0,
        crowded && cd->GetMainSkillLevel(3) > 0 && static_cast<int>(cd->GetSkill4CDTime()) == 0,
    };
    for (int id = 0; id < 4; ++id) {
        kelp::MenuItem* item = layer->getSkillButton(id);
        if (!ready[id] || !canTap(item)) continue;
        tap(centreOf(item));
        ++skillTaps;
        return true;
    }
    return false;
}
