#pragma once
// The atlases of one layer: one sprite batch per atlas, added to the layer at
// a fixed z-order, a map from frame name to the batch that draws it, and the
// cached frame sequences of the layer's animations.
//
// When two atlases list the same frame name, the atlas loaded first keeps it:
// sprites of that frame always go into the earlier batch. The batches are
// children of the layer and go with it; the factory only forgets them.
// Main thread only.
#include "kelp/base/Ref.h"
#include "kelp/math/Vec2.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kelp {
class Node;
class Sprite;
class SpriteBatchNode;
class SpriteFrame;
} // namespace kelp

/// A frame sequence for an animation. Holds a reference to each frame while
/// it lives, so a frame removed from the frame cache stays usable here.
class SpriteFrameArray {
public:
    SpriteFrameArray() = default;
    ~SpriteFrameArray();
    SpriteFrameArray(const SpriteFrameArray&) = delete;
    SpriteFrameArray& operator=(const SpriteFrameArray&) = delete;

    /// Retains the frame; null is ignored.
    void pushBack(kelp::SpriteFrame* frame);
    size_t size() const { return frames_.size(); }
    bool empty() const { return frames_.empty(); }
    kelp::SpriteFrame* at(size_t i) const { return frames_.at(i); }
    /// The frames in order, in the form kelp::Animation takes.
    const std::vector<kelp::SpriteFrame*>& frames() const { return frames_; }

private:
    std::vector<kelp::SpriteFrame*> frames_;
};

class SpriteFactory {
public:
    /// `layer` receives the batches; not owned.
    explicit SpriteFactory(kelp::Node* layer);
    /// Deletes the frame arrays, then drops the frames of every frame list
    /// loaded here from the engine's frame cache, in load order.
    virtual ~SpriteFactory();
    SpriteFactory(const SpriteFactory&) = delete;
    SpriteFactory& operator=(const SpriteFactory&) = delete;

    /// Loads an atlas: its frames into the frame cache, a batch of the
    /// texture (capacity 29) into the layer at `zOrder`, and each frame name
    /// not yet mapped to this batch. Paths are already resolved.
    void addBatchWithFiles(const char* textureFile, const char* plistFile, int zOrder);

    /// A sprite of the frame at `position`, added to the batch that holds the
    /// frame at `zOrder` (owned by the batch); null, logged, when no batch
    /// holds it or the frame is gone.
    kelp::Sprite* getSpriteByName(const char* name, const kelp::Vec2& position, int zOrder);
    /// A free (autoreleased) sprite of the frame at `position`; null when the frame is gone.
    kelp::Sprite* getSpriteByNameWithoutBatch(const char* name, const kelp::Vec2& position);
    /// Frames pattern%1 .. pattern%count, cached under the pattern: the count
    /// of the first request decides the length.
    const SpriteFrameArray* getSpriteArrayByName(const char* pattern, int count);
    /// The frames of `names` in order, cached under `key`.
    const SpriteFrameArray* getSpriteArrayByNameList(const char* key, const std::vector<std::string>& names);

    kelp::Node* getLayer() const { return m_layer; }
    /// The batch that draws `name`, or null.
    kelp::SpriteBatchNode* getBatchForFrame(const std::string& name) const;
    const std::vector<std::string>& getFrameFiles() const { return m_frameFiles; }
    size_t getFrameArrayCount() const { return m_frameArrays.size(); }

private:
    kelp::Node* m_layer;
    std::vector<std::string> m_frameFiles;
    std::map<std::string, kelp::SpriteBatchNode*> m_batchByFrame;
    std::map<std::string, std::unique_ptr<SpriteFrameArray>> m_frameArrays;
};
