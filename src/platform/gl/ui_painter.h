#pragma once
// Draws the widget model of the UI headers (platform/ui_*.h) through Dear ImGui's draw lists (shapes
// and DejaVu Sans
// text), rendered with the renderer's own GL program so that it stays within GL 3.3 / ES 3.0.
// Pictures (Image::sprite) are drawn by the art the SpriteLibrary holds for their names.
#include <memory>
#include <string>

struct FrameStats;

class UiPainter {
public:
    UiPainter();
    ~UiPainter();
    // The context must be current.
    bool Init(std::string& error);
    // Brings the widget layer up to date for a window of the given size: the widgets are drawn
    // into a texture of their own (colours premultiplied by alpha, alpha the coverage), and only
    // when what they draw differs from the last frame's. Returns false when there is nothing to
    // show. The renderer composites the layer over the scene in the pass that puts the scene on
    // the window, so a still menu costs one texture read a pixel instead of its panels' overdraw.
    bool UpdateLayer(int width, int height, FrameStats& stats);
    unsigned layerTexture() const;
    // The layer's widgets cover the whole window opaquely (a loading screen): the scene under them
    // need not be drawn. What lies under the topmost such widget is not drawn into the layer either.
    bool layerCoversWindow() const;

    // Starts baking the font atlas in the background; Init waits for it. Safe to call early and
    // more than once.
    static void PrepareFonts();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
