#include "platform/gl/ui_painter.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <vector>

#include "platform/gl/gl_renderer.h"
#include "platform/gl/gl_util.h"
#include "platform/gl/shaders.h"
#include "platform/log.h"
#include "platform/sprite_library.h"
#include "platform/sprite_pen.h"
#include "platform/ui_canvas.h"
#include "platform/ui_draw.h"
#include "platform/ui_graphic.h"
#include "platform/ui_image.h"
#include "platform/ui_input_field.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_selectable.h"
#include "platform/ui_text.h"
#include "platform/ui_toggle.h"

namespace {
// Pixel sizes baked into the atlas. Text is drawn from the nearest size at or above the one asked
// for, scaled down a little, which keeps glyphs crisp from a phone up to a large monitor.
constexpr float kBakedSizes[] = {12, 15, 19, 24, 31, 40, 52, 68, 88};
// Bold is drawn only from 30 px up (titles and big numbers): the smaller sizes need no bold face.
constexpr float kSmallestBold = 30;

const char* const kFontFolders[] = {"/usr/share/fonts/truetype/dejavu", "/usr/local/share/fonts/truetype/dejavu"};

ImU32 ToU32(Color c) {
    auto ch = [](float v) { return static_cast<int>(std::lround(Mathf::Clamp01(v) * 255.0f)); };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}
Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
float Luminance(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

struct Box {
    ImVec2 min, max;
    float w() const { return max.x - min.x; }
    float h() const { return max.y - min.y; }
    ImVec2 centre() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
};

// A picture turned about the screen axis (a spinning star): its vertices from `first` on are turned
// about the box's centre by the rotation's angle about the depth axis, counter-clockwise positive as
// on a y-up screen.
void TurnAboutCentre(ImDrawList& dl, int first, const Box& box, const Quaternion& q) {
    if (std::abs(q.z) < 1e-6f) return;
    const float angle = 2.0f * std::atan2(q.z, q.w);
    const float c = std::cos(angle), s = std::sin(angle);
    const float cx = (box.min.x + box.max.x) * 0.5f, cy = (box.min.y + box.max.y) * 0.5f;
    for (int i = first; i < dl.VtxBuffer.Size; ++i) {
        ImVec2& p = dl.VtxBuffer[i].pos;
        const float dx = p.x - cx, dy = p.y - cy;  // pixels, y down
        p = {cx + dx * c + dy * s, cy - dx * s + dy * c};
    }
}
ImVec2 V(Vector2 v) { return {v.x, v.y}; }

// The game's pictures draw through this onto the frame's ImGui draw list.
class DrawListPen : public SpritePen {
public:
    explicit DrawListPen(ImDrawList& dl) : dl_(dl) {}
    void RectFilled(Vector2 min, Vector2 max, Color c, float rounding, Corners corners) override {
        dl_.AddRectFilled(V(min), V(max), ToU32(c), rounding, corners == Corners::Top ? ImDrawFlags_RoundCornersTop : 0);
    }
    void RectGradient(Vector2 min, Vector2 max, Color tl, Color tr, Color br, Color bl) override {
        dl_.AddRectFilledMultiColor(V(min), V(max), ToU32(tl), ToU32(tr), ToU32(br), ToU32(bl));
    }
    void CircleFilled(Vector2 centre, float radius, Color c, int segments) override {
        dl_.AddCircleFilled(V(centre), radius, ToU32(c), segments);
    }
    void Circle(Vector2 centre, float radius, Color c, float thickness, int segments) override {
        dl_.AddCircle(V(centre), radius, ToU32(c), segments, thickness);
    }
    void Line(Vector2 a, Vector2 b, Color c, float thickness) override { dl_.AddLine(V(a), V(b), ToU32(c), thickness); }
    void TriangleFilled(Vector2 a, Vector2 b, Vector2 c, Color color) override {
        dl_.AddTriangleFilled(V(a), V(b), V(c), ToU32(color));
    }
    void ConvexPolyFilled(const Vector2* points, int count, Color c) override {
        dl_.AddConvexPolyFilled(Points(points, count), count, ToU32(c));
    }
    void Polyline(const Vector2* points, int count, Color c, float thickness) override {
        dl_.AddPolyline(Points(points, count), count, ToU32(c), 0, thickness);
    }
    void Arc(Vector2 centre, float radius, float from, float to, int segments, Color c, float thickness) override {
        dl_.PathArcTo(V(centre), radius, from, to, segments);
        dl_.PathStroke(ToU32(c), 0, thickness);
    }
    void BezierCubic(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, Color c, float thickness) override {
        dl_.AddBezierCubic(V(p1), V(p2), V(p3), V(p4), ToU32(c), thickness);
    }

private:
    const ImVec2* Points(const Vector2* points, int count) {
        points_.resize(static_cast<size_t>(std::max(0, count)));
        for (int i = 0; i < count; ++i) points_[static_cast<size_t>(i)] = V(points[i]);
        return points_.data();
    }
    ImDrawList& dl_;
    std::vector<ImVec2> points_;
};

// The atlas is baked on a worker thread that starts with the window, so that the glyphs are ready
// by the time the GL context is: the bake needs no context, and it is the slowest part of start-up.
struct FontBake {
    ImFontAtlas* atlas = nullptr;
    std::vector<ImFont*> fonts, bold;
    bool dejaVu = false;
};

// The whole font file, or nothing when it cannot be read (the bake then falls back).
std::vector<char> ReadFace(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    if (size <= 0 || size > (64 << 20)) return {};
    std::vector<char> face(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(face.data(), size)) return {};
    return face;
}

FontBake BakeFonts() {
    FontBake out;
    out.atlas = IM_NEW(ImFontAtlas)();
    // The glyphs fill a little more than 2048x2048: rounded up to a power of two, the texture
    // would be 8 MB, half of it empty.
    out.atlas->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x2190, 0x2195, 0x25A0, 0x25FF,
                                     0x2212, 0x2212, 0x2713, 0x2717, 0x20AC, 0x20AC, 0};
    std::filesystem::path regular, boldPath;
    for (const char* folder : kFontFolders) {
        if (std::filesystem::exists(std::filesystem::path(folder) / "DejaVuSans.ttf")) {
            regular = std::filesystem::path(folder) / "DejaVuSans.ttf";
            boldPath = std::filesystem::path(folder) / "DejaVuSans-Bold.ttf";
            break;
        }
    }
    out.dejaVu = !regular.empty();
    // Each face is read once for all its sizes, and only for the bake: the atlas would otherwise
    // keep a copy of the file per size (ten megabytes) for the life of the game.
    std::vector<char> regularFace = regular.empty() ? std::vector<char>{} : ReadFace(regular);
    std::vector<char> boldFace = regular.empty() ? std::vector<char>{} : ReadFace(boldPath);
    auto add = [&](std::vector<char>& face, float size, ImFontConfig cfg) -> ImFont* {
        if (face.empty()) return nullptr;
        cfg.FontDataOwnedByAtlas = false;
        return out.atlas->AddFontFromMemoryTTF(face.data(), static_cast<int>(face.size()), size, &cfg, ranges);
    };
    for (float size : kBakedSizes) {
        // Horizontal oversampling keeps small text even; large glyphs have pixels enough without.
        ImFontConfig cfg;
        cfg.OversampleH = size < 28 ? 2 : 1;
        cfg.OversampleV = 1;
        cfg.PixelSnapH = false;
        ImFont* f = add(regularFace, size, cfg);
        ImFont* b = f && size >= kSmallestBold ? add(boldFace, size, cfg) : nullptr;
        if (!f) {
            ImFontConfig fallback;
            fallback.SizePixels = size;
            f = b = out.atlas->AddFontDefault(&fallback);
        }
        out.fonts.push_back(f);
        out.bold.push_back(b ? b : f);
    }
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    out.atlas->GetTexDataAsAlpha8(&pixels, &w, &h);  // builds it
    out.atlas->ClearInputData();  // the faces are not needed once the glyphs are in the atlas
    return out;
}

std::future<FontBake>& PendingBake() {
    static std::future<FontBake> bake;
    return bake;
}
}  // namespace

