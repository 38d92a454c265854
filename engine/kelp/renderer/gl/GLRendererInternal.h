#pragma once
// Pieces of GLRenderer shared between its source files.
#include "kelp/renderer/gl/GLRenderer.h"
#include <string>
#include <unordered_map>

namespace kelp {

struct GLRenderer::ProgramEntry {
    GLuint program = 0;
    std::string name;
    GLint uMVP = -1, uTime = -1, uSinTime = -1, uCosTime = -1, uTexture0 = -1, uAlphaValue = -1;
    /// The GLProgram this entry was built from (null for built-ins) and its
    /// serial id, checked before the pointer is trusted.
    GLProgram* source = nullptr;
    uint32_t sourceId = 0;
    uint32_t appliedUniformsVersion = 0xffffffffu;
    std::unordered_map<std::string, GLint> locations;
    bool started = false; ///< u_Time counts from the first use
    double startTime = 0.0;
    uint64_t mvpSerial = 0;   ///< projection last uploaded
    uint64_t timeFrame = 0;   ///< frame whose time was last uploaded
    float alphaValue = -1.0f; ///< alpha-test program only
};

namespace glsl {
extern const char* const kVertex;
extern const char* const kFragmentTextured;
extern const char* const kFragmentColor;
extern const char* const kFragmentAlphaTest;
} // namespace glsl

} // namespace kelp
