#pragma once
#include <vector>

#include "platform/math.h"
#include "platform/objects.h"

// The number board of a fence, as at a show: a board on a post beside the wing on the rider's right,
// facing the approach, with the fence's place in the course in large figures. The board of the
// fence to jump next is highlighted (orange instead of white); the others are plain. The board's
// parts are built with it; this colours them.
class FenceNumber : public Component {
public:
    int number = 0;
    // The fence it stands at; highlighted while it is the jump guide's current one and the ride (or
    // its replay) runs.
    Ref<GameObject> fence;
    Ref<GameObject> face;  // carries the board's MeshRenderer
    Color plainColor{0.96f, 0.96f, 0.94f, 1};
    Color nextColor{1.0f, 0.55f, 0.08f, 1};

    // Which of the seven strokes of a figure (a top, b top right, c bottom right, d bottom,
    // e bottom left, f top left, g middle; bit 0 is a) draw the digit 0 to 9.
    static int StrokesOf(int digit);

    bool highlighted() const { return shown_ == 1; }
    void LateUpdate() override;

private:
    int shown_ = -1;
};
