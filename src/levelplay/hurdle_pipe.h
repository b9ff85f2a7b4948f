#pragma once
#include "platform/objects.h"

class Hurdle;

// A bar of a hurdle: its first contact of any kind marks the hurdle knocked.
class HurdlePipe : public Component {
public:
    // The hurdle of the bar's parent object.
    Ref<Hurdle> hurdle;

    void Start() override;
    void OnCollisionEnter(const Collision& contact) override;

private:
    void FindHurdle();
};
