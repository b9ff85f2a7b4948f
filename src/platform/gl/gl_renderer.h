#pragma once
// Draws the frame with OpenGL 3.3 core (or OpenGL ES 3.0): the 3D scene of the render components
// (platform/render.h), the world sprites, then the widgets of the UI model. Runs in the drawing
// step of the frame; the window backend makes the context current and presents the picture.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime.h"

struct RenderQuality {
    float renderScale = 1;  // of the window's pixels, for the 3D scene (widgets always draw sharp)
    int msaaSamples = 0;
    bool shadowMap = false;
    bool specular = true;  // highlights of the sun on lit surfaces
    bool grain = true;     // the fine blades in the grass
};
RenderQuality QualityFor(int level);

struct FrameStats {
    int drawCalls = 0;
    int meshesDrawn = 0;
    int meshesCulled = 0;
    int uiVertices = 0;
    bool uiLayerDrawn = false;  // the widgets changed and were drawn again into their layer
    double drawSeconds = 0;  // CPU time of the last OnDraw: culling, sorting and GL submission
};

class GlRenderer : public FrameService {
public:
    // The context must be current. Fails (with the reason in `error`) when a shader does not build.
    static std::unique_ptr<GlRenderer> Create(std::string& error);
    // Work that needs no GL context (the font atlas), begun in the background before there is one.
    static void PrepareAhead();
    ~GlRenderer() override;

    // The drawable size in pixels; set by the window before every frame.
    void SetDrawableSize(int width, int height);
    void ApplyQuality(int level);
    const RenderQuality& quality() const;

    void OnDraw() override;
    // Draws a frame outside the runtime's frame (the loading screen before the first scene).
    void DrawNow() { OnDraw(); }

    // The picture last drawn, rows from the top, RGBA.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;
    bool SaveScreenshot(const std::filesystem::path& file, std::string& error) const;

    const FrameStats& stats() const;
    std::string description() const;  // GL version and renderer, for the log

private:
    GlRenderer();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
