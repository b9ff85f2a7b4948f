#pragma once
// The horse panel. Every horse is owned from the start, so it only shows the price line and the
// control that goes on; while it is open the rider model is out of the picture.
#include <vector>

#include "platform/objects.h"

class Text;

class HorseSelection : public Component {
public:
    std::vector<int> costs;  // one per horse, shown on costLabel
    Ref<Text> costLabel;
    // The rider models, in the rider panel's order.
    std::vector<Ref<GameObject>> riders;
    Ref<GameObject> buyButton;   // always hidden
    Ref<GameObject> nextButton;  // always shown

    void UpdateInfo();

    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowRider(bool shown);
};
