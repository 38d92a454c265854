// Built-in programs, custom GLPrograms compiled on first use, and the
// uniforms a draw needs.
#include "kelp/base/Log.h"
#include "kelp/renderer/GLProgram.h"
#include "kelp/renderer/gl/GLRendererInternal.h"
#include "kelp/renderer/gl/GLShader.h"
#include <cmath>

namespace kelp {

namespace glsl {
// Shared by all three built-in programs. Its varyings v_color and v_texCoord must keep the same
// names and types as in the fragment sources below, or those programs no longer link.
const char* const kVertex = R"(attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const kFragmentTextured = R"(varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_Texture0;
void main() {
    gl_FragColor = texture2D(u_Texture0, v_texCoord) * v_color;
}
)";

// Stands in when a draw has no texture. It has no sampler, so makeEntry gets -1 for u_Texture0 and
// skips the texture unit setup.
const char* const kFragmentColor = R"(varying vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

// Clipping masks: a pixel counts only where the mask is more opaque than the threshold.
const char* const kFragmentAlphaTest = R"(varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_Texture0;
uniform float u_alphaValue;
void main() {
    vec4 c = texture2D(u_Texture0, v_texCoord) * v_color;
    if (c.a <= u_alphaValue) discard;
    gl_FragColor = c;
}
)";
} // namespace glsl

// Returns a new entry that the caller must own; both callers put it straight into a unique_ptr. A
// uniform the linked program doesn't use gets location -1, which the upload code tests before each
// built-in upload.
GLRenderer::ProgramEntry* GLRenderer::makeEntry(GLuint program, const std::string& name) {
    auto* e = new ProgramEntry;
    e->program = program;
    e->name = name;
    e->uMVP = glGetUniformLocation(program, "u_MVPMatrix");
    e->uTime = glGetUniformLocation(program, "u_Time");
    e->uSinTime = glGetUniformLocation(program, "u_SinTime");
    e->uCosTime = glGetUniformLocation(program, "u_CosTime");
    e->uTexture0 = glGetUniformLocation(program, "u_Texture0");
    e->uAlphaValue = glGetUniformLocation(program, "u_alphaValue");
    // The sampler's unit is stored in the program object, so setting it to unit 0 once is enough.
    // glUniform1i writes to the current program, hence the glUseProgram, and boundProgram_ must
    // follow or bindProgram would later skip a switch it needs.
    if (e->uTexture0 >= 0) {
        glUseProgram(program);
        glUniform1i(e->uTexture0, 0);
        boundProgram_ = program;
    }
    return e;
}

// Keeps going after a failure so that each broken program gets its own log line; one failure is
// enough to return false.
bool GLRenderer::buildBuiltins() {
    struct Spec {
        const char* name;
        const char* fragment;
        std::unique_ptr<ProgramEntry>* slot;
    } specs[] = {
        {"builtin textured", glsl::kFragmentTextured, &texturedProgram_},
        {"builtin colour", glsl::kFragmentColor, &colorProgram_},
        {"builtin alpha test", glsl::kFragmentAlphaTest, &alphaTestProgram_},
    };
    bool ok = true;
    for (auto& s : specs) {
        std::string log;
        GLuint p = gl::buildProgram(glsl::kVertex, s.fragment, log);
        if (!p) {
            kelp::log("GLRenderer: %s program failed: %s", s.name, log.c_str());
            ok = false;
            continue;
        }
        s.slot->reset(makeEntry(p, s.name));
    }
    return ok;
}

GLRenderer::ProgramEntry* GLRenderer::resolveProgram(GLProgram* program, bool textured) {
    ProgramEntry* fallback = textured ? texturedProgram_.get() : colorProgram_.get();
    // The failed flag lives on the GLProgram itself, so a broken program is neither rebuilt nor
    // logged again on later draws.
    if (!program || program->failed) return fallback;
    auto it = programs_.find(program);
    if (it != programs_.end()) {
        if (it->second->sourceId == program->getID()) return it->second->program ? it->second.get() : fallback;
        // A dead program's address came back as a new program.
        if (it->second->program) glDeleteProgram(it->second->program);
        if (boundProgram_ == it->second->program) boundProgram_ = 0;
        programs_.erase(it);
    }
    std::string log;
    GLuint p = gl::buildProgram(program->getVertexSource(), program->getFragmentSource(), log);
    // The conditional yields a temporary string, and binding it to a const reference keeps it
    // alive to the end of the function.
    const std::string& name = program->getName().empty() ? std::string("<unnamed>") : program->getName();
    if (!p) {
        kelp::log("GLProgram '%s' failed to build, drawing with the default program: %s", name.c_str(), log.c_str());
        program->failed = true;
        ++frame_.programFailures;
        return fallback;
    }
    ++frame_.programBuilds;
    std::unique_ptr<ProgramEntry> entry(makeEntry(p, name));
    entry->source = program;
    entry->sourceId = program->getID();
    program->rendererHandle = p;
    ProgramEntry* raw = entry.get();
    programs_[program] = std::move(entry);
    return raw;
}

