#pragma once
// Draws the widget model of platform/ui.h through Dear ImGui's draw lists (shapes and DejaVu Sans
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
    // Draws every visible widget onto the bound framebuffer of the given size.
    void Draw(int width, int height, FrameStats& stats);

    // Starts baking the font atlas in the background; Init waits for it. Safe to call early and
    // more than once.
    static void PrepareFonts();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
