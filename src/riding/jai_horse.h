#pragma once
#include "levelplay/j_way_point.h"
#include "platform/objects.h"

class SteeringJoystick;

// Walks the course's waypoint path as its object is ridden along it, and reports the level as
// complete once the path is used up. It moves nothing itself.
class JAIHorse : public Component {
public:
    Ref<SteeringJoystick> joystick;  // kept for the scene; the runner does not steer
    Ref<JWayPoint> wayPoint;         // the next waypoint to reach; empty once the path is used up

    void Update() override;
};
