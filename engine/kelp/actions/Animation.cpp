/*
 * Holds timed lists of sprite frames, keeps them by name and plays them on a Sprite. Animate turns
 * an Animation's delays into start fractions when it is created, and its update then compares the
 * progress within the current loop with them to pick the frame. Objects are shared through
 * reference counts: each holder retains what it stores and releases it in its destructor, and the
 * create functions return autoreleased objects that a caller must retain to keep.
 */
#include "kelp/actions/Animation.h"

#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/SpriteFrame.h"
#include "kelp/textures/Texture2D.h"
#include "kelp/textures/TextureCache.h"

#include <cmath>

namespace kelp {

// --- AnimationFrame ----------------------------------------------------------

AnimationFrame* AnimationFrame::create(SpriteFrame* frame, float delayUnits, const ValueMap& userInfo) {
    // Callers rely on null for a missing frame: addSpriteFrame skips it without touching the delay
    // total.
    if (!frame) return nullptr;
    auto* f = new AnimationFrame();
    frame->retain();
    f->frame_ = frame;
    f->delayUnits_ = delayUnits;
    f->userInfo_ = userInfo;
    f->autorelease();
    return f;
}

AnimationFrame::~AnimationFrame() {
    if (frame_) frame_->release();
}

AnimationFrame* AnimationFrame::clone() const { return create(frame_, delayUnits_, userInfo_); }

// --- Animation ---------------------------------------------------------------------

Animation* Animation::create() {
    auto* a = new Animation();
    a->autorelease();
    return a;
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    Animation* a = create();
    a->delayPerUnit_ = delayPerUnit;
    a->loops_ = loops;
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    return a;
}

// Shares the given AnimationFrame objects rather than copying them, and skips null entries.
// totalDelayUnits_ must stay the sum of the stored delays, because getDuration is computed from
// it.
Animation* Animation::create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops) {
    Animation* a = create();
    a->delayPerUnit_ = delayPerUnit;
    a->loops_ = loops;
    for (AnimationFrame* f : frames) {
        if (!f) continue;
        f->retain();
        a->frames_.push_back(f);
        a->totalDelayUnits_ += f->getDelayUnits();
    }
    return a;
}

Animation::~Animation() {
    for (AnimationFrame* f : frames_) f->release();
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    AnimationFrame* f = AnimationFrame::create(frame, 1.0f);
    if (!f) return;
    f->retain();
    frames_.push_back(f);
    totalDelayUnits_ += 1.0f;
}

// The whole image becomes one frame, lasting one delay unit.
void Animation::addSpriteFrameWithFileName(const std::string& filename) {
    Texture2D* tex = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!tex) return;
    Size s = tex->getContentSize();
    addSpriteFrame(SpriteFrame::createWithTexture(tex, Rect(0, 0, s.width, s.height)));
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) return;
    addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

// The copy has its own list and settings, but its AnimationFrame objects are the same ones.
Animation* Animation::clone() const {
    Animation* a = create(frames_, delayPerUnit_, loops_);
    a->restoreOriginalFrame_ = restoreOriginalFrame_;
    return a;
}

// --- AnimationCache -------------------------------------------------------------------

namespace {
AnimationCache* g_animationCache = nullptr;
}

AnimationCache* AnimationCache::getInstance() {
    if (!g_animationCache) g_animationCache = new AnimationCache();
    return g_animationCache;
}

void AnimationCache::destroyInstance() {
    delete g_animationCache;
    g_animationCache = nullptr;
}

AnimationCache::~AnimationCache() {
    for (auto& kv : animations_) kv.second->release();
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (!animation) return;
    // Retained before the old entry is released, so adding the same animation again under its name
    // cannot destroy it in between.
    animation->retain();
    for (auto& kv : animations_)
        if (kv.first == name) {
            kv.second->release();
            kv.second = animation;
            return;
        }
    animations_.emplace_back(name, animation);
}

void AnimationCache::removeAnimation(const std::string& name) {
    for (auto it = animations_.begin(); it != animations_.end(); ++it)
        if (it->first == name) {
            it->second->release();
            animations_.erase(it);
            return;
        }
}

