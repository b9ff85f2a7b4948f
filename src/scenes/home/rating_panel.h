#pragma once
// The rating panel: five stars, the feedback field with its send button (offered below four
// stars), a button to the store listing and a close button. It starts hidden.
#include "platform/objects.h"

class Button;
class RateUs;

struct RatingPanel {
    GameObject* root = nullptr;
    RateUs* rateUs = nullptr;
    Button* close = nullptr;
};

RatingPanel BuildRatingPanel(const Component* canvas);
