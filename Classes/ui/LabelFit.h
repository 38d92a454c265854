#pragma once
// The one rule for a text that must keep to its room (a price or a caption
// on a button, a name on its plate): it is drawn at the scale it was given
// unless that would make it wider than the room, and then just small enough
// to fit. Amounts grow a letter every 26 units of their scheme, so no fixed
// scale holds every price; shrinking keeps each one whole and on its button.
// Main thread only.
namespace kelp {
class Node;
}

namespace labelfit {

/// Gives `label` its `scale`, or less when at that scale it would be wider
/// than `maxWidth` (design units, in its parent). Call again after the text
/// changes. A null label is ignored.
void fitWidth(kelp::Node* label, float maxWidth, float scale);

} // namespace labelfit
