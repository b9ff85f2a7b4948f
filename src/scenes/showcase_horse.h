#pragma once
// Marks a horse that stands in the stable rather than being ridden: the scene art gives it the
// horse model with an idle animation (breathing, ears and tail) instead of a gait.
#include "platform/objects.h"

class ShowcaseHorse : public Component {};
