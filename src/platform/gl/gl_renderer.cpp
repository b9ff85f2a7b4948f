#include "platform/gl/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "platform/gl/gl_util.h"
#include "platform/gl/primitive_meshes.h"
#include "platform/gl/shaders.h"
#include "platform/gl/ui_painter.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/sprite_library.h"
#include "platform/ui_draw.h"
#include "platform/ui_sprite_renderer.h"

#include <stb_image_write.h>

RenderQuality QualityFor(int level) {
    switch (level <= 0 ? 0 : level >= 2 ? 2 : 1) {
        case 0: return {0.5f, 0, false, false, false};
        case 1: return {0.75f, 0, false, true, true};
        default: return {1.0f, 4, true, true, true};
    }
}

namespace {
constexpr int kShapeCount = 7;
constexpr int kShadowMapSize = 2048;

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;  // indices of one copy of the shape
    int copies = 1;     // copies of the shape it holds: the most instances one call of it draws
    float radius = 1;
};

// A vertex of a mesh of copies: the shape's vertex and the number of its copy.
struct CopyVertex {
    MeshVertex vertex;
    float copy;
};

// One draw call: up to a mesh's copies of instances of one run, whose values begin at `offset`
// in the frame's uniform buffer.
struct Batch {
    uint16_t key;
    GLsizei count;
    GLintptr offset;
};

struct LitUniforms {
    GLint viewProj, lightViewProj, lightDir, lightColor, ambient, cameraPos, fogColor, fogRange, shadowMap, noise;
};

// One build of the lit program, for one surface at one quality (gl_shaders::LitFeatures).
struct LitProgram {
    GLuint id = 0;
    LitUniforms u{};
    unsigned frame = 0;  // the frame whose values its uniforms hold
};

// What the lit program sets once a frame, whichever of its builds draws.
struct LitFrame {
    Matrix4x4 viewProj, lightViewProj;
    Vector3 toLight, eye;
    Color lightColor, ambient, fog;
    float fogStart = 0, fogEnd = 1;
};

// The surface of an instance: pattern (2 bits), texture (3 bits), unlit (1 bit). Together with the
// shape it keys a run of one instanced call, and it chooses the build of the lit program.
uint8_t SurfaceKey(int pattern, int texture, bool unlit) {
    return static_cast<uint8_t>((pattern & 3) | (texture & 7) << 2 | (unlit ? 1 : 0) << 5);
}

// 16 x 16 cells of smooth value noise that tile, sampled at 16 texels a cell.
std::vector<uint8_t> NoiseTexels(int size) {
    constexpr int kCells = 16;
    uint32_t state = 0x9e3779b9u;
    std::vector<float> lattice(kCells * kCells);
    for (float& v : lattice) {
        state = state * 1664525u + 1013904223u;
        v = static_cast<float>(state >> 8) / 16777216.0f;
    }
    std::vector<uint8_t> out(static_cast<size_t>(size) * static_cast<size_t>(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float fx = static_cast<float>(x) * kCells / static_cast<float>(size);
            const float fy = static_cast<float>(y) * kCells / static_cast<float>(size);
            const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
            float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
            tx = tx * tx * (3 - 2 * tx);
            ty = ty * ty * (3 - 2 * ty);
            auto at = [&](int i, int j) { return lattice[static_cast<size_t>((j % kCells) * kCells + (i % kCells))]; };
            const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
            const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
            out[static_cast<size_t>(y * size + x)] = static_cast<uint8_t>(std::lround((a + (b - a) * ty) * 255.0f));
        }
    return out;
}

// The shader's number for each texture.
int TextureKind(SurfaceTexture texture) {
    switch (texture) {
        case SurfaceTexture::Blob: return 1;
        case SurfaceTexture::Glow: return 2;
        case SurfaceTexture::Grass: return 3;
        case SurfaceTexture::None: break;
    }
    return 0;
}

// Planes of the view frustum from a view-projection matrix (normals point inwards).
struct Frustum {
    Vector4 planes[6];
    explicit Frustum(const Matrix4x4& m) {
        auto row = [&](int r) { return Vector4{m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)}; };
        const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        auto add = [](Vector4 a, Vector4 b, float s) { return Vector4{a.x + b.x * s, a.y + b.y * s, a.z + b.z * s, a.w + b.w * s}; };
        planes[0] = add(r3, r0, 1);
        planes[1] = add(r3, r0, -1);
        planes[2] = add(r3, r1, 1);
        planes[3] = add(r3, r1, -1);
        planes[4] = add(r3, r2, 1);
        planes[5] = add(r3, r2, -1);
        for (auto& p : planes) {
            const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            if (len > 0) p = Vector4{p.x / len, p.y / len, p.z / len, p.w / len};
        }
    }
    bool Sees(Vector3 c, float r) const {
        for (const auto& p : planes)
            if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r) return false;
        return true;
    }
};

