#pragma once
// Frame animations: an Animation lists sprite frames, each lasting
// delayUnits x delayPerUnit seconds; Animate plays one on a Sprite.
#include "kelp/base/Ref.h"
#include "kelp/base/Value.h"
#include "kelp/actions/Action.h"
#include <string>
#include <vector>

namespace kelp {

class SpriteFrame;

class AnimationFrame : public Ref {
public:
    static AnimationFrame* create(SpriteFrame* frame, float delayUnits, const ValueMap& userInfo = {});
    ~AnimationFrame() override;
    SpriteFrame* getSpriteFrame() const { return frame_; }
    float getDelayUnits() const { return delayUnits_; }
    const ValueMap& getUserInfo() const { return userInfo_; }
    AnimationFrame* clone() const;

private:
    SpriteFrame* frame_ = nullptr;
    float delayUnits_ = 1.0f;
    ValueMap userInfo_;
};

class Animation : public Ref {
public:
    static Animation* create();
    /// One delay unit per frame.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit = 0.0f,
                                             unsigned loops = 1);
    static Animation* create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops = 1);
    ~Animation() override;

    void addSpriteFrame(SpriteFrame* frame);
    /// Null-safe: a missing frame (logged) is skipped.
    void addSpriteFrameWithFileName(const std::string& filename);
    void addSpriteFrameWithTexture(class Texture2D* texture, const Rect& rect);

    const std::vector<AnimationFrame*>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setDelayPerUnit(float d) { delayPerUnit_ = d; }
    float getTotalDelayUnits() const { return totalDelayUnits_; }
    /// One loop's length: total delay units x delay per unit.
    float getDuration() const { return totalDelayUnits_ * delayPerUnit_; }
    unsigned getLoops() const { return loops_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    Animation* clone() const;

private:
    std::vector<AnimationFrame*> frames_;
    float delayPerUnit_ = 0.0f;
    float totalDelayUnits_ = 0.0f;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

/// Animations by name (the game registers them once and plays them often).
class AnimationCache {
public:
    static AnimationCache* getInstance();
    static void destroyInstance();
    void addAnimation(Animation* animation, const std::string& name);
    void removeAnimation(const std::string& name);
    Animation* getAnimation(const std::string& name) const;

private:
    AnimationCache() = default;
    ~AnimationCache();
    std::vector<std::pair<std::string, Animation*>> animations_;
};

/// Plays an animation on a Sprite: duration = one loop x loops. The frame
/// shown at time T is the last whose start time (sum of the earlier frames'
/// delays) is at or before T within the loop; the first frame shows on the
/// first step. With restoreOriginalFrame the sprite's frame from before the
/// start comes back when the action stops.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    ~Animate() override;
    Animation* getAnimation() const { return animation_; }
    Animate* clone() const override;
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    /// Index of the frame shown last (-1 before the first).
    int getCurrentFrameIndex() const { return nextFrame_ - 1; }

private:
    Animation* animation_ = nullptr;
    std::vector<float> splitTimes_; ///< start of each frame as a fraction of one loop
    int nextFrame_ = 0;
    unsigned executedLoops_ = 0;
    SpriteFrame* originalFrame_ = nullptr;
};

} // namespace kelp
