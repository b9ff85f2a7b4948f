#pragma once
#include <vector>

#include "platform/objects.h"

// One course: how long the rider has, how many knocks are forgiven, and what to jump in which order.
// Every chapter rides the same course definitions; the chapter only picks the scenery.
struct Level {
    int time = 120;
    // The most penalties with which the level can still be won.
    int allowedPenalties = 1;
    // In riding order; each carries a Hurdle.
    std::vector<Ref<GameObject>> hurdles;
    // In path order; each carries a JWayPoint.
    std::vector<Ref<GameObject>> waypoints;
};