void UiPainter::PrepareFonts() {
#ifdef __EMSCRIPTEN__
    // The web build has no threads: the bake runs in the frame that first needs it.
    if (!PendingBake().valid()) PendingBake() = std::async(std::launch::deferred, BakeFonts);
#else
    if (!PendingBake().valid()) PendingBake() = std::async(std::launch::async, BakeFonts);
#endif
}

struct UiPainter::Impl {
    ImGuiContext* context = nullptr;
    ImFontAtlas* atlas = nullptr;  // shared with the context, which does not own it
    std::vector<ImFont*> fonts;  // regular, one per baked size
    std::vector<ImFont*> bold;
    GLuint fontTexture = 0;
    GLuint program = 0;
    GLint uProj = -1, uTexture = -1;
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::vector<const Graphic*> graphics;
    // The layer the widgets are drawn into, and what was drawn there last.
    GLuint layerFbo = 0, layerTex = 0;
    int layerW = 0, layerH = 0;
    bool layerDrawn = false;
    bool covers = false;  // the widgets drawn cover the window opaquely
    struct DrawnCommand {
        float clipX0, clipY0, clipX1, clipY1;
        ImTextureID texture;
        unsigned elements, indexOffset, vertexOffset;
        bool operator==(const DrawnCommand&) const = default;
    };
    std::vector<ImDrawVert> lastVertices;
    std::vector<ImDrawIdx> lastIndices;
    std::vector<DrawnCommand> lastCommands;
    std::vector<int> lastListSizes;  // vertices, indices and commands of each list
    int height = 0;
    float scale = 1;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    ~Impl() {
        if (fontTexture) glDeleteTextures(1, &fontTexture);
        if (program) glDeleteProgram(program);
        if (vao) glDeleteVertexArrays(1, &vao);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (ibo) glDeleteBuffers(1, &ibo);
        if (layerFbo) glDeleteFramebuffers(1, &layerFbo);
        if (layerTex) glDeleteTextures(1, &layerTex);
        if (context) ImGui::DestroyContext(context);
        if (atlas) IM_DELETE(atlas);
    }

