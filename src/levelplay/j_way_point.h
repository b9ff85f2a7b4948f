#pragma once
#include "platform/objects.h"

// One point of the path the waypoint runner follows.
class JWayPoint : public Component {
public:
    // Within this radius the runner counts the point as reached.
    float stopingDistance = 1.0f;
    // Empty on the last point of the path.
    Ref<GameObject> next;
};
