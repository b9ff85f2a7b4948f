#pragma once
// The pen a picture paints with, and the box it paints in.
#include "platform/math.h"

// What a picture is drawn with: filled and stroked shapes in screen pixels, origin top-left, y down
// (the painter's frame, unlike the layout's). The window backend provides it; the game's pictures,
// registered in the SpriteLibrary, draw with it. Colours are clamped to 0..1 when drawn.
class SpritePen {
public:
    enum class Corners { All, Top };
    virtual ~SpritePen() = default;
    virtual void RectFilled(Vector2 min, Vector2 max, Color c, float rounding = 0, Corners corners = Corners::All) = 0;
    // Colours at the top-left, top-right, bottom-right and bottom-left corners.
    virtual void RectGradient(Vector2 min, Vector2 max, Color topLeft, Color topRight, Color bottomRight,
                              Color bottomLeft) = 0;
    // Segments 0: as many as the radius needs.
    virtual void CircleFilled(Vector2 centre, float radius, Color c, int segments = 0) = 0;
    virtual void Circle(Vector2 centre, float radius, Color c, float thickness, int segments = 0) = 0;
    virtual void Line(Vector2 a, Vector2 b, Color c, float thickness) = 0;
    virtual void TriangleFilled(Vector2 a, Vector2 b, Vector2 c, Color color) = 0;
    virtual void ConvexPolyFilled(const Vector2* points, int count, Color c) = 0;
    virtual void Polyline(const Vector2* points, int count, Color c, float thickness) = 0;
    // From angle `from` to `to` in radians, clockwise on screen from +x.
    virtual void Arc(Vector2 centre, float radius, float from, float to, int segments, Color c, float thickness) = 0;
    virtual void BezierCubic(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, Color c, float thickness) = 0;
};

// Where a picture is drawn: its box in screen pixels (y down) and the scale of widget details
// (rims, shadows), which follows the screen size as the canvas does.
struct SpriteBox {
    Vector2 min, max;
    float detailScale = 1;

    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    Vector2 centre() const { return (min + max) * 0.5f; }
};
