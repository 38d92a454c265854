/*
 * Defines a layer hook that leaves its argument untouched.
 */
#include "demo/DemoExtras.h"

#include "scene/Node.h"

namespace kelp::demo {

void addExtras(Node* layer) { (void)layer; }

} // namespace kelp::demo
