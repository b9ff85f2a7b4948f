#pragma once
// A picture animated by cycling through its frames, one full cycle every animationTime seconds of
// game time, while it is active. It resumes one frame after the one shown last.
#include <string>
#include <vector>

#include "platform/objects.h"

class GIFImage : public Component {
public:
    std::vector<std::string> frames;  // picture names, at least one
    float animationTime = 1.0f;

    void OnEnable() override;
    void OnDisable() override;

private:
    void UpdateFrame();
    int _index = 0;
};
