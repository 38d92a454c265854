#pragma once
// The data model of our skeletal export (docs/formats.md, "Armatures") and
// its two readers. A description file holds one skeleton: armatures (bone
// set-up poses with their display frames) and animations (movements with
// keyframes per bone). Nothing here touches the scene graph, so the readers
// are tested and fuzzed on their own.
#include <string>
#include <vector>

namespace kelp {

struct ArmatureDisplayData {
    std::string name;     ///< atlas frame name
    float anchorX = 0.5f; ///< anchor of the frame on the bone, 0..1
    float anchorY = 0.5f;
};

struct BoneData {
    std::string name;
    std::string parent; ///< "" for a root bone
    int z = 0;          ///< draw order, low first
    float x = 0, y = 0; ///< set-up position relative to the parent bone, design units
    float rotation = 0; ///< clockwise degrees
    float scaleX = 1, scaleY = 1;
    std::vector<ArmatureDisplayData> displays;
};

struct ArmatureData {
    std::string name;
    std::vector<BoneData> bones; ///< in file order; parents may come after children
    const BoneData* getBone(const std::string& name) const;
};

/// One keyframe of a bone in a movement. x, y, rotation add to the set-up
/// pose; scaleX, scaleY multiply it.
struct FrameData {
    int index = 0; ///< frame number within the movement
    float x = 0, y = 0;
    float rotation = 0;
    float scaleX = 1, scaleY = 1;
    int opacity = 255; ///< 0..255
    int display = 0;   ///< display index, -1 hides the bone
    bool tween = true; ///< interpolate towards the next keyframe
    std::string event; ///< frame event fired when the playhead reaches this frame
};

struct MovementBoneData {
    std::string name;
    std::vector<FrameData> frames; ///< sorted by index after reading
};

struct MovementData {
    std::string name;
    int duration = 0; ///< frames
    bool loop = false;
    int blendTime = 0;  ///< frames spent blending from the previous pose
    float speed = 1.0f; ///< playback scale of this movement
    /// Interpolation between keyframes: 0 linear, 1 quadratic ease in,
    /// 2 quadratic ease out, 3 quadratic ease in and out; others read as linear.
    int tweenEasing = 0;
    std::vector<MovementBoneData> bones;
    const MovementBoneData* getBone(const std::string& name) const;
};

struct AnimationData {
    std::string name; ///< the armature's name
    std::vector<MovementData> movements;
    const MovementData* getMovement(const std::string& name) const;
};

struct SkeletonData {
    std::string name;
    float frameRate = 60.0f;
    std::vector<ArmatureData> armatures;
    std::vector<AnimationData> animations;
};

/// The pose of a bone at a moment of a movement, before the set-up pose is applied.
struct BonePose {
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    float opacity = 255;
    int display = 0;
};

/// Reads the XML form. Returns false (with a log line naming `source`) when
/// the document cannot be parsed or holds no armature; `out` then is empty.
bool parseArmatureXml(const std::string& text, SkeletonData& out, const std::string& source);
/// Reads the JSON (.ExportJson) form, same rules.
bool parseArmatureJson(const std::string& text, SkeletonData& out, const std::string& source);

/// The pose of `bone` at `frame` (fractional frames allowed). Before the first
/// keyframe the first one holds, after the last the last one holds. Between two
/// keyframes the values interpolate when the earlier one tweens; display and
/// opacity steps follow the earlier keyframe for display and interpolate for opacity.
BonePose sampleMovementBone(const MovementBoneData& bone, float frame, int tweenEasing);

/// Applies a movement easing code to a fraction 0..1.
float applyTweenEasing(int tweenEasing, float t);

} // namespace kelp
