/*
 * Turns GLSL source text into a linked GL program. buildProgram compiles the vertex stage, then
 * the fragment stage with a precision line put in front, fixes the attribute slots and links. A
 * failing step deletes the GL objects made so far, puts a message prefixed with the stage into the
 * log and returns 0. On success the caller owns the returned program.
 */
#include "kelp/renderer/gl/GLShader.h"

namespace kelp::gl {

namespace {
std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating null, so 1 also means an empty log.
    if (length <= 1) return "(no info log)";
    std::string text(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    if (isProgram)
        glGetProgramInfoLog(object, length, &written, text.data());
    else
        glGetShaderInfoLog(object, length, &written, text.data());
    text.resize(static_cast<size_t>(written));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\0')) text.pop_back();
    return text;
}
} // namespace

std::string withFragmentPrecision(const std::string& fragmentSource) {
    return "precision mediump float;\n" + fragmentSource;
}

GLuint compileShader(GLenum type, const std::string& source, std::string& log) {
    GLuint shader = glCreateShader(type);
    if (!shader) {
        log = "glCreateShader failed";
        return 0;
    }
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        log = infoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint buildProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string& log) {
    std::string stageLog;
    GLuint vs = compileShader(GL_VERTEX_SHADER, vertexSource, stageLog);
    if (!vs) {
        log = "vertex shader: " + stageLog;
        return 0;
    }
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, withFragmentPrecision(fragmentSource), stageLog);
    if (!fs) {
        glDeleteShader(vs);
        log = "fragment shader: " + stageLog;
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute bindings take effect only at link time, so they must come before glLinkProgram.
    glBindAttribLocation(program, ATTRIB_POSITION, "a_position");
    glBindAttribLocation(program, ATTRIB_TEXCOORD, "a_texCoord");
    glBindAttribLocation(program, ATTRIB_COLOR, "a_color");
    glLinkProgram(program);
    // The program keeps what it needs; the stage objects can go now.
    glDetachShader(program, vs);
    // A deleted shader lives on while it is attached, so detaching first lets the deletes free
    // both stages at once.
    glDetachShader(program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        log = "link: " + infoLog(program, true);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

} // namespace kelp::gl
