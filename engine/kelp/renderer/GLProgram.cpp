/*
 * Builds program objects from source text or files, stores the uniform values callers set, and
 * reports an object's end to the backend. Both factories meet in createWithByteArrays, which alone
 * constructs a program, so its test for empty sources covers file loading too. No GL call is made
 * here: sources, uniform map and version counter are only kept for a backend to read.
 */
#include "kelp/renderer/GLProgram.h"

#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"

#include <cstring>

namespace kelp {

namespace detail {
void notifyProgramReleased(GLProgram* program); // Director.cpp
} // namespace detail

GLProgram* GLProgram::createWithByteArrays(const char* vertexSource, const char* fragmentSource) {
    if (!vertexSource || !*vertexSource || !fragmentSource || !*fragmentSource) {
        log("GLProgram: empty shader source");
        return nullptr;
    }
    auto* p = new GLProgram();
    // The text is copied into the program, so the caller's buffers may end after the call, as the
    // local strings in createWithFilenames do.
    p->vertexSource_ = vertexSource;
    p->fragmentSource_ = fragmentSource;
    p->name_ = "<memory>";
    p->autorelease();
    return p;
}

GLProgram* GLProgram::createWithFilenames(const std::string& vertexFile, const std::string& fragmentFile) {
    FileUtils& fu = FileUtils::getInstance();
    if (!fu.isFileExist(vertexFile)) {
        log("GLProgram: shader '%s' not found", vertexFile.c_str());
        return nullptr;
    }
    if (!fu.isFileExist(fragmentFile)) {
        log("GLProgram: shader '%s' not found", fragmentFile.c_str());
        return nullptr;
    }
    std::string vs = fu.getStringFromFile(vertexFile);
    std::string fs = fu.getStringFromFile(fragmentFile);
    GLProgram* p = createWithByteArrays(vs.c_str(), fs.c_str());
    // Replaces the "<memory>" name given by createWithByteArrays. An existing but empty file gets
    // no program to name.
    if (p) p->name_ = vertexFile + "+" + fragmentFile;
    return p;
}

GLProgram::~GLProgram() {
    // A zero handle means no backend object was attached, so there is nobody to notify.
    if (rendererHandle) detail::notifyProgramReleased(this);
}

namespace {
GLProgram::Uniform make(GLProgram::Uniform::Type t) {
    GLProgram::Uniform u;
    u.type = t;
    return u;
}
} // namespace

void GLProgram::setUniformFloat(const std::string& name, float v) {
    Uniform u = make(Uniform::Type::FLOAT);
    u.f[0] = v;
    // The whole entry is replaced, so setting a name again may also change its type.
    uniforms_[name] = u;
    // Steps even when the new value equals the old one.
    ++uniformsVersion_;
}

void GLProgram::setUniformVec2(const std::string& name, const Vec2& v) {
    Uniform u = make(Uniform::Type::VEC2);
    u.f[0] = v.x;
    u.f[1] = v.y;
    uniforms_[name] = u;
    ++uniformsVersion_;
}

void GLProgram::setUniformVec3(const std::string& name, float x, float y, float z) {
    Uniform u = make(Uniform::Type::VEC3);
    u.f[0] = x;
    u.f[1] = y;
    u.f[2] = z;
    uniforms_[name] = u;
    ++uniformsVersion_;
}

void GLProgram::setUniformVec4(const std::string& name, float x, float y, float z, float w) {
    Uniform u = make(Uniform::Type::VEC4);
    u.f[0] = x;
    u.f[1] = y;
    u.f[2] = z;
    u.f[3] = w;
    uniforms_[name] = u;
    ++uniformsVersion_;
}

void GLProgram::setUniformInt(const std::string& name, int v) {
    Uniform u = make(Uniform::Type::INT);
    u.i = v;
    uniforms_[name] = u;
    ++uniformsVersion_;
}

void GLProgram::setUniformMat4(const std::string& name, const Mat4& m) {
    Uniform u = make(Uniform::Type::MAT4);
    // Copies all 16 floats, 64 bytes, in the order Mat4 stores them.
    std::memcpy(u.f, m.m, sizeof u.f);
    uniforms_[name] = u;
    ++uniformsVersion_;
}

} // namespace kelp
