#pragma once
// Makes room for the element it sits on while that element is shown: one rectangle grows by the
// element's height plus a margin, another moves down by as much; hiding the element undoes both.
#include "platform/objects.h"

class RectTransform;

class InputFieldTrick : public Component {
public:
    static constexpr float kMargin = 10.0f;

    Ref<RectTransform> dRectTransform;  // grows while the element is shown
    Ref<RectTransform> bRectTransform;  // moves down while the element is shown

    void OnEnable() override;
    void OnDisable() override;

private:
    float Room() const;
};
