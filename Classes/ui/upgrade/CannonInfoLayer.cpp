/*
 * Shows one vice cannon's details in a modal dialog. create turns a row index into a cannon id,
 * init claims touches and records the dialog as the current one, and initUI reads the cannon's
 * figures once while building a fixed 960 x 540 layout under a single content node. placeContent
 * moves and scales that node alone, so a window change needs no rebuild. Closing removes the layer
 * from its parent, and the destructor then drops its sprite batch and the shared pointer.
 */
#include "ui/upgrade/CannonInfoLayer.h"

#include "SpriteCache/SpriteCache.h"
#include "core/TextFormat.h"
#include "core/TextUtil.h"
#include "media/SoundManager.h"
#include "progress/CannonData.h"
#include "ui/MenuHelper.h"
#include "ui/VoButton.h"
#include "ui/VoLableTTF.h"
#include "ui/upgrade/RowParts.h"

#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/EventListener.h"
#include "kelp/scene/Scale9Sprite.h"
#include "kelp/ui/Menu.h"

#include <algorithm>

namespace {

CannonInfoLayer* s_cannonInfoLayer = nullptr;

void addInfoPlate(kelp::Node* parent, const char* frame, const kelp::Size& size, const kelp::Vec2& anchor,
                  const kelp::Vec2& position, int z) {
    // A plate that cannot be created is skipped, and the rest of the dialog is still built.
    kelp::Scale9Sprite* plate = createScale9SpriteByImageName(frame);
    if (!plate) return;
    plate->setPreferredSize(size);
    plate->setAnchorPoint(anchor);
    plate->setPosition(position);
    parent->addChild(plate, z);
}

} // namespace

