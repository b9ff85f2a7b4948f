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

// Instances a draw call of the "lit" and "depth" programs covers: their uniform block
// InstanceBlock holds this many, seven vec4 each (model matrix, colour, pattern colour, params),
// and each mesh holds as many copies of its shape, every vertex knowing its copy (attribute 2).
inline constexpr int kInstanceBatch = 64;
inline constexpr int kInstanceVec4s = 7;

// Every program the renderer builds.
const std::vector<Program>& All();

enum class Dialect { Desktop330, Es300 };
std::string WithVersionHeader(std::string_view source, Dialect dialect, bool fragment);

// What one build of the "lit" program draws: a surface (pattern, texture, lit or not) at a quality.
// Its sources start with these defines (after the version line); it is built once for each set in use.
struct LitFeatures {
    int pattern = 0;  // 0 plain, 1 stripes, 2 checker, 3 mottled
    int texture = 0;  // 0 none, 1 soft blob, 2 glow, 3 grass, 4 ring
    bool unlit = false;
    bool solid = true;  // a shape with volume; planes and discs are flat
    bool shadows = false;
    bool specular = true;
    bool grain = true;  // the grass texture's fine blades
};
std::string LitDefines(const LitFeatures& features);

}  // namespace gl_shaders
