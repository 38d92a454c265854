#pragma once
// Compiling and linking GLSL ES programs. Failures come back as 0 with the
// driver's info log in `log`, never as an exception or an abort: a broken
// shader in the content must not take the game down.
#include <GLES2/gl2.h>
#include <string>
#include <utility>
#include <vector>

namespace kelp::gl {

/// The attribute slots every engine program binds before linking.
enum AttribSlot : GLuint { ATTRIB_POSITION = 0, ATTRIB_TEXCOORD = 1, ATTRIB_COLOR = 2 };

/// Compiles one stage; returns the shader object or 0 (with the info log).
GLuint compileShader(GLenum type, const std::string& source, std::string& log);

/// Links a program from vertex and fragment sources with the engine's
/// attribute names bound to their slots. The fragment source gets the
/// default precision prepended. Returns 0 on failure; `log` says which
/// stage failed and why.
GLuint buildProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string& log);

/// The fragment source as the compiler sees it.
std::string withFragmentPrecision(const std::string& fragmentSource);

} // namespace kelp::gl