// Unlike resolveProgram, this reports 0 for a failed program instead of the fallback's name. A
// null program gives the built-in textured one.
GLuint GLRenderer::programObjectFor(GLProgram* program) {
    if (!program) return texturedProgram_ ? texturedProgram_->program : 0;
    resolveProgram(program, true);
    auto it = programs_.find(program);
    return (it != programs_.end() && !program->failed) ? it->second->program : 0;
}

void GLRenderer::releaseProgram(GLProgram* program) {
    auto it = programs_.find(program);
    if (it == programs_.end()) return;
    // Batches not yet drawn may still point at this entry.
    flush();
    if (it->second->program) {
        // GL may hand a deleted name out again. If the old number stayed cached, bindProgram could
        // take a new program for the bound one and skip glUseProgram.
        if (boundProgram_ == it->second->program) boundProgram_ = 0;
        glDeleteProgram(it->second->program);
    }
    programs_.erase(it);
    if (program) program->rendererHandle = 0;
}

// Needs e.program to be current, because glUniform calls write to the current program. Values
// persist per program, so each entry remembers the serials it last uploaded; those start at 0 and
// the renderer's at 1, which forces the first upload.
void GLRenderer::setBuiltins(ProgramEntry& e) {
    if (e.uMVP >= 0 && e.mvpSerial != projectionSerial_) {
        glUniformMatrix4fv(e.uMVP, 1, GL_FALSE, projection_.m);
        e.mvpSerial = projectionSerial_;
    }
    if (!e.started) {
        e.started = true;
        e.startTime = time_;
    }
    // Uploaded at most once per frame for each program. With a start time of 2 and time_ at 6, t
    // is 4: u_Time becomes (0.4, 4, 8, 16) and u_SinTime holds the sines of 0.5, 1, 2 and 4.
    if ((e.uTime >= 0 || e.uSinTime >= 0 || e.uCosTime >= 0) && e.timeFrame != frameSerial_) {
        float t = static_cast<float>(time_ - e.startTime);
        if (e.uTime >= 0) glUniform4f(e.uTime, t / 10.0f, t, t * 2.0f, t * 4.0f);
        if (e.uSinTime >= 0)
            glUniform4f(e.uSinTime, std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t));
        if (e.uCosTime >= 0)
            glUniform4f(e.uCosTime, std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t));
        e.timeFrame = frameSerial_;
    }
    // The address check limits this to the built-in mask program, so a custom program that
    // declares u_alphaValue keeps its own value.
    if (e.uAlphaValue >= 0 && &e == alphaTestProgram_.get() && e.alphaValue != stencilThreshold_) {
        glUniform1f(e.uAlphaValue, stencilThreshold_);
        e.alphaValue = stencilThreshold_;
    }
}

// Built-ins have no source and return at once. One version covers the whole set, so changing a
// single uniform uploads all of them again.
void GLRenderer::applyUniforms(ProgramEntry& e) {
    GLProgram* p = e.source;
    if (!p || p->getUniformsVersion() == e.appliedUniformsVersion) return;
    for (const auto& [name, u] : p->getUniforms()) {
        auto loc = e.locations.find(name);
        // A location of -1 is cached too, so a missing uniform is logged once per entry and then
        // skipped quietly.
        if (loc == e.locations.end()) {
            GLint l = glGetUniformLocation(e.program, name.c_str());
            if (l < 0) kelp::log("GLProgram '%s' has no active uniform '%s'", e.name.c_str(), name.c_str());
            loc = e.locations.emplace(name, l).first;
        }
        if (loc->second < 0) continue;
        switch (u.type) {
        case GLProgram::Uniform::Type::FLOAT: glUniform1f(loc->second, u.f[0]); break;
        case GLProgram::Uniform::Type::VEC2: glUniform2f(loc->second, u.f[0], u.f[1]); break;
        case GLProgram::Uniform::Type::VEC3: glUniform3f(loc->second, u.f[0], u.f[1], u.f[2]); break;
        case GLProgram::Uniform::Type::VEC4: glUniform4f(loc->second, u.f[0], u.f[1], u.f[2], u.f[3]); break;
        case GLProgram::Uniform::Type::INT: glUniform1i(loc->second, u.i); break;
        case GLProgram::Uniform::Type::MAT4: glUniformMatrix4fv(loc->second, 1, GL_FALSE, u.f); break;
        }
    }
    e.appliedUniformsVersion = p->getUniformsVersion();
}

// The switch must come first because both uniform steps write to the current program. They run
// even when the program was already bound, since the projection, frame, threshold or custom values
// may have changed since.
void GLRenderer::bindProgram(ProgramEntry& e) {
    if (boundProgram_ != e.program) {
        glUseProgram(e.program);
        boundProgram_ = e.program;
        ++frame_.programSwitches;
    }
    setBuiltins(e);
    applyUniforms(e);
}

} // namespace kelp