    bool Init(std::string& error);
    void Paint(ImDrawList& dl);
    bool CoversWindow(const Graphic& g) const;
    void PaintImage(ImDrawList& dl, const Image& image, Box box);
    void PaintText(ImDrawList& dl, const Text& text, Box box);
    void PaintSprite(ImDrawList& dl, const std::string& name, Box box, Color c);
    void PaintTick(ImDrawList& dl, Box box, Color c);
    bool Render(int width, int height, FrameStats& stats);
    bool SameAsLastDrawn(const ImDrawData& data) const;
    void RememberDrawn(const ImDrawData& data);
    void EnsureLayer(int width, int height);
    ImFont* FontFor(float px, bool isBold) const;

    Box ToBox(Rect r) const {
        // The model's rects have their origin at the bottom-left; ImGui's at the top-left.
        return {{r.xMin(), static_cast<float>(height) - r.yMax()}, {r.xMax(), static_cast<float>(height) - r.yMin()}};
    }
};

bool UiPainter::Impl::Init(std::string& error) {
    IMGUI_CHECKVERSION();
    PrepareFonts();
    FontBake baked = PendingBake().get();
    atlas = baked.atlas;
    fonts = std::move(baked.fonts);
    bold = std::move(baked.bold);
    context = ImGui::CreateContext(atlas);
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    if (!baked.dejaVu) Log::Error("ERROR: DejaVu Sans not found (install fonts-dejavu-core); using a fallback font");

    // One byte a texel: coverage in red, read back as white with that alpha.
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    glGenTextures(1, &fontTexture);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
    // WebGL2 has no texture swizzle: white texels with the coverage as alpha, four bytes each.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
#else
    io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
#endif
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(fontTexture)));
    io.Fonts->ClearTexData();

    const auto& src = gl_shaders::All();
    const auto it = std::find_if(src.begin(), src.end(), [](const auto& p) { return std::strcmp(p.name, "ui") == 0; });
    program = gl_util::BuildProgram(*it, error);
    if (!program) return false;
    uProj = glGetUniformLocation(program, "uProj");
    uTexture = glGetUniformLocation(program, "uTexture");

    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);
    return true;
}

