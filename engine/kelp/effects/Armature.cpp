/*
 * Turns a registered skeleton into a node with sprites and keeps those sprites on their bones.
 * init creates the bones, links them to their parents, lists them in order_ by visiting a bone's
 * parent first, and gives each bone that has displays a sprite. It then measures the set-up pose
 * to find the content box. While running, update advances the ArmatureAnimation, which writes the
 * bones' poses and calls updatePose; that walks order_ once, composes the transforms and hands
 * them to the sprites.
 */
#include "kelp/effects/Armature.h"
#include "kelp/base/Log.h"
#include "kelp/effects/ArmatureDataManager.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/SpriteFrame.h"
#include "kelp/textures/SpriteFrameCache.h"
#include <cmath>
#include <functional>
#include <set>

namespace kelp {

namespace {

// Splits a linear map into the node's parameters: rotation (clockwise),
// scale and a shear along x. The scene graph builds R * Skew * Scale, so
// with skewY = 0 the first column fixes scaleX and rotation and the second
// gives scaleY and skewX.
struct Decomposed {
    float rotation = 0, scaleX = 1, scaleY = 1, skewX = 0;
};

// For a = 0, b = -2, c = 3, d = 0 this gives scaleX 2, a rotation of 90, scaleY 3 and no skew.
// scaleX is never negative, so a mirrored bone comes out with a negative scaleY.
Decomposed decompose(const AffineTransform& t) {
    Decomposed d;
    d.scaleX = std::sqrt(t.a * t.a + t.b * t.b);
    float r = d.scaleX > 1e-9f ? std::atan2(-t.b, t.a) : 0.0f;
    float cs = std::cos(r), sn = std::sin(r);
    d.rotation = radiansToDegrees(r);
    d.scaleY = sn * t.c + cs * t.d;
    float shear = std::fabs(d.scaleY) > 1e-9f ? (cs * t.c - sn * t.d) / d.scaleY : 0.0f;
    d.skewX = std::fabs(shear) < 1e-5f ? 0.0f : radiansToDegrees(std::atan(shear));
    return d;
}

// The rightmost factor acts first: scale, then rotate, then move. Pose offsets add to the set-up
// values, while pose scales multiply them.
AffineTransform boneLocal(const BoneData& b, const BonePose& p) {
    return AffineTransform::translation(b.x + p.x, b.y + p.y) *
           AffineTransform::rotationClockwise(b.rotation + p.rotation) *
           AffineTransform::scaling(b.scaleX * p.scaleX, b.scaleY * p.scaleY);
}

} // namespace

Armature::Armature() = default;
Armature::~Armature() = default;

Armature* Armature::create(const std::string& name) {
    auto* a = new Armature();
    if (a->init(name)) {
        a->autorelease();
        return a;
    }
    delete a;
    return nullptr;
}

bool Armature::init(const std::string& name) {
    if (!Node::init()) return false;
    ArmatureDataManager::Entry e = ArmatureDataManager::getInstance()->getArmature(name);
    if (!e.armature) {
        log("Armature: no armature named \"%s\" is registered", name.c_str());
        return false;
    }
    armatureName_ = name;
    setName(name);
    skeleton_ = e.skeleton;
    data_ = e.armature;
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);

    for (const BoneData& bd : data_->bones) {
        // Each bone has its own allocation, so the raw pointers in parent_ and order_ stay valid
        // while bones_ grows.
        auto bone = std::make_unique<Bone>();
        bone->data_ = &bd;
        bone->armature_ = this;
        bones_.push_back(std::move(bone));
    }
    // Parents are linked in a second pass, since a bone may name one that comes later in the file.
    for (auto& b : bones_) {
        if (b->data_->parent.empty()) continue;
        b->parent_ = getBone(b->data_->parent);
        if (!b->parent_ || b->parent_ == b.get())
            log("Armature \"%s\": bone \"%s\" has unknown parent \"%s\", treated as a root", name.c_str(),
                b->getName().c_str(), b->data_->parent.c_str());
        if (b->parent_ == b.get()) b->parent_ = nullptr;
    }
    // Parents before children; a cycle is broken at the bone that closes it.
    std::set<const Bone*> placed, visiting;
    std::function<void(Bone*)> place = [&](Bone* b) {
        if (placed.count(b)) return;
        if (visiting.count(b)) {
            log("Armature \"%s\": bone \"%s\" is its own ancestor, treated as a root", name.c_str(),
                b->getName().c_str());
            b->parent_ = nullptr;
            return;
        }
        visiting.insert(b);
        if (b->parent_) place(b->parent_);
        visiting.erase(b);
        if (placed.insert(b).second) order_.push_back(b);
    };
    for (auto& b : bones_) place(b.get());

