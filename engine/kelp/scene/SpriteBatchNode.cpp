/*
 * Gathers the quads of a sprite subtree into one vector and hands them to the renderer in as few
 * draws as the drawing order allows. visit() starts a run with the batch's own texture, program
 * and blend, collect() walks the tree depth first, and flush() submits what has piled up. The run
 * fields describe the quads now waiting in quads_, so they change only while that vector is empty.
 * The add and remove overrides keep the batch pointer of direct sprite children in step with their
 * parent.
 */
#include "kelp/scene/SpriteBatchNode.h"

#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/Texture2D.h"
#include "kelp/textures/TextureCache.h"

namespace kelp {

SpriteBatchNode* SpriteBatchNode::create(const std::string& imageFile, int capacity) {
    Texture2D* tex = Director::getInstance()->getTextureCache()->addImage(imageFile);
    if (!tex) return nullptr; // the cache logged the file
    return createWithTexture(tex, capacity);
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, int capacity) {
    if (!texture) {
        log("SpriteBatchNode: null texture");
        return nullptr;
    }
    auto* b = new SpriteBatchNode();
    b->initWithTexture(texture, capacity);
    b->autorelease();
    return b;
}

SpriteBatchNode::SpriteBatchNode() = default;

SpriteBatchNode::~SpriteBatchNode() {
    if (texture_) texture_->release();
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, int capacity) {
    setTexture(texture);
    quads_.reserve(capacity > 0 ? size_t(capacity) : 0);
    return true;
}

void SpriteBatchNode::setTexture(Texture2D* texture) {
    if (texture == texture_) return;
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag) {
    auto* s = dynamic_cast<Sprite*>(child);
    if (!s)
        log("SpriteBatchNode: a child that is not a sprite breaks the batch");
    else if (s->getTexture() && s->getTexture() != texture_)
        log("SpriteBatchNode: a sprite of another texture breaks the batch");
    Node::addChild(child, localZOrder, tag);
    // Set only once the child really hangs under this node, so a child that was not attached keeps
    // its old batch pointer.
    if (s && s->getParent() == this) s->setBatchNode(this);
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
    // Passing the child's present tag on keeps naming a child from resetting it.
    addChild(child, localZOrder, child ? child->getTag() : INVALID_TAG);
    if (child && child->getParent() == this) child->setName(name);
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
    // Cleared before the removal, since that may drop the last reference to the child. The parent
    // check leaves sprites of other batches alone.
    if (auto* s = dynamic_cast<Sprite*>(child))
        if (s->getParent() == this) s->setBatchNode(nullptr);
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    for (Node* c : children_)
        if (auto* s = dynamic_cast<Sprite*>(c)) s->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(cleanup);
}

void SpriteBatchNode::flush(Renderer& renderer) {
    if (quads_.empty()) return;
    QuadCommand cmd;
    cmd.texture = runTexture_;
    cmd.program = runProgram_;
    cmd.blend = runBlend_;
    cmd.quads = quads_.data();
    cmd.quadCount = quads_.size();
    renderer.drawQuads(cmd);
    // clear() keeps the vector's capacity, so later runs reuse the storage that the command
    // pointed to.
    quads_.clear();
}

void SpriteBatchNode::collect(Node* node, const AffineTransform& parentTransform, Renderer& renderer) {
    if (!node->isVisible()) return;
    auto* sprite = dynamic_cast<Sprite*>(node);
    if (!sprite) {
        // Not batchable: draw it (and its subtree) the normal way, in order.
        flush(renderer);
        // Gets the parent's transform, not this node's, because visit() applies the node's own
        // transform itself.
        node->visit(renderer, parentTransform, NODE_FLAG_NONE);
        return;
    }
    const AffineTransform t = parentTransform * node->getNodeToParentTransform();
    const auto& children = node->getChildren();
    size_t i = 0;
    // Leading children below 0 go under this sprite, and i carries on after its quad. With
    // z-orders -2, -1, 0, 3 the first two are drawn before it and the last two after it.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collect(children[i], t, renderer);
    // A sprite without a texture or with an empty rectangle adds no quad, but its children are
    // still collected.
    if (sprite->getTexture() && sprite->getTextureRect().size.width > 0 && sprite->getTextureRect().size.height > 0) {
        if (sprite->getTexture() != runTexture_ || sprite->getGLProgram() != runProgram_ ||
            sprite->getBlendFunc() != runBlend_) {
            // The waiting quads must go out under the old state before the run fields change.
            // Textures A, A, B, A give three draws.
            flush(renderer);
            runTexture_ = sprite->getTexture();
            runProgram_ = sprite->getGLProgram();
            runBlend_ = sprite->getBlendFunc();
        }
        quads_.push_back(sprite->getTransformedQuad(t));
    }
    for (; i < children.size(); ++i) collect(children[i], t, renderer);
}

void SpriteBatchNode::visit(Renderer& renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    if (!visible_) return;
    processParentFlags(parentTransform, parentFlags);
    const AffineTransform world = worldTransform_;
    quads_.clear();
    runTexture_ = texture_;
    runProgram_ = program_;
    runBlend_ = blend_;
    for (Node* child : children_) collect(child, world, renderer);
    flush(renderer);
}

} // namespace kelp