ImFont* UiPainter::Impl::FontFor(float px, bool isBold) const {
    const auto& set = isBold ? bold : fonts;
    for (size_t i = 0; i < std::size(kBakedSizes); ++i)
        if (kBakedSizes[i] >= px * 0.95f) return set[i];
    return set.back();
}

// ---- widgets --------------------------------------------------------------------------------------

void UiPainter::Impl::PaintImage(ImDrawList& dl, const Image& image, Box box) {
    const GameObject* go = image.gameObject();
    const Selectable* sel = go->GetComponent<Selectable>();
    const bool isWidget = sel && sel->targetGraphic() == &image;
    Color c = image.drawColor();
    // A disabled widget is greyed, not faded: with the tint's alpha it would let what lies behind
    // it (the ring's rails, another panel) show through, and read as part of that.
    if (isWidget && sel->state() == SelectionState::Disabled) c.a = image.color.a;
    if (c.a <= 0.003f || box.w() <= 0 || box.h() <= 0) return;

    // A toggle's check mark without a picture of its own draws as a tick.
    if (image.sprite.empty() && go->transform().parent()) {
        if (const Toggle* t = go->transform().parent()->gameObject()->GetComponent<Toggle>();
            t && t->graphic.get() == &image) {
            PaintTick(dl, box, c);
            return;
        }
    }
    if (!image.sprite.empty()) {
        const int first = dl.VtxBuffer.Size;
        PaintSprite(dl, image.sprite, box, c);
        TurnAboutCentre(dl, first, box, go->transform().localRotation());
        return;
    }

    const float minSide = std::min(box.w(), box.h());
    if (isWidget) {
        // Buttons, toggles and fields: rounded, lit from above, with a darker rim. The tint of the
        // pressed and disabled states is already in the colour.
        const float r = std::min(minSide * 0.28f, 14.0f * scale);
        const float lift = sel->state() == SelectionState::Pressed ? 0.0f : 2.0f * scale;
        dl.AddRectFilled({box.min.x, box.min.y + lift}, {box.max.x, box.max.y + lift},
                         ToU32({0, 0, 0, 0.28f * c.a}), r);
        dl.AddRectFilled(box.min, box.max, ToU32(Shade(c, 0.72f)), r);
        const float inset = std::max(1.0f, 1.5f * scale);
        const ImVec2 a{box.min.x + inset, box.min.y + inset}, b{box.max.x - inset, box.max.y - inset};
        dl.AddRectFilled(a, b, ToU32(c), std::max(0.0f, r - inset));
        // A soft highlight on the upper half.
        dl.AddRectFilled(a, {b.x, a.y + (b.y - a.y) * 0.5f}, ToU32({1, 1, 1, 0.14f * c.a}), std::max(0.0f, r - inset),
                         ImDrawFlags_RoundCornersTop);
        return;
    }

    Box drawn = box;
    if (image.fillMethod != FillMethod::None) {
        const Rect full = image.rectTransform()->screenRect();
        drawn = ToBox(image.FilledRect(full));
        if (drawn.w() <= 0 || drawn.h() <= 0) return;
    }
    const bool coversScreen = box.w() >= ImGui::GetIO().DisplaySize.x - 1 && box.h() >= ImGui::GetIO().DisplaySize.y - 1;
    const float r = coversScreen ? 0.0f : std::min(minSide * 0.5f, 10.0f * scale);
    dl.AddRectFilled(drawn.min, drawn.max, ToU32(c), r);
}

