#pragma once
// The moment a god is summoned: its picture springs up in the middle of the
// screen with its name and the bonus it brings, holds for a moment and fades,
// so a summon is seen and not only a new row at the end of the list. It
// takes no touch; the screen under it stays usable. Main thread only.
namespace kelp {
class Node;
}

namespace godreveal {

/// Name of the reveal node, to find it in the scene.
constexpr const char* kNodeName = "GodReveal";
/// Seconds from the spring to the end of the fade.
constexpr float kSeconds = 2.4f;

/// Shows god `godId` on `parent` (centred in the visible window); null when
/// the parent is missing.
kelp::Node* show(kelp::Node* parent, int godId);

} // namespace godreveal
