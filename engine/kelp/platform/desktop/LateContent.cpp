/*
 * Late content counts as ready from the start, so requesting it does nothing.
 */
#include "kelp/platform/LateContent.h"

namespace kelp::platform {

bool lateContentReady() { return true; }

void requestLateContent() {}

} // namespace kelp::platform