namespace {
std::vector<std::pair<const char*, const char*>> WrapLines(const ImFont& font, float size, const std::string& s,
                                                           float width) {
    std::vector<std::pair<const char*, const char*>> lines;
    const char* p = s.c_str();
    const char* end = p + s.size();
    while (p <= end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* lineEnd = nl ? nl : end;
        // Word-wrap the paragraph to the rect's width.
        const char* q = p;
        do {
            const char* cut = width > 0 ? font.CalcWordWrapPositionA(size / font.FontSize, q, lineEnd, width) : lineEnd;
            if (cut == q && q < lineEnd) cut = q + 1;
            lines.emplace_back(q, cut);
            q = cut;
            while (q < lineEnd && *q == ' ') ++q;
        } while (q < lineEnd);
        if (!nl) break;
        p = nl + 1;
    }
    return lines;
}
}  // namespace

void UiPainter::Impl::PaintText(ImDrawList& dl, const Text& text, Box box) {
    if (text.text.empty()) return;
    const Color c = text.drawColor();
    if (c.a <= 0.003f) return;
    const Canvas* canvas = text.canvas();
    const float px = std::max(6.0f, static_cast<float>(text.fontSize) * (canvas ? canvas->scaleFactor() : 1.0f));
    const bool isBold = px >= kSmallestBold;
    ImFont* font = FontFor(px, isBold);

    auto lines = WrapLines(*font, px, text.text, box.w());
    const float lineH = px * 1.12f;
    const float total = lineH * static_cast<float>(lines.size());
    const int a = static_cast<int>(text.alignment);
    const int row = a / 3, col = a % 3;
    float y = row == 0 ? box.min.y : row == 1 ? box.centre().y - total * 0.5f : box.max.y - total;

    // Light text over the 3D scene needs a dark outline to stay readable on a pale sky and sand
    // alike, however small the screen draws it.
    const bool outline = Luminance(c) > 0.6f;
    const float off = std::max(1.0f, px * 0.05f);
    const ImU32 rim = ToU32({0, 0, 0, 0.6f * c.a});
    const float caretBlink = std::fmod(std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count(), 1.0f);

    // A focused field shows a caret after its text.
    bool caret = false;
    if (const Transform* parent = text.transform().parent())
        if (const InputField* f = parent->gameObject()->GetComponent<InputField>();
            f && f->isFocused() && f->textComponent.get() == &text)
            caret = caretBlink < 0.55f;

    float lastX = box.min.x;
    for (const auto& [b, e] : lines) {
        const float w = font->CalcTextSizeA(px, FLT_MAX, 0, b, e).x;
        const float x = col == 0 ? box.min.x : col == 1 ? box.centre().x - w * 0.5f : box.max.x - w;
        if (outline)
            for (const ImVec2 d : {ImVec2{-off, -off}, ImVec2{off, -off}, ImVec2{-off, off}, ImVec2{off, off}})
                dl.AddText(font, px, {x + d.x, y + d.y}, rim, b, e);
        dl.AddText(font, px, {x, y}, ToU32(c), b, e);
        lastX = x + w;
        y += lineH;
    }
    if (caret) {
        const float cx = lastX + px * 0.08f;
        dl.AddRectFilled({cx, y - lineH + px * 0.1f}, {cx + std::max(1.5f, px * 0.07f), y - px * 0.05f}, ToU32(c));
    }
}

void UiPainter::Impl::PaintSprite(ImDrawList& dl, const std::string& name, Box box, Color c) {
    if (const SpriteArt* art = SpriteLibrary::Find(name); art && art->paint) {
        DrawListPen pen(dl);
        art->paint(pen, SpriteBox{{box.min.x, box.min.y}, {box.max.x, box.max.y}, scale}, c);
        return;
    }
    const float rr = std::min(std::min(box.w(), box.h()) * 0.5f, 10.0f * scale);
    dl.AddRectFilled(box.min, box.max, ToU32(c), rr);
}

void UiPainter::Impl::PaintTick(ImDrawList& dl, Box box, Color c) {
    const ImVec2 m = box.centre();
    const float r = std::min(box.w(), box.h()) * 0.5f;
    auto P = [&](float x, float y) { return ImVec2{m.x + x * r, m.y + y * r}; };  // -1..1, y down
    const ImVec2 pts[] = {P(-0.7f, 0.0f), P(-0.2f, 0.5f), P(0.75f, -0.6f)};
    dl.AddPolyline(pts, 3, ToU32(c), 0, std::max(2.0f, r * 0.28f));
}

