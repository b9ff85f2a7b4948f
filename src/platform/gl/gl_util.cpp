/*
 * Turns GLSL source pairs into linked GL programs for whichever kind of context is current.
 * BuildProgram picks the dialect through IsEs, compiles both stages with Compile and links them; a
 * failure comes back as 0 with a message in `error`. A GL context must be current before these are
 * called.
 */
#include "platform/gl/gl_util.h"

namespace gl_util {
namespace {
GLuint Compile(GLenum kind, const std::string& source, const char* name, std::string& error) {
    const GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zeroed so that it is a valid string even if GL writes nothing; longer logs are cut to
        // 2047 characters.
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader \"") + name + (kind == GL_VERTEX_SHADER ? "\" (vertex)" : "\" (fragment)") +
                " does not compile: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

bool IsEs() { return !epoxy_is_desktop_gl(); }

GLuint BuildProgram(const gl_shaders::Program& program, std::string& error) {
    const auto dialect = IsEs() ? gl_shaders::Dialect::Es300 : gl_shaders::Dialect::Desktop330;
    const GLuint vs = Compile(GL_VERTEX_SHADER, gl_shaders::WithVersionHeader(program.vertex, dialect, false),
                              program.name, error);
    if (!vs) return 0;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, gl_shaders::WithVersionHeader(program.fragment, dialect, true),
                              program.name, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here and live until the program goes, so
    // neither outcome of the link leaks them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader program \"") + program.name + "\" does not link: " + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}
}  // namespace gl_util
