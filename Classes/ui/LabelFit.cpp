/*
 * Sets a node's scale from its unscaled content width, so repeated calls do not compound.
 */
#include "ui/LabelFit.h"

#include "kelp/scene/Node.h"

namespace labelfit {

void fitWidth(kelp::Node* label, float maxWidth, float scale) {
    if (!label) return;
    const float w = label->getContentSize().width * scale;
    label->setScale(w > maxWidth && w > 0 ? scale * maxWidth / w : scale);
}

} // namespace labelfit
