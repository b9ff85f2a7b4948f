#include "platform/gl/shaders.h"

namespace gl_shaders {
namespace {

// ---- lit meshes -------------------------------------------------------------------------------
// One draw call covers a batch of instances of a shape: the mesh holds kInstanceBatch copies of
// the shape, each vertex knowing its copy, and the batch's model matrices and surfaces lie in a
// uniform block. (Instanced calls would be the plain way; a software rasteriser such as the
// browser's runs each instance of one as a draw of its own, at a fixed cost a draw.)
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aCopy;
layout(std140) uniform InstanceBlock { vec4 uInstances[448]; };  // kInstanceBatch * kInstanceVec4s
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorldPos;
out vec3 vNormal;
out vec3 vLocal;
out vec4 vLightClip;
flat out vec4 vColor;
flat out vec4 vPatternColor;
flat out vec4 vParams;
void main() {
    int b = int(aCopy + 0.5) * 7;
    mat4 model = mat4(uInstances[b], uInstances[b + 1], uInstances[b + 2], uInstances[b + 3]);
    vec4 world = model * vec4(aPos, 1.0);
    vWorldPos = world.xyz;
    // Normals go through the inverse transpose of the model's 3x3 part; its cofactor matrix is that
    // times the determinant, which normalising removes, at three cross products a vertex.
    mat3 m = mat3(model);
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    vNormal = normalize(cofactor * aNormal) * sign(dot(m[0], cofactor[0]));
    vLocal = aPos;
    vLightClip = uLightViewProj * world;
    vColor = uInstances[b + 4];
    vPatternColor = uInstances[b + 5];
    vParams = uInstances[b + 6];  // pattern, pattern scale, texture, emission
    gl_Position = uViewProj * world;
}
)";

// Built once for each surface in use: PATTERN (0 plain, 1 stripes, 2 checker, 3 mottled), TEXTURE
// (0 none, 1 soft blob, 2 glow, 3 grass, 4 ring), UNLIT, SOLID (a shape with volume, not a plane or
// a disc), and the quality's SHADOWS, SPECULAR and GRAIN. A software rasteriser runs every side of a branch that varies by instance, so a surface's
// program holds only the work that surface needs; and only the ones that can discard lose the
// early depth test, so what the near opaque things hide is never shaded.
const char* kLitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec3 vLocal;
in vec4 vLightClip;
flat in vec4 vColor;
flat in vec4 vPatternColor;
flat in vec4 vParams;
uniform vec3 uLightDir;    // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform sampler2D uShadowMap;
out vec4 fragColor;

// Value noise from a small tiling texture with mipmaps: cheaper than computing it per pixel, and
// the mipmaps keep fine grain from shimmering in the distance.
uniform sampler2D uNoise;
float Noise(vec2 p) {
    return texture(uNoise, p * (1.0 / 16.0)).r;
}

#if SHADOWS
float Shadow(vec3 n, vec3 l) {
    vec3 p = vLightClip.xyz / vLightClip.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0015 + 0.003 * (1.0 - max(dot(n, l), 0.0));
    vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            float d = texture(uShadowMap, p.xy + vec2(float(x), float(y)) * texel).r;
            lit += (p.z - bias > d) ? 0.0 : 1.0;
        }
    return lit / 9.0;
}
#endif

void main() {
    vec4 base = vColor;
#if PATTERN == 1
    float band = step(0.5, fract(vLocal.x * vParams.y + 0.25));
    base = mix(base, vPatternColor, band);
#elif PATTERN == 2
    vec2 cell = floor(vLocal.xz * vParams.y);
    base = mix(base, vPatternColor, mod(cell.x + cell.y, 2.0) * 0.5);
#elif PATTERN == 3 && SOLID
    // Round things take the noise from the three planes, each as much as the surface faces it: taken
    // from above alone, the noise squeezes into stripes where a crown or a back curves away.
    vec3 w = normalize(vNormal);
    w *= w;
    float mottle = Noise(vWorldPos.xz * vParams.y) * w.y + Noise(vWorldPos.xy * vParams.y + 5.3) * w.z +
                   Noise(vWorldPos.zy * vParams.y + 9.7) * w.x;
    base = mix(base, vPatternColor, mottle);
#elif PATTERN == 3
    base = mix(base, vPatternColor, Noise(vWorldPos.xz * vParams.y));
#endif
#if TEXTURE == 1
    base.a *= 1.0 - smoothstep(0.35, 1.0, length(vLocal.xz) * 2.0);
#elif TEXTURE == 2
    float glow = max(1.0 - length(vLocal.xz) * 2.0, 0.0);
    base.a *= glow * sqrt(glow);
#elif TEXTURE == 4
    // A ring: the outline of a disc.
    float r = length(vLocal.xz) * 2.0;
    base.a *= smoothstep(0.7, 0.78, r) * (1.0 - smoothstep(0.94, 1.0, r));
#elif TEXTURE == 3 && GRAIN
    base.rgb *= 0.88 + 0.24 * Noise(vWorldPos.xz * 9.0);
#endif
#if TEXTURE == 1 || TEXTURE == 2 || TEXTURE == 4
    if (base.a < 0.004) discard;
#endif

#if UNLIT
    vec3 rgb = base.rgb;
#else
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 l = uLightDir;
    float diffuse = max(dot(n, l), 0.0);
#if SHADOWS
    float shadow = Shadow(n, l);
#else
    const float shadow = 1.0;
#endif
    // Sky from above, warm ground bounce from below.
    vec3 ambient = uAmbient * mix(vec3(0.78, 0.74, 0.66), vec3(1.0), n.y * 0.5 + 0.5);
    vec3 rgb = base.rgb * (ambient + uLightColor * diffuse * shadow);
#if SPECULAR
    vec3 h = normalize(l + normalize(uCameraPos - vWorldPos));
    float s = max(dot(n, h), 0.0);
    s *= s; s *= s; s *= s; s *= s; s *= s;  // to the 32nd power
    rgb += uLightColor * (s * 0.18 * shadow);
#endif
    rgb = mix(rgb, base.rgb, vParams.w);
#endif
    float fog = clamp((length(uCameraPos - vWorldPos) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    rgb = mix(rgb, uFogColor, fog * fog * (3.0 - 2.0 * fog));
    fragColor = vec4(rgb, base.a);
}
)";

// ---- shadow map depth -------------------------------------------------------------------------
const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in float aCopy;
layout(std140) uniform InstanceBlock { vec4 uInstances[448]; };  // as the lit program's
uniform mat4 uLightViewProj;
void main() {
    int b = int(aCopy + 0.5) * 7;
    mat4 model = mat4(uInstances[b], uInstances[b + 1], uInstances[b + 2], uInstances[b + 3]);
    gl_Position = uLightViewProj * model * vec4(aPos, 1.0);
}
)";