// The result is still owned by the cache; a caller that keeps it past a removal must retain it.
Animation* AnimationCache::getAnimation(const std::string& name) const {
    for (auto& kv : animations_)
        if (kv.first == name) return kv.second;
    return nullptr;
}

// --- Animate -----------------------------------------------------------------------------

Animate* Animate::create(Animation* animation) {
    if (!animation) {
        log("Animate::create: null animation");
        return nullptr;
    }
    auto* a = new Animate();
    animation->retain();
    a->animation_ = animation;
    // A loop count of 0 plays once, here and in update.
    unsigned loops = animation->getLoops() ? animation->getLoops() : 1;
    a->initWithDuration(animation->getDuration() * float(loops));
    const float single = animation->getDuration();
    float accumulated = 0;
    for (AnimationFrame* f : animation->getFrames()) {
        // Delays of 1, 2 and 1 units at 0.1 s give a loop of 0.4 s and starts of 0, 0.25 and 0.75.
        // A zero-length loop puts each start at 0, which also avoids dividing by zero. The starts
        // are fixed here and update indexes them by frame, so the animation's frame list must keep
        // its length.
        a->splitTimes_.push_back(single > 0 ? accumulated * animation->getDelayPerUnit() / single : 0.0f);
        accumulated += f->getDelayUnits();
    }
    a->autorelease();
    return a;
}

Animate::~Animate() {
    if (animation_) animation_->release();
    if (originalFrame_) originalFrame_->release();
}

Animate* Animate::clone() const { return create(animation_->clone()); }

// The order is turned round, but each frame keeps its own delay. The frames are shared with this
// action's animation.
Animate* Animate::reverse() const {
    std::vector<AnimationFrame*> frames(animation_->getFrames().rbegin(), animation_->getFrames().rend());
    Animation* r = Animation::create(frames, animation_->getDelayPerUnit(), animation_->getLoops());
    r->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
    return create(r);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // A restart without a stop in between would otherwise leak the frame retained by the previous
    // start.
    if (originalFrame_) {
        originalFrame_->release();
        originalFrame_ = nullptr;
    }
    if (animation_->getRestoreOriginalFrame())
        if (auto* s = dynamic_cast<Sprite*>(target)) {
            originalFrame_ = s->getSpriteFrame();
            if (originalFrame_) originalFrame_->retain();
        }
    nextFrame_ = 0;
    executedLoops_ = 0;
}

void Animate::stop() {
    // The sprite gets its frame back before the held reference is released and before the base
    // class's stop, as target_ is needed here.
    if (animation_->getRestoreOriginalFrame() && originalFrame_ && target_)
        if (auto* s = dynamic_cast<Sprite*>(target_)) s->setSpriteFrame(originalFrame_);
    if (originalFrame_) {
        originalFrame_->release();
        originalFrame_ = nullptr;
    }
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite) return;
    const auto& frames = animation_->getFrames();
    if (frames.empty()) return;
    const unsigned loops = animation_->getLoops() ? animation_->getLoops() : 1;
    // With 3 loops, t = 0.5 gives lt = 1.5: loop 1, half way through it. t = 1 is kept out because
    // it would give loop 3 at progress 0, the start of a loop that does not exist.
    if (t < 1.0f) {
        float lt = t * float(loops);
        unsigned loop = static_cast<unsigned>(lt);
        if (loop > executedLoops_) {
            nextFrame_ = 0;
            executedLoops_ = loop;
        }
        t = lt - float(loop);
    } else if (loops > executedLoops_ + 1) {
        // Jumped to the end across loops: show the last frame of the last loop.
        nextFrame_ = 0;
        executedLoops_ = loops - 1;
    }
    // Resumes after the frame shown last. A long step sets each frame it passed in turn, so the
    // latest one due stays on the sprite.
    for (size_t i = size_t(nextFrame_); i < frames.size(); ++i) {
        if (splitTimes_[i] > t) break;
        sprite->setSpriteFrame(frames[i]->getSpriteFrame());
        nextFrame_ = int(i) + 1;
    }
}

} // namespace kelp
