#pragma once
// Draws its whole subtree of sprites as one run of quads (their texture is
// meant to be the batch's texture). Sprites keep their own z-orders and
// transforms; nested children of batched sprites are batched as well. A
// sprite of another texture still draws correctly: the run is split there.
// Children that are not sprites are drawn normally after being logged once.
#include "kelp/renderer/Renderer.h"
#include "kelp/scene/Node.h"
#include <vector>

namespace kelp {

class Sprite;
class Texture2D;

class SpriteBatchNode : public Node {
public:
    static constexpr int DEFAULT_CAPACITY = 29;

    /// Null with a log line when the image is missing.
    static SpriteBatchNode* create(const std::string& imageFile, int capacity = DEFAULT_CAPACITY);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, int capacity = DEFAULT_CAPACITY);
    SpriteBatchNode();
    ~SpriteBatchNode() override;
    bool initWithTexture(Texture2D* texture, int capacity);

    Texture2D* getTexture() const { return texture_; }
    void setTexture(Texture2D* texture);
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    using Node::addChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void visit(Renderer& renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;

private:
    void collect(Node* node, const AffineTransform& parentTransform, Renderer& renderer);
    void flush(Renderer& renderer);

    Texture2D* texture_ = nullptr;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    std::vector<V3F_C4B_T2F_Quad> quads_;
    Texture2D* runTexture_ = nullptr;
    GLProgram* runProgram_ = nullptr;
    BlendFunc runBlend_;
};

} // namespace kelp
