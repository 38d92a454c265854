/*
 * Builds a short-lived node in the middle of the visible window, with plate, picture, name and
 * bonus line as its children, and lets one action sequence run its whole life. The last action
 * takes the node out of its parent, so a caller must not count on the returned pointer past that
 * point.
 */
#include "ui/upgrade/GodReveal.h"

#include "core/TextFormat.h"
#include "core/TextUtil.h"
#include "progress/GodData.h"
#include "ui/MenuHelper.h"
#include "ui/VoLableTTF.h"
#include "ui/upgrade/RowParts.h"

#include "kelp/actions/ActionEase.h"
#include "kelp/actions/Actions.h"
#include "kelp/app/Director.h"
#include "kelp/scene/Node.h"
#include "kelp/scene/Scale9Sprite.h"
#include "kelp/scene/Sprite.h"

#include <string>

namespace godreveal {
namespace {
constexpr int kRevealZ = 5000;
constexpr float kSpringSeconds = 0.5f;
constexpr float kFadeSeconds = 0.4f;
} // namespace

kelp::Node* show(kelp::Node* parent, int godId) {
    if (!parent) return nullptr;
    const kelp::Size win = kelp::Director::getInstance()->getVisibleSize();
    kelp::Node* reveal = kelp::Node::create();
    reveal->setName(kNodeName);
    // Lets the FadeOut on this node reach its children; without it they would stay opaque until
    // removed.
    reveal->setCascadeOpacityEnabled(true);
    reveal->setPosition(kelp::Vec2(win.width / 2, win.height / 2));
    parent->addChild(reveal, kRevealZ);

    if (kelp::Scale9Sprite* plate = createScale9SpriteByImageName("ls_di.png")) {
        plate->setPreferredSize(kelp::Size(320, 200));
        reveal->addChild(plate, 0);
    }
    rowparts::addSprite(reveal, formatText("god%d.jpg", godId).c_str(), kelp::Vec2(0, 40), 1.2f, 1);
    GodData* gods = GodData::sharedCache();
    // String ids follow the god id: god 3 takes its name from 10 and its bonus format from 42 + 6
    // = 48.
    if (VoLableTTF* name = rowparts::addText(reveal, LoadString(godId + 7), 26, kelp::Vec2(0, -40), 2))
        name->setTextColor(kelp::Color3B(22, 74, 122));
    // The same bonus line as the god's row (its format text with the value).
    const std::string bonus =
        formatText(LoadString(42 + 2 * godId), static_cast<double>(gods->getSkillTimeByIdx(godId)));
    if (VoLableTTF* line = rowparts::addText(reveal, bonus, 18, kelp::Vec2(0, -72), 2)) {
        rowparts::setDescColour(line);
        rowparts::fitWidth(line, 300.0f, 1.0f);
    }

    reveal->setScale(0.2f);
    // The hold is what spring and fade leave of the total: 2.4 - 0.5 - 0.4 = 1.5 s. A change to
    // kSeconds alters the hold alone.
    reveal->runAction(kelp::Sequence::create(kelp::EaseBackOut::create(kelp::ScaleTo::create(kSpringSeconds, 1.0f)),
                                             kelp::DelayTime::create(kSeconds - kSpringSeconds - kFadeSeconds),
                                             kelp::FadeOut::create(kFadeSeconds), kelp::RemoveSelf::create(), nullptr));
    return reveal;
}

} // namespace godreveal