    // Sprites in file order; the z-order sorts them.
    for (auto& b : bones_) {
        if (b->data_->displays.empty()) continue;
        Sprite* s = Sprite::create();
        b->sprite_ = s;
        addChild(s, b->data_->z);
        // displayIndex_ starts at -2, so asking for display 0 counts as a change and the frame is
        // really set.
        showDisplay(*b, 0);
    }

    // The set-up pose's box gives the content size; the origin's place in it the anchor.
    originOffset_ = Vec2::ZERO;
    // Posed with a zero offset, so the boxes measured below are relative to the export's origin.
    updatePose();
    bool any = false;
    Rect box;
    for (auto& b : bones_) {
        if (!b->sprite_ || !b->sprite_->isVisible()) continue;
        Rect r = b->sprite_->getBoundingBox();
        // The first box is taken as it is; a union with the default rectangle could stretch the
        // result towards the origin.
        box = any ? box.unionWithRect(r) : r;
        any = true;
    }
    if (any && box.size.width > 0 && box.size.height > 0) {
        // A box with origin (-40, -10) and size 100 by 200 gives the offset (40, 10) and the
        // anchor (0.4, 0.05).
        originOffset_ = -box.origin;
        setContentSize(box.size);
        setAnchorPoint(Vec2(originOffset_.x / box.size.width, originOffset_.y / box.size.height));
    }
    // Run again so that the sprites move by the offset just found.
    updatePose();

    animation_ = std::make_unique<ArmatureAnimation>(this, e.animation, skeleton_->frameRate);
    scheduleUpdate();
    return true;
}

Bone* Armature::getBone(const std::string& name) const {
    for (const auto& b : bones_)
        if (b->getName() == name) return b.get();
    return nullptr;
}

void Armature::showDisplay(Bone& bone, int index) {
    if (!bone.sprite_ || index == bone.displayIndex_) return;
    // Stored before the frame lookup, so a missing frame is logged once per change of index and
    // not on every pose.
    bone.displayIndex_ = index;
    const auto& displays = bone.data_->displays;
    if (index < 0 || index >= static_cast<int>(displays.size())) {
        bone.sprite_->setVisible(false);
        return;
    }
    const ArmatureDisplayData& d = displays[static_cast<size_t>(index)];
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(d.name);
    if (!frame) {
        log("Armature \"%s\": display frame \"%s\" of bone \"%s\" is not loaded", armatureName_.c_str(), d.name.c_str(),
            bone.getName().c_str());
        bone.sprite_->setVisible(false);
        return;
    }
    bone.sprite_->setSpriteFrame(frame);
    bone.sprite_->setAnchorPoint(Vec2(d.anchorX, d.anchorY));
    bone.sprite_->setVisible(true);
}

void Armature::updatePose() {
    for (Bone* b : order_) {
        AffineTransform local = boneLocal(*b->data_, b->pose_);
        b->world_ = b->parent_ ? b->parent_->world_ * local : local;
        if (!b->sprite_) continue;
        showDisplay(*b, b->pose_.display);
        Sprite* s = b->sprite_;
        Decomposed d = decompose(b->world_);
        s->setPosition(Vec2(b->world_.tx, b->world_.ty) + originOffset_);
        s->setRotation(d.rotation);
        s->setScale(d.scaleX, d.scaleY);
        s->setSkewX(d.skewX);
        // Clamped before the cast, since converting an out-of-range float to uint8_t is undefined:
        // 300 becomes 255 and -3 becomes 0.
        float op = std::round(std::fmin(255.0f, std::fmax(0.0f, b->pose_.opacity)));
        s->setOpacity(static_cast<uint8_t>(op));
    }
}

void Armature::update(float dt) {
    // A movement call-back may remove this armature; it lives until the update ends.
    RefPtr<Armature> keep(this);
    if (animation_) animation_->update(dt);
}

} // namespace kelp