// An opaque picture over the whole window, unturned: a plain panel of an opaque colour, or a
// picture whose art says it paints its whole box.
bool UiPainter::Impl::CoversWindow(const Graphic& g) const {
    const auto* image = dynamic_cast<const Image*>(&g);
    const RectTransform* rt = g.rectTransform();
    if (!image || !rt || image->fillMethod != FillMethod::None || image->drawColor().a < 1.0f) return false;
    const GameObject* go = image->gameObject();
    if (const Selectable* sel = go->GetComponent<Selectable>(); sel && sel->targetGraphic() == image) return false;
    if (go->transform().parent())
        if (const Toggle* t = go->transform().parent()->gameObject()->GetComponent<Toggle>(); t && t->graphic.get() == image)
            return false;
    if (!image->sprite.empty()) {
        const SpriteArt* art = SpriteLibrary::Find(image->sprite);
        if (!art || !art->opaque || std::abs(go->transform().localRotation().z) >= 1e-6f) return false;
    }
    const Box box = ToBox(rt->screenRect());
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    return box.min.x <= 0 && box.min.y <= 0 && box.max.x >= size.x && box.max.y >= size.y;
}

void UiPainter::Impl::Paint(ImDrawList& dl) {
    UiDraw::CollectGraphics(graphics);
    // What lies under the topmost widget that covers the window is never seen.
    size_t first = 0;
    covers = false;
    for (size_t i = graphics.size(); i-- > 0;)
        if (CoversWindow(*graphics[i])) {
            first = i;
            covers = true;
            break;
        }
    for (size_t i = first; i < graphics.size(); ++i) {
        const Graphic* g = graphics[i];
        const RectTransform* rt = g->rectTransform();
        if (!rt) continue;
        const Rect r = rt->screenRect();
        if (!(r.width > 0) || !(r.height > 0)) continue;
        const Box box = ToBox(r);
        if (const auto* t = dynamic_cast<const Text*>(g))
            PaintText(dl, *t, box);
        else if (const auto* im = dynamic_cast<const Image*>(g))
            PaintImage(dl, *im, box);
    }
}

// The draw lists equal the last ones drawn into the layer, vertex for vertex: then the layer
// already holds this frame's widgets.
bool UiPainter::Impl::SameAsLastDrawn(const ImDrawData& data) const {
    if (!layerDrawn || static_cast<size_t>(data.CmdListsCount) * 3 != lastListSizes.size()) return false;
    size_t v = 0, ix = 0, c = 0;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        const size_t nv = static_cast<size_t>(list.VtxBuffer.Size), ni = static_cast<size_t>(list.IdxBuffer.Size);
        if (lastListSizes[3 * n] != list.VtxBuffer.Size || lastListSizes[3 * n + 1] != list.IdxBuffer.Size ||
            lastListSizes[3 * n + 2] != list.CmdBuffer.Size)
            return false;
        if (nv && std::memcmp(list.VtxBuffer.Data, lastVertices.data() + v, nv * sizeof(ImDrawVert)) != 0) return false;
        if (ni && std::memcmp(list.IdxBuffer.Data, lastIndices.data() + ix, ni * sizeof(ImDrawIdx)) != 0) return false;
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback) return false;
            if (!(lastCommands[c++] == DrawnCommand{cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w, cmd.GetTexID(), cmd.ElemCount, cmd.IdxOffset, cmd.VtxOffset}))
                return false;
        }
        v += nv;
        ix += ni;
    }
    return true;
}