// World units across a sprite at scale 1: the size its picture would have.
float SpriteSize(const std::string& name) {
    const SpriteArt* art = SpriteLibrary::Find(name);
    return art ? art->worldSize : 1.0f;
}

struct DrawItem {
    const MeshRenderer* mesh;
    Matrix4x4 model;
    float distance;
    bool coarse;  // drawn with the coarse form of its round shape
};

// What the lit program takes per instance, as its InstanceBlock lays out an instance.
struct Instance {
    float model[16];
    float color[4];
    float patternColor[4];
    float params[4];  // pattern, pattern scale, texture, emission (1 = unlit)
};

Instance MakeInstance(const Matrix4x4& model, Color color, const MeshRenderer* m) {
    Instance in{};
    std::memcpy(in.model, model.m, sizeof in.model);
    in.color[0] = color.r;
    in.color[1] = color.g;
    in.color[2] = color.b;
    in.color[3] = color.a;
    if (m) {
        in.patternColor[0] = m->patternColor.r;
        in.patternColor[1] = m->patternColor.g;
        in.patternColor[2] = m->patternColor.b;
        in.patternColor[3] = m->patternColor.a;
        in.params[0] = static_cast<float>(static_cast<int>(m->pattern));
        in.params[1] = m->patternScale;
        in.params[2] = static_cast<float>(TextureKind(m->texture));
        in.params[3] = m->unlit ? 1.0f : std::min(m->emission, 0.99f);
    } else {
        in.params[3] = 1.0f;
    }
    return in;
}

bool IsFlat(PrimitiveShape s) { return s == PrimitiveShape::Plane || s == PrimitiveShape::Disc; }

uint8_t SurfaceOf(const MeshRenderer& m) {
    return SurfaceKey(static_cast<int>(m.pattern), TextureKind(m.texture), m.unlit);
}

// The run key of an instance: its surface above the form (full or coarse) above its shape.
uint16_t RunKey(PrimitiveShape shape, uint8_t surface, bool coarse = false) {
    return static_cast<uint16_t>(static_cast<int>(shape) | (coarse ? 1 : 0) << 3 | surface << 4);
}
PrimitiveShape ShapeOf(uint16_t runKey) { return static_cast<PrimitiveShape>(runKey & 7); }
bool CoarseOf(uint16_t runKey) { return (runKey >> 3) & 1; }

// Round shapes whose outline spans fewer pixels of the picture than this take their coarse form, whose
// corners are then under a pixel from the circle: a course's far fences, trees and spectators are
// most of its triangles, and a software rasteriser pays for each.
constexpr float kCoarseBelowPixels = 10.0f;
// Shapes whose outline spans less than this many pixels of the picture are not drawn at all: at
// that size they are a speck that comes and goes from frame to frame, and each still costs the
// rasteriser its triangles.
constexpr float kDroppedBelowPixels = 0.75f;
}  // namespace

struct GlRenderer::Impl {
    int width = 1, height = 1;
    int level = -1;
    RenderQuality quality = QualityFor(1);
    FrameStats stats;

    GLuint depth = 0, sky = 0, upscale = 0, composite = 0;
    std::unordered_map<uint32_t, LitProgram> litPrograms;  // by LitProgramKey
    LitFrame litFrame;
    unsigned frameNumber = 0;
    GLint depthLightViewProj = -1;
    GLint skyInv = -1, skyZenith = -1, skyHorizon = -1, skySun = -1, skySunColor = -1;
    GpuMesh meshes[kShapeCount];
    GpuMesh coarseMeshes[kShapeCount];  // built for the shapes that have a coarse form
    GLuint emptyVao = 0;

    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    GLuint sceneTexture = 0;  // the colour target when not multisampled
    int fboW = 0, fboH = 0, fboSamples = -1;
    GLuint shadowFbo = 0, shadowTex = 0;
    GLuint noiseTex = 0;

    UiPainter ui;
    std::vector<const MeshRenderer*> meshList;
    std::vector<const SpriteRenderer*> sprites;
    std::vector<DrawItem> opaque, blended, casters;
    std::vector<Instance> instances;
    std::vector<uint16_t> instanceKey;  // RunKey of each instance
    // The frame's instances as the draw calls read them: batch after batch, each at an offset the
    // uniform buffer's binding allows.
    std::vector<Batch> batches;
    std::vector<uint8_t> batchData;
    GLuint instanceUbo = 0;
    GLint uboAlignment = 256;
    std::string description;

