/*
 * Plays an armature's movements. play and playWithIndex lead to start, update moves a playhead
 * counted in frames, and applyPose samples the movement there for each bone before
 * Armature::updatePose moves the sprites. Call-backs run in the middle of update and may start,
 * seek or stop a movement. Those calls raise generation_, so code that has just run a call-back
 * compares it with the value saved before and abandons its step if they differ.
 */
#include "kelp/effects/ArmatureAnimation.h"
#include "kelp/base/Log.h"
#include "kelp/effects/Armature.h"
#include <algorithm>
#include <cmath>
#include <limits>

namespace kelp {

namespace {
// More wraps than this in one update means a tiny movement and a huge dt;
// the rest are skipped rather than spinning here.
constexpr int kMaxWrapsPerUpdate = 64;
constexpr float kMaxAdvance = std::numeric_limits<float>::max();

// Weight 0 gives a and 1 gives b. Rotation is mixed as a plain number, so whole turns survive:
// halfway from 0 to 720 is 360. A display index cannot be mixed and switches to b's at once.
BonePose mix(const BonePose& a, const BonePose& b, float w) {
    BonePose p;
    auto m = [w](float u, float v) { return u + (v - u) * w; };
    p.x = m(a.x, b.x);
    p.y = m(a.y, b.y);
    p.rotation = m(a.rotation, b.rotation);
    p.scaleX = m(a.scaleX, b.scaleX);
    p.scaleY = m(a.scaleY, b.scaleY);
    p.opacity = m(a.opacity, b.opacity);
    p.display = b.display;
    return p;
}
} // namespace

// A frame rate that is not positive falls back to 60, as zero would leave the playhead standing
// still.
ArmatureAnimation::ArmatureAnimation(Armature* armature, const AnimationData* data, float frameRate)
    : armature_(armature), data_(data), frameRate_(frameRate > 0 ? frameRate : 60.0f) {}

int ArmatureAnimation::getMovementCount() const { return data_ ? static_cast<int>(data_->movements.size()) : 0; }

std::string ArmatureAnimation::getMovementName(int index) const {
    if (!data_ || index < 0 || index >= getMovementCount()) return "";
    return data_->movements[static_cast<size_t>(index)].name;
}

int ArmatureAnimation::getCurrentFrameIndex() const { return static_cast<int>(std::floor(frame_)); }

void ArmatureAnimation::play(const std::string& movementName, int durationTo, int loop) {
    const MovementData* m = data_ ? data_->getMovement(movementName) : nullptr;
    if (!m) {
        log("Armature \"%s\": no movement \"%s\"", armature_->getArmatureName().c_str(), movementName.c_str());
        return;
    }
    start(m, durationTo, loop);
}

void ArmatureAnimation::playWithIndex(int index, int durationTo, int loop) {
    if (!data_ || index < 0 || index >= getMovementCount()) {
        log("Armature \"%s\": no movement number %d", armature_->getArmatureName().c_str(), index);
        return;
    }
    start(&data_->movements[static_cast<size_t>(index)], durationTo, loop);
}

void ArmatureAnimation::start(const MovementData* m, int durationTo, int loop) {
    ++generation_;
    int blend = durationTo < 0 ? m->blendTime : durationTo;
    blendFrames_ = static_cast<float>(std::max(0, blend));
    blendElapsed_ = 0;
    // Saved before applyPose below overwrites the poses. A movement started in the middle of a
    // blend therefore continues from the mixed pose on screen, without a jump.
    if (blendFrames_ > 0)
        for (Bone* b : armature_->getBones()) b->blendFrom_ = b->pose_;
    movement_ = m;
    movementId_ = m->name;
    frame_ = 0;
    // A negative argument keeps the movement's own setting, 0 plays once and a positive value
    // loops.
    loop_ = loop < 0 ? m->loop : loop > 0;
    playing_ = true;
    paused_ = false;
    complete_ = false;
    // START goes out from the next update, not from inside the call to play.
    startPending_ = true;
    applyPose();
}

void ArmatureAnimation::gotoAndPlay(int frameIndex) {
    if (!movement_) return;
    ++generation_;
    frame_ = std::clamp(static_cast<float>(frameIndex), 0.0f, static_cast<float>(movement_->duration));
    playing_ = true;
    paused_ = false;
    complete_ = false;
    // Ends any blend, so the requested frame shows exactly as sampled.
    blendFrames_ = 0;
    applyPose();
}

void ArmatureAnimation::gotoAndPause(int frameIndex) {
    gotoAndPlay(frameIndex);
    paused_ = true;
}

// The movement and playhead are kept, so the last pose stays. resume does not restart it, since
// playing_ is false; gotoAndPlay does.
void ArmatureAnimation::stop() {
    ++generation_;
    playing_ = false;
    startPending_ = false;
}

void ArmatureAnimation::pause() { paused_ = true; }
void ArmatureAnimation::resume() { paused_ = false; }

void ArmatureAnimation::applyPose() {
    if (!movement_) return;
    bool blending = blendFrames_ > 0 && blendElapsed_ < blendFrames_;
    // After 3 of 12 blend frames the new pose weighs 0.25; with no blend running it counts in
    // full.
    float w = blending ? blendElapsed_ / blendFrames_ : 1.0f;
    for (Bone* b : armature_->getBones()) {
        const MovementBoneData* mb = movement_->getBone(b->getName());
        BonePose target = mb ? sampleMovementBone(*mb, frame_, movement_->tweenEasing) : BonePose();
        b->pose_ = blending ? mix(b->blendFrom_, target, w) : target;
    }
    armature_->updatePose();
}

// Returns false when the call-back started, sought or stopped a movement; the caller must then
// return without touching the playhead. The id is copied because such a call can change
// movementId_ while the call-back still holds a reference to it.
bool ArmatureAnimation::emitMovementEvent(MovementEventType type) {
    if (!movementCallback_) return true;
    unsigned gen = generation_;
    std::string id = movementId_;
    MovementEventCallback cb = movementCallback_; // the call-back may replace itself
    cb(armature_, type, id);
    return gen == generation_;
}

bool ArmatureAnimation::fireFrameEvents(float from, float to, bool includeFrom) {
    if (!frameCallback_ || !movement_) return true;
    unsigned gen = generation_;
    for (Bone* b : armature_->getBones()) {
        const MovementBoneData* mb = movement_->getBone(b->getName());
        if (!mb) continue;
        for (const FrameData& f : mb->frames) {
            if (f.event.empty()) continue;
            float at = static_cast<float>(f.index);
            bool after = includeFrom ? at >= from : at > from;
            if (!after || at > to) continue;
            FrameEventCallback cb = frameCallback_;
            cb(b, f.event, f.index, static_cast<int>(std::floor(to)));
            if (gen != generation_) return false;
        }
    }
    return true;
}

void ArmatureAnimation::update(float dt) {
    if (!movement_ || !playing_ || paused_) return;
    const unsigned gen = generation_;
    bool includeFrom = false;
    if (startPending_) {
        startPending_ = false;
        if (!emitMovementEvent(MovementEventType::START)) return;
        includeFrom = true; // keyframe events at frame 0 belong to this first update
    }
    if (gen != generation_) return;
    float advance = std::max(0.0f, dt) * frameRate_ * movement_->speed * speedScale_;
    // A file's frame rate times its speed can overflow to infinity, and the
    // wrap below would turn that into a NaN playhead; cap it (NaN -> 0).
    if (!(advance <= kMaxAdvance)) advance = advance > 0.0f ? kMaxAdvance : 0.0f;
    if (blendFrames_ > 0) blendElapsed_ += advance;
    const float duration = static_cast<float>(movement_->duration);
    float from = frame_;
    float to = frame_ + advance;

    if (!loop_) {
        bool done = to >= duration;
        frame_ = done ? duration : to;
        applyPose();
        if (!fireFrameEvents(from, frame_, includeFrom)) return;
        if (done) {
            // The state is settled before COMPLETE goes out, so a call-back that plays another
            // movement does not have its new state overwritten.
            playing_ = false;
            complete_ = true;
            emitMovementEvent(MovementEventType::COMPLETE);
        }
        return;
    }

    // Subtracting a zero duration would never bring the playhead below the end, so an empty loop
    // reports one LOOP_COMPLETE per update instead.
    if (duration <= 0) {
        frame_ = 0;
        applyPose();
        emitMovementEvent(MovementEventType::LOOP_COMPLETE);
        return;
    }
    int wraps = 0;
    // With a duration of 10, going from 8 to 23 fires the events after 8 up to 10, then 0 to 10,
    // and leaves 0 to 3 for the call after the loop, with LOOP_COMPLETE sent twice.
    while (to >= duration) {
        if (wraps == kMaxWrapsPerUpdate) {
            to = std::fmod(to, duration);
            break;
        }
        if (!fireFrameEvents(from, duration, includeFrom)) return;
        to -= duration;
        from = 0;
        includeFrom = true;
        ++wraps;
        frame_ = to;
        if (!emitMovementEvent(MovementEventType::LOOP_COMPLETE)) return;
    }
    frame_ = to;
    applyPose();
    fireFrameEvents(from, to, includeFrom);
}

} // namespace kelp
