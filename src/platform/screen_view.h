#pragma once
// What a player sees of a frame: the things the renderer draws, projected with the main camera onto
// a screen of a given size, and the widgets on top, in pixels. It is taken from the same description
// the window backend draws (render.h's meshes, ui.h's world sprites and graphics), so it needs no
// window: a headless run sees what a windowed one would show.
//
// A drawn model says what it looks like to a player with a ScreenFigure on its object: every mesh,
// world sprite or widget below that object (down to the next ScreenFigure) is a part of it, and the
// view holds one item per figure. Drawn things with no figure above them are scenery and are not
// listed. The view carries nothing but screen positions, sizes and colours: no distances, no world
// positions, no object.
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/objects.h"

// Names what a drawn model looks like to a player ("fence", "ring", "track", "turn arrow"), and the
// text a player reads on it (a fence board's number).
class ScreenFigure : public Component {
public:
    std::string figure;
    std::string text;

    // Puts a figure on `go` (or renames the one it has) and returns it.
    static ScreenFigure* Name(GameObject* go, std::string figure, std::string text = {});

    void OnEnable() override;
    void OnDisable() override;
    ~ScreenFigure() override;
};

struct ScreenItem {
    enum class Kind {
        Figure,  // a figure of the 3D scene
        Widget,  // a figure of the canvases (images and labels below a ScreenFigure)
        Label,   // a text on a canvas, with or without a figure
    };
    Kind kind = Kind::Figure;
    std::string figure;  // the ScreenFigure's name; empty for a label outside any figure
    std::string text;    // the figure's text, or the label's
    // The colour of its largest part on screen, as drawn (a widget's tint included).
    Color color = Color::white();
    // The part of the screen it covers (pixels, origin bottom-left, y up), clipped to the screen.
    Rect rect;
    // Screen area of all its parts, in square pixels (parts may overlap).
    float area = 0;
    // Whether some of it lies beyond the screen's edges.
    bool clipped = false;
};

struct ScreenView {
    int width = 0, height = 0;
    // The vertical field of view of the camera, in degrees: how wide the picture looks.
    float fieldOfView = 60;
    // Where the flat ground meets the sky, pixels from the bottom; only with `hasCamera`.
    float horizonY = 0;
    bool hasCamera = false;
    std::vector<ScreenItem> items;  // the scene's figures (far to near), then the canvases in draw order

    // The frame as it stands, seen through Camera::main() on a screen of this size.
    static ScreenView Take(int width, int height);

    // The first item of a figure, or null.
    const ScreenItem* Find(std::string_view figure) const;
    std::vector<const ScreenItem*> FindAll(std::string_view figure) const;
    // The first label whose text begins with `prefix`, or null.
    const ScreenItem* Label(std::string_view prefix) const;
};

// A component that sees each frame as a screen view, after every other LateUpdate of the frame
// that was added before it (what it sees is what is drawn next).
class ScreenViewer : public Component {
public:
    void LateUpdate() override;

protected:
    virtual void See(const ScreenView& view) = 0;
};