    ~Impl() {
        for (GpuMesh* set : {meshes, coarseMeshes})
            for (int s = 0; s < kShapeCount; ++s) {
                GpuMesh& m = set[s];
                if (!m.vao) continue;
                glDeleteVertexArrays(1, &m.vao);
                glDeleteBuffers(1, &m.vbo);
                glDeleteBuffers(1, &m.ibo);
            }
        if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
        if (instanceUbo) glDeleteBuffers(1, &instanceUbo);
        ReleaseSceneTarget();
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        if (shadowTex) glDeleteTextures(1, &shadowTex);
        if (noiseTex) glDeleteTextures(1, &noiseTex);
        for (GLuint p : {depth, sky, upscale, composite})
            if (p) glDeleteProgram(p);
        for (auto& [key, program] : litPrograms)
            if (program.id) glDeleteProgram(program.id);
    }

    bool Init(std::string& error);
    void ReleaseSceneTarget() {
        if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
        if (sceneColor) glDeleteRenderbuffers(1, &sceneColor);
        if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
        if (sceneTexture) glDeleteTextures(1, &sceneTexture);
        sceneFbo = sceneColor = sceneDepth = sceneTexture = 0;
        fboW = fboH = 0;
    }
    void EnsureSceneTarget(int w, int h, int samples);
    void EnsureShadowMap();
    void Draw();
    void DrawScene(int w, int h);
    // Appends instances; returns the index of the first.
    size_t Add(const std::vector<DrawItem>& items);
    size_t Add(const Matrix4x4& model, Color color, PrimitiveShape shape, uint8_t surface);
    // Splits [first, first + count) into runs, of one shape and surface for the lit program (each
    // surface with its own build), of one shape for the depth program, and the runs into batches
    // of at most the shape's copies; appends them, with their values, to the frame's batches.
    // Returns the first batch's index.
    size_t PlanBatches(size_t first, size_t count, bool lit);
    // Draws batches [first, end), one call each.
    void DrawBatches(size_t first, size_t end, bool cullSolid, bool offsetFlat, bool lit);
    // Points a program's InstanceBlock at the uniform buffer's binding 0.
    static void BindInstanceBlock(GLuint program);
    // The lit program's build for a run at the current quality, with this frame's uniforms set;
    // built the first time it is asked for. 0 when it does not build (reported once).
    GLuint UseLitProgram(uint16_t runKey);
    uint32_t LitProgramKey(uint16_t runKey) const;
};

