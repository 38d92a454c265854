/*
 * Drains the pending GL error flags into the log, naming each one and the place the caller gave.
 */
#include "kelp/renderer/gl/GLCheck.h"

#include "kelp/base/Log.h"
#include <GLES2/gl2.h>

namespace kelp::gl {

namespace {
const char* errorName(GLenum e) {
    switch (e) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    default: return "unknown GL error";
    }
}
} // namespace

bool checkErrors(const char* where) {
    bool clean = true;
    // A lost context reports errors for ever; cap the loop.
    for (int i = 0; i < 16; ++i) {
        // Each call returns and clears one flag, and several can be pending, so the loop goes on
        // until GL_NO_ERROR or its limit.
        GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        clean = false;
        kelp::log("GL error %s (0x%04x) at %s", errorName(e), e, where);
    }
    return clean;
}

} // namespace kelp::gl
