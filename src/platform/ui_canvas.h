#pragma once
// The root of a UI tree: lays it out in reference units scaled to the screen.
#include "platform/math.h"
#include "platform/objects.h"

// A screen-space canvas on the root object of a UI tree. Its RectTransform is driven: it covers
// the screen, and its rect is the screen's size in reference units.
class Canvas : public Component {
public:
    Vector2 referenceResolution{1280, 720};
    // 0 scales with the screen's width, 1 with its height, in between a logarithmic blend.
    float matchWidthOrHeight = 0.5f;
    // The scale never falls below this on a small screen (a phone's 844x390 would give 0.6), so
    // that a 20-unit caption stays 15 px tall and a 64-unit button a 48 px touch target; the canvas
    // then holds fewer reference units than the reference resolution, and what is anchored to its
    // edges moves in with them.
    float minScaleFactor = 0.75f;
    int sortingOrder = 0;

    // Screen pixels per reference unit, for the current Screen::width()/height(), at least
    // minScaleFactor; 0 when the screen or the reference resolution has no area.
    float scaleFactor() const;
    // The screen's size in reference units; zero when scaleFactor() is 0.
    Vector2 canvasSize() const;
    bool isRootCanvas() const;

    void OnEnable() override;
    void OnDisable() override;
    ~Canvas() override;
};