bool GlRenderer::Impl::Init(std::string& error) {
    description = std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))) + ", " +
                  reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto& programs = gl_shaders::All();
    auto find = [&](std::string_view name) {
        return *std::find_if(programs.begin(), programs.end(), [&](const auto& p) { return name == p.name; });
    };
    if (!(depth = gl_util::BuildProgram(find("depth"), error))) return false;
    if (!(sky = gl_util::BuildProgram(find("sky"), error))) return false;
    if (!(upscale = gl_util::BuildProgram(find("upscale"), error))) return false;
    if (!(composite = gl_util::BuildProgram(find("composite"), error))) return false;
    glUseProgram(upscale);
    glUniform1i(glGetUniformLocation(upscale, "uScene"), 0);
    glUseProgram(composite);
    glUniform1i(glGetUniformLocation(composite, "uScene"), 0);
    glUniform1i(glGetUniformLocation(composite, "uLayer"), 1);
    glUseProgram(0);
    // The plainest build now, so that a lit program that does not build fails here with its reason.
    {
        gl_shaders::LitFeatures plain;
        const auto& source = find("lit");
        const std::string fragment = gl_shaders::LitDefines(plain) + source.fragment;
        const std::string vertex = gl_shaders::LitDefines(plain) + source.vertex;
        const GLuint probe = gl_util::BuildProgram({source.name, vertex.c_str(), fragment.c_str()}, error);
        if (!probe) return false;
        glDeleteProgram(probe);
    }
    {
        constexpr int kNoiseSize = 256;
        const auto texels = NoiseTexels(kNoiseSize);
        glGenTextures(1, &noiseTex);
        glBindTexture(GL_TEXTURE_2D, noiseTex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The mipmaps are averaged here: glGenerateMipmap on a software renderer first compiles
        // the shaders it blits with, a tenth of a second of start-up.
        std::vector<uint8_t> level = texels, next;
        for (int size = kNoiseSize, l = 0; size >= 1; size /= 2, ++l) {
            glTexImage2D(GL_TEXTURE_2D, l, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, level.data());
            if (size == 1) break;
            const int half = size / 2;
            next.assign(static_cast<size_t>(half) * static_cast<size_t>(half), 0);
            for (int y = 0; y < half; ++y)
                for (int x = 0; x < half; ++x) {
                    auto at = [&](int i, int j) { return static_cast<int>(level[static_cast<size_t>(j * size + i)]); };
                    const int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
                    next[static_cast<size_t>(y * half + x)] = static_cast<uint8_t>((sum + 2) / 4);
                }
            level.swap(next);
        }
        // Bilinear from the nearest mipmap: the noise is too soft for the step between levels to
        // show, and a software rasteriser reads half the texels (the ground reads it twice a pixel).
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    depthLightViewProj = glGetUniformLocation(depth, "uLightViewProj");
    BindInstanceBlock(depth);
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &uboAlignment);
    uboAlignment = std::max<GLint>(uboAlignment, 16);
    glGenBuffers(1, &instanceUbo);
    skyInv = glGetUniformLocation(sky, "uInvViewProj");
    skyZenith = glGetUniformLocation(sky, "uZenith");
    skyHorizon = glGetUniformLocation(sky, "uHorizon");
    skySun = glGetUniformLocation(sky, "uSunDir");
    skySunColor = glGetUniformLocation(sky, "uSunColor");

    for (int form = 0; form < 2; ++form)
    for (int s = 0; s < kShapeCount; ++s) {
        const auto shape = static_cast<PrimitiveShape>(s);
        const bool coarse = form == 1;
        if (coarse && !HasCoarseForm(shape)) continue;
        const MeshData data = BuildPrimitive(shape, coarse);
        GpuMesh& m = coarse ? coarseMeshes[s] : meshes[s];
        // As many copies as 16-bit indices reach, up to a batch.
        const size_t perCopy = data.vertices.size();
        m.copies = static_cast<int>(std::min<size_t>(gl_shaders::kInstanceBatch, 65536 / std::max<size_t>(perCopy, 1)));
        std::vector<CopyVertex> vertices;
        std::vector<uint16_t> indices;
        vertices.reserve(perCopy * static_cast<size_t>(m.copies));
        indices.reserve(data.indices.size() * static_cast<size_t>(m.copies));
        for (int c = 0; c < m.copies; ++c) {
            for (const MeshVertex& v : data.vertices) vertices.push_back({v, static_cast<float>(c)});
            for (uint16_t i : data.indices) indices.push_back(static_cast<uint16_t>(i + static_cast<size_t>(c) * perCopy));
        }
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(CopyVertex)), vertices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(CopyVertex), reinterpret_cast<void*>(0));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(CopyVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(CopyVertex), reinterpret_cast<void*>(offsetof(CopyVertex, copy)));
        m.count = static_cast<GLsizei>(data.indices.size());
        m.radius = PrimitiveBoundingRadius(shape);
    }
    glBindVertexArray(0);
    glGenVertexArrays(1, &emptyVao);
    return ui.Init(error);
}

