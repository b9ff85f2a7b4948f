#pragma once

// One fence of a round, as the result sheet lists it.
struct FenceResult {
    enum class Outcome { NotJumped, Clean, Knocked };

    int number = 0;  // 1-based, in riding order
    Outcome outcome = Outcome::NotJumped;
    // Entered as the target; its outcome follows half a second later.
    bool jumped = false;
    // Seconds of the round (from the start button) when the fence was entered.
    float at = 0;
    // Whether the horse left the ground for this fence (a horse can also run through one).
    bool tookOff = false;
    // How far the take-off was from the ideal take-off point of the horse's gear, along the fence's
    // line: positive early (farther out), negative late (nearer the fence). In metres, and in
    // seconds at the gear's full speed.
    float takeOffMetres = 0;
    float takeOffSeconds = 0;
    int gear = 0;

    bool operator==(const FenceResult&) const = default;
};
