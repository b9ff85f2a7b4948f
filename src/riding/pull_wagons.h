#pragma once
#include "platform/objects.h"

class Rigidbody;

// Drives and turns a wagon body from the two input axes.
class PullWagons : public Component {
public:
    Ref<GameObject> rotationPivot;  // the object itself when left unset
    float Pullforce = 5.0f;         // forward speed at full input
    float RotationA = 10.0f;        // degrees per physics step at full input

    void Start() override;
    void FixedUpdate() override;

private:
    Ref<Rigidbody> rb;
};
