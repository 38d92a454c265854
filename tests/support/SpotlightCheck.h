#pragma once
// Whether a tutorial step's spotlight sits on the control it lights: its
// centre on the middle of the control's box on screen, its hit box that box
// (a touch just inside reaches the control, one just outside is blocked),
// and the rings and the pointing hand drawn at that centre. Read from the
// scene graph, in window coordinates.
#include "ui/guide/GuideLayer.h"

#include "kelp/scene/NodeBounds.h"
#include "kelp/scene/Sprite.h"

#include <gtest/gtest.h>

namespace testsupport {

/// The spotlight of `step` is centred on the point `centre` (window
/// coordinates): the rings and the hand too.
inline void expectDrawnAt(const GuideLayer& step, const kelp::Vec2& centre) {
    EXPECT_NEAR(step.getSpotlightCentre().x, centre.x, 0.01f);
    EXPECT_NEAR(step.getSpotlightCentre().y, centre.y, 0.01f);
    const kelp::Node* content = step.getContentNode();
    ASSERT_NE(content, nullptr);
    int rings = 0;
    for (const kelp::Node* c : content->getChildren()) {
        if (c == step.getHand() || !dynamic_cast<const kelp::Sprite*>(c)) continue;
        const kelp::Vec2 at = content->convertToWorldSpace(c->getPosition());
        EXPECT_NEAR(at.x, centre.x, 0.01f) << "a ring";
        EXPECT_NEAR(at.y, centre.y, 0.01f) << "a ring";
        ++rings;
    }
    EXPECT_EQ(rings, 2);
    ASSERT_NE(step.getHand(), nullptr);
    const kelp::Vec2 tip = content->convertToWorldSpace(step.getHand()->getPosition());
    EXPECT_NEAR(tip.x, centre.x, 0.01f) << "the hand's fingertip";
    EXPECT_NEAR(tip.y, centre.y, 0.01f) << "the hand's fingertip";
}

/// The spotlight of `step` lies on `control` as the control is drawn now.
inline void expectSpotlightOn(const GuideLayer& step, const kelp::Node& control) {
    const kelp::Rect box = kelp::worldBoundingBox(control);
    ASSERT_GT(box.size.width, 0.0f);
    expectDrawnAt(step, kelp::Vec2(box.getMidX(), box.getMidY()));
    EXPECT_NEAR(step.getFocusRect().size.width, box.size.width, 0.01f) << "the hit box is the control's";
    EXPECT_NEAR(step.getFocusRect().size.height, box.size.height, 0.01f) << "the hit box is the control's";
    const float in = 1.0f, out = 1.5f;
    EXPECT_TRUE(step.isInsideSpotlight(kelp::Vec2(box.getMinX() + in, box.getMinY() + in)));
    EXPECT_TRUE(step.isInsideSpotlight(kelp::Vec2(box.getMaxX() - in, box.getMaxY() - in)));
    EXPECT_FALSE(step.isInsideSpotlight(kelp::Vec2(box.getMinX() - out, box.getMidY())));
    EXPECT_FALSE(step.isInsideSpotlight(kelp::Vec2(box.getMaxX() + out, box.getMidY())));
    EXPECT_FALSE(step.isInsideSpotlight(kelp::Vec2(box.getMidX(), box.getMinY() - out)));
    EXPECT_FALSE(step.isInsideSpotlight(kelp::Vec2(box.getMidX(), box.getMaxY() + out)));
}

} // namespace testsupport
