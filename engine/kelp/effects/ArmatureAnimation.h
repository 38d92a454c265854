#pragma once
// Plays the movements of one armature. Time runs in export frames: each
// update advances dt x frameRate x the movement's speed x the speed scale.
//
// Events: START on the first update after play(); a movement that does not
// loop fires COMPLETE once when it reaches its last frame and then holds
// it; a looping one fires LOOP_COMPLETE at every wrap (several if one update
// spans several loops). Frame events fire when the playhead reaches a
// keyframe that names one. Call-backs may play another movement, stop, or
// remove the armature; the rest of that update is then dropped.
//
// Blending: play() with a blend time of n frames fades from the pose the
// bones had to the new movement over its first n frames (the movement runs
// meanwhile).
#include <functional>
#include <string>

namespace kelp {

class Armature;
class Bone;
struct AnimationData;
struct MovementData;

enum class MovementEventType { START = 0, COMPLETE = 1, LOOP_COMPLETE = 2 };

class ArmatureAnimation {
public:
    using MovementEventCallback =
        std::function<void(Armature* armature, MovementEventType type, const std::string& movementID)>;
    using FrameEventCallback =
        std::function<void(Bone* bone, const std::string& event, int originFrameIndex, int currentFrameIndex)>;

    ArmatureAnimation(Armature* armature, const AnimationData* data, float frameRate);

    /// durationTo: blend frames, -1 for the movement's own blendTime;
    /// loop: -1 for the movement's own setting, 0 plays once, > 0 loops.
    /// An unknown name logs and leaves the current movement playing.
    void play(const std::string& movementName, int durationTo = -1, int loop = -1);
    /// By position in the export (0 = first); out of range logs.
    void playWithIndex(int index, int durationTo = -1, int loop = -1);
    void playByIndex(int index, int durationTo = -1, int loop = -1) { playWithIndex(index, durationTo, loop); }
    /// Jumps to a frame of the current movement and plays on from it / holds it.
    void gotoAndPlay(int frameIndex);
    void gotoAndPause(int frameIndex);
    /// Ends the movement where it is (no event).
    void stop();
    void pause();
    void resume();

    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isComplete() const { return complete_; }
    const std::string& getCurrentMovementID() const { return movementId_; }
    int getCurrentFrameIndex() const;
    float getCurrentFrame() const { return frame_; }
    int getMovementCount() const;
    /// Names in export order.
    std::string getMovementName(int index) const;

    void setSpeedScale(float scale) { speedScale_ = scale < 0 ? 0 : scale; }
    float getSpeedScale() const { return speedScale_; }
    /// Frames per second of the export.
    float getFrameRate() const { return frameRate_; }

    void setMovementEventCallFunc(const MovementEventCallback& cb) { movementCallback_ = cb; }
    void setFrameEventCallFunc(const FrameEventCallback& cb) { frameCallback_ = cb; }

    /// Advances by dt seconds and poses the bones (the armature calls it every frame).
    void update(float dt);
    /// Poses the bones for the current frame without advancing.
    void applyPose();

private:
    void start(const MovementData* movement, int durationTo, int loop);
    bool emitMovementEvent(MovementEventType type);
    bool fireFrameEvents(float from, float to, bool includeFrom);

    Armature* armature_;
    const AnimationData* data_;
    float frameRate_;
    const MovementData* movement_ = nullptr;
    std::string movementId_;
    float frame_ = 0;
    bool loop_ = false;
    bool playing_ = false;
    bool paused_ = false;
    bool complete_ = false;
    bool startPending_ = false;
    float speedScale_ = 1.0f;
    float blendFrames_ = 0;
    float blendElapsed_ = 0;
    unsigned generation_ = 0; // bumped by play/stop, so call-backs can cut an update short
    MovementEventCallback movementCallback_;
    FrameEventCallback frameCallback_;
};

} // namespace kelp
