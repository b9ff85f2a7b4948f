#include "platform/gl/shaders.h"

namespace gl_shaders {
namespace {

// ---- lit meshes -------------------------------------------------------------------------------
// One draw call covers every instance of a shape: the model matrix and the surface come per
// instance, so that a scene of hundreds of parts costs a handful of calls.
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aPatternColor;
layout(location = 8) in vec4 aParams;  // pattern, pattern scale, texture, emission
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
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPos, 1.0);
    vWorldPos = world.xyz;
    vNormal = normalize(transpose(inverse(mat3(model))) * aNormal);
    vLocal = aPos;
    vLightClip = uLightViewProj * world;
    vColor = aColor;
    vPatternColor = aPatternColor;
    vParams = aParams;
    gl_Position = uViewProj * world;
}
)";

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
uniform int uShadows;
uniform sampler2D uShadowMap;
out vec4 fragColor;

// Value noise from a small tiling texture with mipmaps: cheaper than computing it per pixel, and
// the mipmaps keep fine grain from shimmering in the distance.
uniform sampler2D uNoise;
float Noise(vec2 p) {
    return texture(uNoise, p * (1.0 / 16.0)).r;
}

float Shadow(vec3 n, vec3 l) {
    if (uShadows == 0) return 1.0;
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

void main() {
    int uPattern = int(vParams.x + 0.5);  // 0 plain, 1 stripes, 2 checker, 3 mottled
    float uPatternScale = vParams.y;
    int uTexture = int(vParams.z + 0.5);  // 0 none, 1 soft blob, 2 glow, 3 grass, 4 ring
    float uEmission = vParams.w;          // 1 draws the colour alone
    vec4 uPatternColor = vPatternColor;
    vec4 base = vColor;
    if (uPattern == 1) {
        float band = step(0.5, fract(vLocal.x * uPatternScale + 0.25));
        base = mix(base, uPatternColor, band);
    } else if (uPattern == 2) {
        vec2 cell = floor(vLocal.xz * uPatternScale);
        base = mix(base, uPatternColor, mod(cell.x + cell.y, 2.0) * 0.5);
    } else if (uPattern == 3) {
        base = mix(base, uPatternColor, Noise(vWorldPos.xz * uPatternScale));
    }
    float dist = length(uCameraPos - vWorldPos);
    if (uTexture == 1) {
        float r = length(vLocal.xz) * 2.0;
        base.a *= 1.0 - smoothstep(0.35, 1.0, r);
    } else if (uTexture == 2) {
        float r = length(vLocal.xz) * 2.0;
        base.a *= pow(max(1.0 - r, 0.0), 1.6);
    } else if (uTexture == 4) {
        // A ring: the outline of a disc.
        float r = length(vLocal.xz) * 2.0;
        base.a *= smoothstep(0.7, 0.78, r) * (1.0 - smoothstep(0.94, 1.0, r));
    } else if (uTexture == 3) {
        float blades = Noise(vWorldPos.xz * 9.0);
        base.rgb *= 0.88 + 0.24 * blades;
    }
    if (base.a < 0.004) discard;

    vec3 rgb;
    if (uEmission >= 1.0) {
        rgb = base.rgb;
    } else {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        vec3 l = normalize(uLightDir);
        vec3 v = normalize(uCameraPos - vWorldPos);
        float diffuse = max(dot(n, l), 0.0);
        float shadow = Shadow(n, l);
        vec3 h = normalize(l + v);
        float specular = pow(max(dot(n, h), 0.0), 32.0) * 0.18;
        // Sky from above, warm ground bounce from below.
        vec3 ambient = uAmbient * mix(vec3(0.78, 0.74, 0.66), vec3(1.0), n.y * 0.5 + 0.5);
        rgb = base.rgb * (ambient + uLightColor * diffuse * shadow) + uLightColor * specular * shadow;
        rgb = mix(rgb, base.rgb, uEmission);
    }
    float fog = clamp((dist - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    rgb = mix(rgb, uFogColor, fog * fog * (3.0 - 2.0 * fog));
    fragColor = vec4(rgb, base.a);
}
)";

// ---- shadow map depth -------------------------------------------------------------------------
const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPos, 1.0);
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
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: drawn only where nothing else was
}
)";

const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    float up = clamp(dir.y, 0.0, 1.0);
    vec3 sky = mix(uHorizon, uZenith, pow(up, 0.55));
    if (dir.y < 0.0) sky = uHorizon * 0.96;
    float sun = max(dot(dir, normalize(uSunDir)), 0.0);
    sky += uSunColor * (pow(sun, 900.0) * 1.2 + pow(sun, 12.0) * 0.12);
    fragColor = vec4(sky, 1.0);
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

}  // namespace gl_shaders