void GlRenderer::Impl::EnsureSceneTarget(int w, int h, int samples) {
    if (sceneFbo && fboW == w && fboH == h && fboSamples == samples) return;
    ReleaseSceneTarget();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::min(samples, static_cast<int>(maxSamples));
    glGenFramebuffers(1, &sceneFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    if (samples > 0) {
        glGenRenderbuffers(1, &sceneColor);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
    } else {
        glGenTextures(1, &sceneTexture);
        glBindTexture(GL_TEXTURE_2D, sceneTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTexture, 0);
    }
    glGenRenderbuffers(1, &sceneDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("ERROR: the scene's render target is incomplete");
    fboW = w;
    fboH = h;
    fboSamples = samples;
}

void GlRenderer::Impl::EnsureShadowMap() {
    if (shadowFbo) return;
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
}

size_t GlRenderer::Impl::Add(const std::vector<DrawItem>& items) {
    const size_t first = instances.size();
    for (const DrawItem& it : items) {
        instances.push_back(MakeInstance(it.model, it.mesh->color, it.mesh));
        instanceKey.push_back(RunKey(it.mesh->shape, SurfaceOf(*it.mesh), it.coarse));
    }
    return first;
}

size_t GlRenderer::Impl::Add(const Matrix4x4& model, Color color, PrimitiveShape shape, uint8_t surface) {
    instances.push_back(MakeInstance(model, color, nullptr));
    instances.back().params[2] = static_cast<float>((surface >> 2) & 7);
    instanceKey.push_back(RunKey(shape, surface));
    return instances.size() - 1;
}

uint32_t GlRenderer::Impl::LitProgramKey(uint16_t runKey) const {
    const bool solid = !IsFlat(ShapeOf(runKey));
    const uint32_t surface = runKey >> 4;
    return surface | (solid ? 1u : 0u) << 6 | (quality.shadowMap ? 1u : 0u) << 7 | (quality.specular ? 1u : 0u) << 8 |
           (quality.grain ? 1u : 0u) << 9;
}

GLuint GlRenderer::Impl::UseLitProgram(uint16_t runKey) {
    const uint32_t key = LitProgramKey(runKey);
    auto [it, fresh] = litPrograms.try_emplace(key);
    LitProgram& p = it->second;
    if (fresh) {
        gl_shaders::LitFeatures f;
        f.pattern = static_cast<int>(key & 3);
        f.texture = static_cast<int>((key >> 2) & 7);
        f.unlit = (key >> 5) & 1;
        f.solid = (key >> 6) & 1;
        f.shadows = (key >> 7) & 1;
        f.specular = (key >> 8) & 1;
        f.grain = (key >> 9) & 1;
        const auto& programs = gl_shaders::All();
        const auto& source = *std::find_if(programs.begin(), programs.end(),
                                           [](const auto& q) { return std::string_view(q.name) == "lit"; });
        const std::string defines = gl_shaders::LitDefines(f);
        const std::string vertex = defines + source.vertex, fragment = defines + source.fragment;
        std::string error;
        p.id = gl_util::BuildProgram({source.name, vertex.c_str(), fragment.c_str()}, error);
        if (!p.id) {
            Log::Error("ERROR: " + error);
            return 0;
        }
        auto L = [&](const char* n) { return glGetUniformLocation(p.id, n); };
        BindInstanceBlock(p.id);
        p.u = {L("uViewProj"), L("uLightViewProj"), L("uLightDir"), L("uLightColor"), L("uAmbient"),
               L("uCameraPos"), L("uFogColor"), L("uFogRange"), L("uShadowMap"), L("uNoise")};
    }
    if (!p.id) return 0;
    glUseProgram(p.id);
    if (p.frame != frameNumber) {
        const LitFrame& f = litFrame;
        glUniformMatrix4fv(p.u.viewProj, 1, GL_FALSE, f.viewProj.m);
        glUniformMatrix4fv(p.u.lightViewProj, 1, GL_FALSE, f.lightViewProj.m);
        glUniform3f(p.u.lightDir, f.toLight.x, f.toLight.y, f.toLight.z);
        glUniform3f(p.u.lightColor, f.lightColor.r, f.lightColor.g, f.lightColor.b);
        glUniform3f(p.u.ambient, f.ambient.r, f.ambient.g, f.ambient.b);
        glUniform3f(p.u.cameraPos, f.eye.x, f.eye.y, f.eye.z);
        glUniform3f(p.u.fogColor, f.fog.r, f.fog.g, f.fog.b);
        glUniform2f(p.u.fogRange, f.fogStart, f.fogEnd);
        glUniform1i(p.u.shadowMap, 1);
        glUniform1i(p.u.noise, 2);
        p.frame = frameNumber;
    }
    return p.id;
}

void GlRenderer::Impl::BindInstanceBlock(GLuint program) {
    const GLuint block = glGetUniformBlockIndex(program, "InstanceBlock");
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(program, block, 0);
}

size_t GlRenderer::Impl::PlanBatches(size_t first, size_t count, bool lit) {
    const size_t firstBatch = batches.size();
    const uint16_t mask = lit ? 0xffff : 0xf;  // the depth program draws every surface alike
    const size_t end = first + count;
    for (size_t i = first; i < end;) {
        const uint16_t key = instanceKey[i] & mask;
        const GpuMesh& g = (CoarseOf(key) ? coarseMeshes : meshes)[static_cast<int>(ShapeOf(key))];
        size_t j = i + 1;
        while (j < end && (instanceKey[j] & mask) == key && j - i < static_cast<size_t>(g.copies)) ++j;
        const size_t align = static_cast<size_t>(uboAlignment);
        const size_t offset = (batchData.size() + align - 1) / align * align;
        batchData.resize(offset + (j - i) * sizeof(Instance));
        std::memcpy(batchData.data() + offset, instances.data() + i, (j - i) * sizeof(Instance));
        batches.push_back({key, static_cast<GLsizei>(j - i), static_cast<GLintptr>(offset)});
        i = j;
    }
    return firstBatch;
}

void GlRenderer::Impl::DrawBatches(size_t first, size_t end, bool cullSolid, bool offsetFlat, bool lit) {
    constexpr GLsizeiptr kBlockBytes = gl_shaders::kInstanceBatch * sizeof(Instance);
    for (size_t n = first; n < end; ++n) {
        const Batch& b = batches[n];
        if (lit && !UseLitProgram(b.key)) continue;
        const PrimitiveShape shape = ShapeOf(b.key);
        const GpuMesh& g = (CoarseOf(b.key) ? coarseMeshes : meshes)[static_cast<int>(shape)];
        const bool flat = IsFlat(shape);
        if (cullSolid && !flat)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        if (offsetFlat) glPolygonOffset(flat ? -2.0f : 0.0f, flat ? -4.0f : 0.0f);
        glBindVertexArray(g.vao);
        // The block's whole size is bound (the buffer is long enough past the last batch); the
        // shader reads only the batch's own instances.
        glBindBufferRange(GL_UNIFORM_BUFFER, 0, instanceUbo, b.offset, kBlockBytes);
        glDrawElements(GL_TRIANGLES, g.count * b.count, GL_UNSIGNED_SHORT, nullptr);
        ++stats.drawCalls;
    }
}

void GlRenderer::Impl::DrawScene(int w, int h) {
    const Camera* cam = Camera::main();
    const Light* light = Light::main();
    const float aspect = static_cast<float>(w) / static_cast<float>(std::max(h, 1));

    Matrix4x4 view, proj;
    Vector3 eye{0, 6, -12};
    Color zenith{0.42f, 0.65f, 0.92f, 1}, horizon{0.80f, 0.88f, 0.95f, 1};
    float fogStart = 60, fogEnd = 260;
    if (cam) {
        view = cam->ViewMatrix();
        proj = cam->ProjectionMatrix(aspect);
        eye = cam->transform().position();
        zenith = cam->skyColor;
        horizon = cam->horizonColor;
        fogStart = cam->fogStart;
        fogEnd = cam->fogEnd;
    } else {
        view = Matrix4x4::LookAtView(eye, {0, 0, 0}, Vector3::up());
        proj = Matrix4x4::Perspective(60, aspect, 0.3f, 600);
    }
    const Matrix4x4 viewProj = proj * view;

    Vector3 toLight = Vector3{-0.4f, 0.8f, -0.45f}.normalized();
    Color lightColor{1.0f, 0.96f, 0.88f, 1};
    Color ambient{0.42f, 0.46f, 0.52f, 1};
    if (light) {
        toLight = (-light->transform().forward()).normalized();
        lightColor = light->color * light->intensity;
        ambient = light->ambient;
    }

    // Gather, cull and split. Casters out of view still throw shadows into it.
    RenderScene::CollectMeshes(meshList);
    const Frustum frustum(viewProj);
    opaque.clear();
    blended.clear();
    casters.clear();
    stats.meshesCulled = 0;
    // In pixels of the picture as it is drawn (a fraction of the window's at a low quality).
    const float pixelsPerUnitAtOne = std::abs(proj.at(1, 1)) * 0.5f * static_cast<float>(h);
    for (const MeshRenderer* m : meshList) {
        if (!m->gameObject()->activeInHierarchy()) continue;
        const Matrix4x4 model = m->transform().localToWorldMatrix();
        const Vector3 c{model.at(0, 3), model.at(1, 3), model.at(2, 3)};
        const float sx = Vector3{model.at(0, 0), model.at(1, 0), model.at(2, 0)}.magnitude();
        const float sy = Vector3{model.at(0, 1), model.at(1, 1), model.at(2, 1)}.magnitude();
        const float sz = Vector3{model.at(0, 2), model.at(1, 2), model.at(2, 2)}.magnitude();
        const float r = meshes[static_cast<int>(m->shape)].radius * std::max({sx, sy, sz});
        const bool see = frustum.Sees(c, r);
        const bool transparent = m->color.a < 1.0f || TextureKind(m->texture) == 1 || TextureKind(m->texture) == 2;
        const float distance = Vector3::Distance(c, eye);
        // The outline's radius in pixels of the picture, from the projection's focal length.
        const float pixels = r * pixelsPerUnitAtOne / std::max(distance, 1e-3f);
        const bool coarse = HasCoarseForm(m->shape) && pixels < kCoarseBelowPixels;
        DrawItem item{m, model, distance, coarse};
        if (quality.shadowMap && m->castShadows && !m->unlit && !transparent) casters.push_back(item);
        if (!see || pixels < kDroppedBelowPixels) {
            ++stats.meshesCulled;
            continue;
        }
        (transparent ? blended : opaque).push_back(item);
    }
    // Opaque: in bands of distance, near first, so that what is near hides what lies behind it
    // before that is shaded; within a band by shape and surface, so that each pair is one call.
    auto band = [](float d) { return d < 25.0f ? 0 : d < 90.0f ? 1 : 2; };
    std::sort(opaque.begin(), opaque.end(), [&](const DrawItem& a, const DrawItem& b) {
        const int ba = band(a.distance), bb = band(b.distance);
        if (ba != bb) return ba < bb;
        const uint16_t ka = RunKey(a.mesh->shape, SurfaceOf(*a.mesh), a.coarse);
        const uint16_t kb = RunKey(b.mesh->shape, SurfaceOf(*b.mesh), b.coarse);
        return ka != kb ? ka < kb : a.distance < b.distance;
    });
    // Blended: far to near, as blending needs.
    std::sort(blended.begin(), blended.end(), [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    stats.meshesDrawn = static_cast<int>(opaque.size() + blended.size());
    // The shadow map needs no order but one call a shape.
    std::sort(casters.begin(), casters.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.mesh->shape != b.mesh->shape ? a.mesh->shape < b.mesh->shape : a.coarse < b.coarse;
    });

    instances.clear();
    instanceKey.clear();
    const size_t opaqueFirst = Add(opaque);
    const size_t blendedFirst = Add(blended);
    const size_t casterFirst = Add(casters);
    // World sprites: a disc in the sprite's own x-y plane with a darker rim, so it reads on any
    // ground. They are guides for the player: where the horse or a fence stands in front of one,
    // its outline still shows through (the first set, drawn where the depth test fails).
    UiDraw::CollectSprites(sprites);
    const size_t spriteFirst = instances.size();
    for (int pass = 0; pass < 2; ++pass)
        for (const SpriteRenderer* sp : sprites) {
            if (!sp->gameObject()->activeInHierarchy() || sp->color.a <= 0) continue;
            const float size = SpriteSize(sp->sprite);
            Matrix4x4 toXY = Matrix4x4::Identity();  // disc (x, 0, z) -> sprite plane (x, z, 0)
            toXY.at(1, 1) = 0;
            toXY.at(2, 1) = -1;
            toXY.at(1, 2) = 1;
            toXY.at(2, 2) = 0;
            const Matrix4x4 world = sp->transform().localToWorldMatrix() * Matrix4x4::Scale({size, size, size}) * toXY;
            const Color c = sp->color;
            const uint8_t plain = SurfaceKey(0, 0, true), ring = SurfaceKey(0, 4, true);
            if (pass == 0) {
                Add(world, {c.r, c.g, c.b, 0.85f * c.a}, PrimitiveShape::Disc, ring);
                Add(world * Matrix4x4::Scale({0.4f, 1, 0.4f}), {c.r, c.g, c.b, 0.5f * c.a}, PrimitiveShape::Disc, plain);
                continue;
            }
            Add(world, {c.r * 0.35f, c.g * 0.35f, c.b * 0.35f, 0.75f * c.a}, PrimitiveShape::Disc, plain);
            Add(world * Matrix4x4::Scale({0.8f, 1, 0.8f}), {c.r, c.g, c.b, 0.95f * c.a}, PrimitiveShape::Disc, plain);
        }
    const size_t spritesPerPass = (instances.size() - spriteFirst) / 2;
    batches.clear();
    batchData.clear();
    const size_t casterBatches = PlanBatches(casterFirst, quality.shadowMap ? casters.size() : 0, false);
    const size_t opaqueBatches = PlanBatches(opaqueFirst, opaque.size(), true);
    const size_t blendedBatches = PlanBatches(blendedFirst, blended.size(), true);
    const size_t behindBatches = PlanBatches(spriteFirst, spritesPerPass, true);
    const size_t spriteBatches = PlanBatches(spriteFirst + spritesPerPass, spritesPerPass, true);
    const size_t batchesEnd = batches.size();
    // Room for a whole block from the last batch's offset on.
    batchData.resize(batchData.size() + gl_shaders::kInstanceBatch * sizeof(Instance));
    glBindBuffer(GL_UNIFORM_BUFFER, instanceUbo);
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(batchData.size()), batchData.data(), GL_STREAM_DRAW);

    // Shadow map: a light's-eye view of the casters around where the camera looks.
    Matrix4x4 lightViewProj = Matrix4x4::Identity();
    if (quality.shadowMap) {
        EnsureShadowMap();
        Vector3 fwd = cam ? cam->transform().forward() : Vector3{0, 0, 1};
        fwd.y = 0;
        const Vector3 focus = eye + fwd.normalized() * 14.0f;
        const float extent = 28.0f;
        const Matrix4x4 lv = Matrix4x4::LookAtView(focus + toLight * 60.0f, focus, Vector3::up());
        lightViewProj = Matrix4x4::Ortho(-extent, extent, -extent, extent, 1.0f, 140.0f) * lv;
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, kShadowMapSize, kShadowMapSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glUseProgram(depth);
        glUniformMatrix4fv(depthLightViewProj, 1, GL_FALSE, lightViewProj.m);
        DrawBatches(casterBatches, opaqueBatches, false, false, false);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glViewport(0, 0, w, h);
    glClearColor(horizon.r, horizon.g, horizon.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // The world is left-handed and the view flips it, so outward faces wind clockwise on screen.
    glFrontFace(GL_CW);
    ++frameNumber;
    litFrame = {viewProj, lightViewProj, toLight, eye, lightColor, ambient, horizon, fogStart, fogEnd};
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, quality.shadowMap ? shadowTex : 0);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, noiseTex);
    glActiveTexture(GL_TEXTURE0);
    DrawBatches(opaqueBatches, blendedBatches, true, false, true);
    glDisable(GL_CULL_FACE);

    // Sky, after the opaque meshes, where nothing was drawn: the far plane's depth still passes.
    glDepthMask(GL_FALSE);
    glUseProgram(sky);
    const Matrix4x4 inv = viewProj.inverse();
    glUniformMatrix4fv(skyInv, 1, GL_FALSE, inv.m);
    glUniform3f(skyZenith, zenith.r, zenith.g, zenith.b);
    glUniform3f(skyHorizon, horizon.r, horizon.g, horizon.b);
    glUniform3f(skySun, toLight.x, toLight.y, toLight.z);
    glUniform3f(skySunColor, lightColor.r, lightColor.g, lightColor.b);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;

    // Blended meshes; flat ones (blob shadows) pulled towards the eye so they never fight the
    // ground they lie on.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_POLYGON_OFFSET_FILL);
    DrawBatches(blendedBatches, behindBatches, false, true, true);

    glPolygonOffset(-3.0f, -6.0f);
    glDepthFunc(GL_GREATER);
    DrawBatches(behindBatches, spriteBatches, false, false, true);
    glDepthFunc(GL_LEQUAL);
    DrawBatches(spriteBatches, batchesEnd, false, false, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void GlRenderer::Impl::Draw() {
    stats = {};
    const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * quality.renderScale)));
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * quality.renderScale)));
    // Multisampled buffers resolve only at their own size.
    const int samples = (w == width && h == height) ? quality.msaaSamples : 0;
    const bool widgets = ui.UpdateLayer(width, height, stats);
    // Under a loading screen the scene is not drawn at all (nor are its shaders compiled yet).
    if (widgets && ui.layerCoversWindow()) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glBindVertexArray(emptyVao);
        glUseProgram(upscale);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, ui.layerTexture());
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++stats.drawCalls;
        glBindVertexArray(0);
        return;
    }
    EnsureSceneTarget(w, h, samples);
    DrawScene(w, h);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao);
    if (samples > 0) {
        // Multisampled pictures resolve at their own size, which is the window's; the widgets
        // then go over them.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (widgets) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glUseProgram(upscale);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, ui.layerTexture());
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            ++stats.drawCalls;
        }
    } else {
        glDisable(GL_BLEND);
        glUseProgram(widgets ? composite : upscale);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, widgets ? ui.layerTexture() : 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, sceneTexture);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++stats.drawCalls;
    }
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// ---- GlRenderer -----------------------------------------------------------------------------------

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

