#pragma once
// GL error checks. Debug builds log every error with the place that found
// it; release builds compile the checks away (glGetError stalls some drivers).
namespace kelp::gl {

/// Logs and clears pending GL errors; returns true when there were none.
bool checkErrors(const char* where);

} // namespace kelp::gl

#ifndef NDEBUG
#define KELP_GL_CHECK(where) ::kelp::gl::checkErrors(where)
#else
#define KELP_GL_CHECK(where) ((void)0)
#endif