void UiPainter::Impl::RememberDrawn(const ImDrawData& data) {
    lastVertices.clear();
    lastIndices.clear();
    lastCommands.clear();
    lastListSizes.clear();
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        lastVertices.insert(lastVertices.end(), list.VtxBuffer.begin(), list.VtxBuffer.end());
        lastIndices.insert(lastIndices.end(), list.IdxBuffer.begin(), list.IdxBuffer.end());
        for (const ImDrawCmd& cmd : list.CmdBuffer)
            lastCommands.push_back({cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w, cmd.GetTexID(), cmd.ElemCount, cmd.IdxOffset, cmd.VtxOffset});
        lastListSizes.push_back(list.VtxBuffer.Size);
        lastListSizes.push_back(list.IdxBuffer.Size);
        lastListSizes.push_back(list.CmdBuffer.Size);
    }
}

void UiPainter::Impl::EnsureLayer(int width, int h) {
    if (layerFbo && layerW == width && layerH == h) return;
    if (!layerTex) glGenTextures(1, &layerTex);
    glBindTexture(GL_TEXTURE_2D, layerTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Read texel for pixel, at the window's own size.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (!layerFbo) glGenFramebuffers(1, &layerFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, layerFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layerTex, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("ERROR: the widget layer is incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    layerW = width;
    layerH = h;
    layerDrawn = false;
}

bool UiPainter::Impl::Render(int width, int h, FrameStats& stats) {
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(h));
    io.DeltaTime = 1.0f / 60.0f;
    height = h;
    // Widget details (rims, radii) scale with the screen like the canvas does.
    scale = std::max(0.5f, std::min(static_cast<float>(width) / 1280.0f, static_cast<float>(h) / 720.0f) * 1.0f);
    ImGui::NewFrame();
    Paint(*ImGui::GetBackgroundDrawList());
    ImGui::Render();

    const ImDrawData* data = ImGui::GetDrawData();
    stats.uiVertices = data ? data->TotalVtxCount : 0;
    if (!data || data->TotalVtxCount == 0) {
        layerDrawn = false;
        return false;
    }
    EnsureLayer(width, h);
    if (SameAsLastDrawn(*data)) return true;
    RememberDrawn(*data);
    layerDrawn = true;
    stats.uiLayerDrawn = true;

    // Drawn over a clear layer with the scene's blending, the colours come out premultiplied by the
    // coverage, which the composite needs: scene * (1 - alpha) + colour.
    glBindFramebuffer(GL_FRAMEBUFFER, layerFbo);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, width, h);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glUseProgram(program);
    const float L = data->DisplayPos.x, R = L + data->DisplaySize.x;
    const float T = data->DisplayPos.y, B = T + data->DisplaySize.y;
    const float proj[16] = {2 / (R - L), 0, 0, 0, 0, 2 / (T - B), 0, 0, 0, 0, -1, 0, (R + L) / (L - R), (T + B) / (B - T), 0, 1};
    glUniformMatrix4fv(uProj, 1, GL_FALSE, proj);
    glUniform1i(uTexture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao);
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size * sizeof(ImDrawVert)),
                     list->VtxBuffer.Data, GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->IdxBuffer.Size * sizeof(ImDrawIdx)),
                     list->IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) continue;
            const float x0 = cmd.ClipRect.x - L, y0 = cmd.ClipRect.y - T;
            const float x1 = cmd.ClipRect.z - L, y1 = cmd.ClipRect.w - T;
            if (x1 <= x0 || y1 <= y0) continue;
            glScissor(static_cast<GLint>(x0), static_cast<GLint>(static_cast<float>(h) - y1),
                      static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.GetTexID())));
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                           sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<intptr_t>(cmd.IdxOffset * sizeof(ImDrawIdx))));
            ++stats.drawCalls;
        }
    }
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

UiPainter::UiPainter() : impl_(std::make_unique<Impl>()) {}
UiPainter::~UiPainter() = default;
bool UiPainter::Init(std::string& error) { return impl_->Init(error); }
bool UiPainter::UpdateLayer(int width, int height, FrameStats& stats) { return impl_->Render(width, height, stats); }
unsigned UiPainter::layerTexture() const { return impl_->layerTex; }
bool UiPainter::layerCoversWindow() const { return impl_->layerDrawn && impl_->covers; }