CannonInfoLayer* CannonInfoLayer::create(int rowIndex) {
    auto* layer = new CannonInfoLayer();
    // A layer that failed to initialise is deleted directly, because it has not been handed to
    // autorelease yet.
    if (!layer->init(rowIndex)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

CannonInfoLayer* CannonInfoLayer::getInstance() { return s_cannonInfoLayer; }

CannonInfoLayer::~CannonInfoLayer() {
    kelp::log("CannonInfoLayer dealloc begin");
    SpriteCache::sharedSpriteCache()->removeLayerBatchByTag(static_cast<int>(getID()));
    // This also runs after a failed init, when the pointer may belong to another open dialog,
    // hence the check.
    if (s_cannonInfoLayer == this) s_cannonInfoLayer = nullptr;
}

bool CannonInfoLayer::init(int rowIndex) {
    kelp::log("CannonInfoLayer init");
    if (!MaskLayer::init()) return false;
    auto* listener = kelp::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch, wherever it lands; an unclaimed touch would not be
    // swallowed.
    listener->onTouchBegan = [](kelp::Touch*, kelp::Event*) { return true; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    // A row index out of range shows the nearest cannon rather than nothing.
    if (rowIndex < 0 || rowIndex > 9) kelp::log("CannonInfoLayer: row %d out of range", rowIndex);
    // The clamp works on the index and the one is added afterwards: -3 gives cannon 1, and 12
    // gives cannon 10.
    cannonId = std::clamp(rowIndex, 0, 9) + 1;
    s_cannonInfoLayer = this;
    initUI();
    return true;
}

void CannonInfoLayer::placeContent() {
    // Centred on any window, shrunk on one too low for the 480-point backing.
    const kelp::Size win = kelp::Director::getInstance()->getVisibleSize();
    content->setPosition(kelp::Vec2(win.width / 2, win.height / 2));
    // Dividing by 500 rather than 480 leaves a margin round the backing. At a height of 400 the
    // scale is 0.8, so the backing is 384 high with 8 points free above and below.
    content->setScale(std::min(1.0f, win.height / 500.0f));
}

void CannonInfoLayer::initUI() {
    using rowparts::addText;
    // Everything is laid out for a 960 x 540 window round its centre.
    content = kelp::Node::create();
    content->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
    content->setContentSize(kelp::Size(960, 540));
    placeContent();
    addChild(content, 0);
    const kelp::Vec2 centre(480, 270);
    const int id = cannonId;
    CannonData* data = CannonData::getInstance();

    addInfoPlate(content, "di_tm.png", kelp::Size(693, 480), kelp::Vec2(0.5f, 0.5f), centre, -1);
    addInfoPlate(content, "di_ls.png", kelp::Size(675, 458), kelp::Vec2(0.5f, 0.5f), centre, 0);
    // Anchored at its bottom edge, so this frame spans y 73 to 413 and leaves the cannon's picture
    // and figures above it.
    addInfoPlate(content, "kuang2.png", kelp::Size(658, 340), kelp::Vec2(0.5f, 0.0f), kelp::Vec2(centre.x, 73), 1);
    rowparts::addSprite(content, formatText("itemCannon%d.jpg", id).c_str(), kelp::Vec2(380, 450), 1.0f, 2);
    rowparts::addSprite(content, "di_hui.png", kelp::Vec2(428, 470), 1.0f, 1, kelp::Vec2(0, 0.5f));
    addText(content, LoadString(30 + id), 16, kelp::Vec2(470, 470), 2);
    addText(content, formatText("lv.%d", data->getViceCannonLevel(id)), 16, kelp::Vec2(457, 440), 2);
    addText(content, LoadString(284), 16, kelp::Vec2(546, 440), 2);
    addText(content, GetBigNumInfoExp(data->getViceCannonAttack(id)), 16, kelp::Vec2(582, 440), 2, kelp::Vec2(0, 0.5f));

    if (VoButton* closeBtn = VoButton::create("close.png", [this](kelp::Ref* s) { close(s); })) {
        closeBtn->setPosition(kelp::Vec2(centre.x + 347, centre.y + 228));
        kelp::Menu* menu = kelp::Menu::create(closeBtn, nullptr);
        menu->setPosition(kelp::Vec2(0, 0));
        content->addChild(menu, 5);
        closeItem = closeBtn;
    }

    // Slots fill left to right, then downwards: slot 5 has r = 2 and sits in the right column,
    // with its icon at y 368 - 164 = 204.
    for (int g = 0; g < kSkillSlots; ++g) {
        const int r = g / 2;
        const bool left = g % 2 == 0;
        const float iconX = left ? 197.0f : 519.0f;
        const float textX = left ? 242.0f : 567.0f;
        // The picture's first number counts cannons from 0 and its second counts slots from 1, so
        // cannon 3's first slot uses "2_1.jpg".
        rowparts::addSprite(content, formatText("%d_%d.jpg", id - 1, g + 1).c_str(), kelp::Vec2(iconX, 368 - 82.0f * r),
                            1.0f, 20);
        // Each cannon owns eight consecutive strings in two blocks. The upper lines run from 106
        // (cannon 1, slot 0) to 185 (cannon 10, slot 7), and the lower lines from 186 to 265.
        // Changing kSkillSlots alone would make neighbouring cannons' strings overlap or leave
        // gaps.
        addText(content, LoadString(98 + 8 * id + g), 18, kelp::Vec2(textX, 381 - 82.0f * r), 10, kelp::Vec2(0, 0.5f));
        addText(content, LoadString(178 + 8 * id + g), 14, kelp::Vec2(textX, 348 - 82.0f * r), 10, kelp::Vec2(0, 0.5f));
        // One separator spans both columns, so it is added just once per pair of slots.
        if (left) {
            addInfoPlate(content, "sep.png", kelp::Size(635, 46), kelp::Vec2(0.5f, 0.5f),
                         kelp::Vec2(centre.x, 352 - 82.0f * r), 10);
        }
    }
}

void CannonInfoLayer::close(kelp::Ref* /*sender*/) {
    SoundManager::sharedSoundManager()->playEffect(kClickSound, false);
    // Removal comes last because it may release the layer; no member should be used after it.
    removeFromParent();
}
