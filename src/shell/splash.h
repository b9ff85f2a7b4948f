#pragma once
// A full-screen picture that stays solid while more than a second of its fade is left, fades out
// over the last second, and then removes itself.
#include "platform/objects.h"

class Image;

class Splash : public Component {
public:
    Ref<Image> splash;
    float fade = 2.0f;  // seconds left, and the picture's opacity

    void Update() override;
};
