#pragma once
// The parts of the demo that use the widget and effect modules: labels of
// the three kinds and a particle system.
namespace kelp {
class Node;
}

namespace kelp::demo {

void addExtras(Node* layer);

} // namespace kelp::demo
