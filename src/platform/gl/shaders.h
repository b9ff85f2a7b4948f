#pragma once
// The renderer's shaders. Each source is written without a version line, so that the same text
// compiles as desktop GLSL 3.30 and as GLSL ES 3.00; WithVersionHeader puts the right one in front.
#include <string>
#include <string_view>
#include <vector>

namespace gl_shaders {

struct Program {
    const char* name;
    const char* vertex;
    const char* fragment;
};

// Every program the renderer builds.
const std::vector<Program>& All();

enum class Dialect { Desktop330, Es300 };
std::string WithVersionHeader(std::string_view source, Dialect dialect, bool fragment);

}  // namespace gl_shaders
