#pragma once
// The web build's stand-in for libepoxy: WebGL2 through Emscripten's OpenGL ES 3.0 headers, whose
// functions are linked directly, so the renderer's sources compile unchanged. Only the web build
// puts this folder on its include path.
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

inline bool epoxy_is_desktop_gl() { return false; }
inline int epoxy_gl_version() { return 30; }
