#pragma once
// A skeletal armature node built from a registered export
// (ArmatureDataManager). Every bone with displays draws through one sprite,
// a direct child of the armature ordered by the bone's z; bone transforms
// compose down the hierarchy and each sprite gets its bone's full transform
// (position, rotation, scale and, where a parent's non-uniform scale shears
// a child, skew).
//
// Geometry: the content box is the bounding box of the set-up pose, and the
// anchor point starts where the armature's origin lies in that box, so
// setPosition(p) puts the export's origin at p; setAnchorPoint moves the
// box as for any node.
//
// The armature updates its animation every frame while running.
#include "kelp/effects/ArmatureAnimation.h"
#include "kelp/effects/ArmatureData.h"
#include "kelp/scene/Node.h"
#include <memory>
#include <string>
#include <vector>

namespace kelp {

class Sprite;
class Armature;

class Bone {
public:
    const std::string& getName() const { return data_->name; }
    const BoneData& getBoneData() const { return *data_; }
    Bone* getParentBone() const { return parent_; }
    Armature* getArmature() const { return armature_; }
    /// Null for a bone without displays.
    Sprite* getDisplaySprite() const { return sprite_; }
    /// -1 while hidden.
    int getDisplayIndex() const { return displayIndex_; }
    /// The animated offsets on top of the set-up pose.
    const BonePose& getPose() const { return pose_; }
    /// Bone space to armature space (the export's origin at 0, 0).
    const AffineTransform& getWorldTransform() const { return world_; }

private:
    friend class Armature;
    friend class ArmatureAnimation;
    const BoneData* data_ = nullptr;
    Bone* parent_ = nullptr;
    Armature* armature_ = nullptr;
    Sprite* sprite_ = nullptr; // child of the armature
    int displayIndex_ = -2;    // none shown yet
    BonePose pose_;
    BonePose blendFrom_;
    AffineTransform world_;
};

class Armature : public Node {
public:
    /// Null (logged) when no registered export defines `name`.
    static Armature* create(const std::string& name);
    Armature();
    ~Armature() override;
    bool init(const std::string& name);

    ArmatureAnimation* getAnimation() const { return animation_.get(); }
    const std::string& getArmatureName() const { return armatureName_; }
    Bone* getBone(const std::string& name) const;
    /// Parents before children.
    const std::vector<Bone*>& getBones() const { return order_; }
    /// Where the export's origin sits in the content box.
    const Vec2& getOriginOffset() const { return originOffset_; }

    void update(float dt) override;
    /// Applies the bones' current poses to their sprites.
    void updatePose();

private:
    void showDisplay(Bone& bone, int index);

    std::string armatureName_;
    std::shared_ptr<const SkeletonData> skeleton_; // keeps the data alive after the export is removed
    const ArmatureData* data_ = nullptr;
    std::vector<std::unique_ptr<Bone>> bones_;
    std::vector<Bone*> order_;
    std::unique_ptr<ArmatureAnimation> animation_;
    Vec2 originOffset_;
};

} // namespace kelp