const char* kDepthFragment = R"(
out vec4 fragColor;
void main() {
    fragColor = vec4(1.0);
}
)";

// ---- sky: a screen-covering triangle, coloured by the view ray --------------------------------
const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
out vec3 vRay;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    // Across the screen the view ray changes linearly, so it is worked out at the corners only.
    vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
    vRay = b.xyz / b.w - a.xyz / a.w;
    gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: drawn only where nothing else was
}
)";

const char* kSkyFragment = R"(
in vec3 vRay;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vRay);
    float up = clamp(dir.y, 0.0, 1.0);
    vec3 sky = mix(uHorizon, uZenith, pow(up, 0.55));
    if (dir.y < 0.0) sky = uHorizon * 0.96;
    float sun = max(dot(dir, normalize(uSunDir)), 0.0);
    sky += uSunColor * (pow(sun, 900.0) * 1.2 + pow(sun, 12.0) * 0.12);
    fragColor = vec4(sky, 1.0);
}
)";

// ---- the scene's picture onto the window, scaled up from its render size ----------------------
// A rectangle of two triangles with one texture read a pixel: the shape a software rasteriser
// recognises and fills on its fast path, several times cheaper than a general framebuffer blit.
const char* kUpscaleVertex = R"(
out vec2 vUV;
void main() {
    vec2 p = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    vUV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUpscaleFragment = R"(
in vec2 vUV;
uniform sampler2D uScene;
out vec4 fragColor;
void main() {
    fragColor = texture(uScene, vUV);
}
)";

// ---- the same, with the widget layer over it -------------------------------------------------
// The layer holds colours premultiplied by their coverage, drawn at the window's size: one more
// read a pixel puts every panel and label over the scene, however many of them overlap.
const char* kCompositeFragment = R"(
in vec2 vUV;
uniform sampler2D uScene;
uniform sampler2D uLayer;
out vec4 fragColor;
void main() {
    vec4 layer = texture(uLayer, vUV);
    fragColor = vec4(layer.rgb + texture(uScene, vUV).rgb * (1.0 - layer.a), 1.0);
}
)";

// ---- the widgets: Dear ImGui draw lists -------------------------------------------------------
const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTexture, vUV);
}
)";

}  // namespace

const std::vector<Program>& All() {
    static const std::vector<Program> programs = {
        {"lit", kLitVertex, kLitFragment},
        {"depth", kDepthVertex, kDepthFragment},
        {"sky", kSkyVertex, kSkyFragment},
        {"upscale", kUpscaleVertex, kUpscaleFragment},
        {"composite", kUpscaleVertex, kCompositeFragment},
        {"ui", kUiVertex, kUiFragment},
    };
    return programs;
}

std::string WithVersionHeader(std::string_view source, Dialect dialect, bool fragment) {
    std::string out;
    if (dialect == Dialect::Desktop330) {
        out = "#version 330 core\n";
    } else {
        out = "#version 300 es\n";
        // ES has no default float precision in fragment shaders; high keeps fog and noise smooth.
        out += fragment ? "precision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
                        : "precision highp float;\n";
    }
    out += source;
    return out;
}

std::string LitDefines(const LitFeatures& f) {
    return "#define PATTERN " + std::to_string(f.pattern) + "\n#define TEXTURE " + std::to_string(f.texture) +
           "\n#define UNLIT " + std::to_string(f.unlit ? 1 : 0) + "\n#define SOLID " + std::to_string(f.solid ? 1 : 0) + "\n#define SHADOWS " + std::to_string(f.shadows ? 1 : 0) +
           "\n#define SPECULAR " + std::to_string(f.specular ? 1 : 0) + "\n#define GRAIN " + std::to_string(f.grain ? 1 : 0) +
           "\n";
}

}  // namespace gl_shaders
