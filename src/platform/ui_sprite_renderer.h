#pragma once
// A picture in the 3D world.
#include <string>

#include "platform/math.h"
#include "platform/objects.h"

// A sprite in the world, drawn by the 3D renderer; its size comes from its Transform's scale.
class SpriteRenderer : public Component {
public:
    std::string sprite;
    Color color = Color::white();
    int sortingOrder = 0;

    void OnEnable() override;
    void OnDisable() override;
    ~SpriteRenderer() override;
};