void GlRenderer::PrepareAhead() { UiPainter::PrepareFonts(); }

std::unique_ptr<GlRenderer> GlRenderer::Create(std::string& error) {
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    if (!r->impl_->Init(error)) return nullptr;
    return r;
}

void GlRenderer::SetDrawableSize(int width, int height) {
    impl_->width = std::max(1, width);
    impl_->height = std::max(1, height);
}

void GlRenderer::ApplyQuality(int level) {
    impl_->level = level;
    impl_->quality = QualityFor(level);
}

const RenderQuality& GlRenderer::quality() const { return impl_->quality; }
const FrameStats& GlRenderer::stats() const { return impl_->stats; }
std::string GlRenderer::description() const { return impl_->description; }

void GlRenderer::OnDraw() {
    const auto start = std::chrono::steady_clock::now();
    impl_->Draw();
    impl_->stats.drawSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool GlRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    width = impl_->width;
    height = impl_->height;
    rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // GL's rows run from the bottom; pictures are stored from the top.
    const size_t stride = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> row(stride);
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * stride;
        uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * stride;
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

bool GlRenderer::SaveScreenshot(const std::filesystem::path& file, std::string& error) const {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!ReadPixels(rgba, w, h)) {
        error = "could not read the picture back from OpenGL";
        return false;
    }
    if (!stbi_write_png(file.c_str(), w, h, 4, rgba.data(), w * 4)) {
        error = "could not write " + file.string();
        return false;
    }
    return true;
}
