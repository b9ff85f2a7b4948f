#pragma once
// Small helpers shared by the renderer's parts.
#include <epoxy/gl.h>

#include <string>

#include "platform/gl/shaders.h"

namespace gl_util {
// Compiles and links a program in the dialect of the current context; 0 with the log in `error`.
GLuint BuildProgram(const gl_shaders::Program& program, std::string& error);
bool IsEs();
}  // namespace gl_util
