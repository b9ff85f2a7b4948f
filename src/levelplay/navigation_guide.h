#pragma once
#include "platform/math.h"
#include "platform/objects.h"

class Locomotion;
class SpriteRenderer;

// The jump guide: travels with the horse at its own height, faces the target hurdle, and tells the
// rider by the indicator's colour whether the horse is heading along the hurdle's approach line and
// how close the take-off point is, and by its size how near that point is. It also holds the
// course's progress pointer, which the hurdles read and advance.
class NavigationGuide : public Component {
public:
    // The guide of the running ride.
    static inline NavigationGuide* Instance = nullptr;
    // Degrees between the horse's heading and the approach line, last measured.
    static inline float directionDifference = 0.0f;

    // The followed horse, taken from the level controller once it has one.
    Ref<GameObject> rider;
    // The target hurdle; the scene starts it on the course's first hurdle.
    Ref<GameObject> currentHurdle;
    Ref<SpriteRenderer> jumpIndicator;
    // The approach point last computed.
    Vector3 targetPoint{0, 0, 0};

    // The approach distance of a speed gear (1 to 4); false, leaving `out`, for any other.
    static bool ApproachDistanceForGear(int gear, float& out);

    // Holds the turning and the indicator still for 2 s of game time; a call while frozen restarts it.
    void Freez();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void ResetStatics() {
        Instance = nullptr;
        directionDifference = 0.0f;
    }

private:
    Ref<Locomotion> animal;
    // Approach distance for the current speed gear.
    float distance = 3.5f;
    // Seconds left frozen.
    float timer = 0.0f;
};
