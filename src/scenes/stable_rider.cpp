/*
 * Moves the rider after the frame's ordinary updates: onto the selected horse's saddle, or to its
 * standing place when no active horse or saddle is found.
 */
#include "scenes/stable_rider.h"

#include "progression/home_camera.h"
#include "scenes/rider_figure.h"

void StableRider::LateUpdate() {
    // A negative index becomes a huge size_t, fails the bounds test and leaves the rider standing.
    const size_t i = static_cast<size_t>(HomeCamera::horseIndex);
    GameObject* horse = i < horses.size() ? horses[i].get() : nullptr;
    Transform* saddle = horse && horse->activeInHierarchy() ? horse->transform().Find("Saddle") : nullptr;
    RiderFigure* figure = GetComponent<RiderFigure>();  // dressed by the scene art, when there is one
    if (saddle) {
        transform().SetPositionAndRotation(saddle->position(), saddle->rotation());
    } else {
        transform().SetPositionAndRotation(standAt + Vector3{0, RiderFigure::kStandingHeight, 0}, standFacing);
    }
    // Changes the pose only when it differs from the wanted one.
    if (figure && figure->standing() != !saddle) figure->SetStanding(!saddle);
}
