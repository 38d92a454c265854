/*
 * Draws a node's children through a mask made by another node, the stencil. The stencil is
 * retained here but is not in children_, so enter, exit and cleanup calls are forwarded to it by
 * hand. visit brackets the work in a fixed order: beginStencil, the stencil's own visit,
 * endStencil, the clipped content, endClip.
 */
#include "kelp/scene/ClippingNode.h"

#include "kelp/renderer/Renderer.h"

namespace kelp {

ClippingNode* ClippingNode::create() { return create(nullptr); }

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* c = new ClippingNode();
    c->init();
    c->setStencil(stencil);
    c->autorelease();
    return c;
}

ClippingNode::~ClippingNode() {
    if (stencil_) stencil_->release();
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_) return;
    // The new stencil is retained before the old one is released, because the old one might hold
    // the last reference to it.
    if (stencil) stencil->retain();
    if (stencil_) {
        if (running_ && stencil_->isRunning()) {
            stencil_->onExitTransitionDidStart();
            stencil_->onExit();
        }
        stencil_->release();
    }
    stencil_ = stencil;
    // A stencil set on a running node missed this node's onEnter, so it gets both enter calls now.
    if (stencil_ && running_) {
        stencil_->onEnter();
        stencil_->onEnterTransitionDidFinish();
    }
}

// The stencil is not a child, yet it may run actions (a moving mask), so it
// follows this node's life cycle.
void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil_) stencil_->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    if (stencil_) stencil_->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    // The isRunning check keeps a stencil that has already stopped from exiting twice.
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    if (!visible_) return;
    if (!stencil_) {
        // Nothing to clip against: an inverted clip shows everything, a normal one nothing.
        if (inverted_) Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    uint32_t flags = processParentFlags(parentTransform, parentFlags);
    const AffineTransform world = worldTransform_;
    renderer.beginStencil(inverted_, alphaThreshold_);
    stencil_->visit(renderer, world, flags);
    renderer.endStencil();
    size_t i = 0;
    // Children with negative z go behind this node's own drawing. With z orders -1, 0, 2 the loop
    // stops at index 1 and the last two are visited after draw.
    for (; i < children_.size() && children_[i]->getLocalZOrder() < 0; ++i) children_[i]->visit(renderer, world, flags);
    draw(renderer, world, flags);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, world, flags);
    renderer.endClip();
}

} // namespace kelp
