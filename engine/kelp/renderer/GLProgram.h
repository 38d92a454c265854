#pragma once
// A shader program as the scene graph sees it: the sources, the uniform
// values callers set, and whether the backend must fill the built-in
// uniforms (u_MVPMatrix, u_Time, u_SinTime, u_CosTime, u_Texture0). The GL
// backend compiles it lazily and keeps its objects in `rendererHandle`.
// Fragment sources are stored as given; the backend prepends the precision line.
#include "kelp/base/Ref.h"
#include "kelp/math/MathUtil.h"
#include <cstdint>
#include <map>
#include <string>

namespace kelp {

class GLProgram : public Ref {
public:
    struct Uniform {
        enum class Type { FLOAT, VEC2, VEC3, VEC4, INT, MAT4 };
        Type type = Type::FLOAT;
        float f[16] = {};
        int i = 0;
    };

    /// Null (with a log line) when a source is empty.
    static GLProgram* createWithByteArrays(const char* vertexSource, const char* fragmentSource);
    /// Sources read through FileUtils; a missing file logs and yields null.
    static GLProgram* createWithFilenames(const std::string& vertexFile, const std::string& fragmentFile);
    ~GLProgram() override;

    const std::string& getVertexSource() const { return vertexSource_; }
    const std::string& getFragmentSource() const { return fragmentSource_; }
    /// Names the program in log lines (file names when loaded from files).
    const std::string& getName() const { return name_; }

    /// Kept for callers that bind explicitly; the backend binds per draw.
    void use() { used_ = true; }
    /// Asks the backend to set the built-in uniforms before each draw with this program.
    void setUniformsForBuiltins() { builtins_ = true; }
    bool wantsBuiltins() const { return builtins_; }

    void setUniformFloat(const std::string& name, float v);
    void setUniformVec2(const std::string& name, const Vec2& v);
    void setUniformVec3(const std::string& name, float x, float y, float z);
    void setUniformVec4(const std::string& name, float x, float y, float z, float w);
    void setUniformInt(const std::string& name, int v);
    void setUniformMat4(const std::string& name, const Mat4& m);
    const std::map<std::string, Uniform>& getUniforms() const { return uniforms_; }
    /// Grows whenever a uniform changes, so a backend can skip unchanged uploads.
    uint32_t getUniformsVersion() const { return uniformsVersion_; }

    /// Backend state (GL program object etc.); 0 until the backend sets it.
    uintptr_t rendererHandle = 0;
    /// Set by the backend when compiling or linking failed (it logged why);
    /// the backend then draws with its default program.
    bool failed = false;

private:
    GLProgram() = default;
    std::string vertexSource_, fragmentSource_, name_;
    std::map<std::string, Uniform> uniforms_;
    uint32_t uniformsVersion_ = 0;
    bool builtins_ = false;
    bool used_ = false;
};

} // namespace kelp
