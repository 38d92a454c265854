// The page fetches the second content package (Module.loadLateContent) and
// sets Module.lateContentReady once its files are in the file system.
#include "kelp/platform/LateContent.h"

#include <emscripten.h>

namespace kelp::platform {

bool lateContentReady() {
    return EM_ASM_INT({ return Module.lateContentReady ? 1 : 0; }) != 0;
}

void requestLateContent() {
    EM_ASM({
        if (Module.loadLateContent) Module.loadLateContent();
    });
}

} // namespace kelp::platform
