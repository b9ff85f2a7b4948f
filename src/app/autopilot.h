#pragma once
// A rider for headless runs and tests. It reads the ride the way a player reads the screen (where
// the horse is, which hurdle the jump guide points at, which controls are shown) and acts only
// through the input queue: taps on the start button and the riding controls, and steering by
// whichever method the settings store holds (the slider, the left and right buttons, or tilt). It
// never writes game state.
#include "app/riding_line.h"
#include "platform/math.h"
#include "platform/objects.h"

class Button;
class EventTrigger;
class Image;
class InputSystem;
class Locomotion;
class RectTransform;
class SteeringJoystick;

class Autopilot : public Component {
public:
    // The gear it rides the course in, 1 to 4.
    int cruiseGear = 3;
    // The gear it turns in: slower, for a tighter circle.
    int turnGear = 2;
    // False makes a rider who never jumps: it runs through every hurdle.
    bool jump = true;

    // Approach distance of the jump guide by gear: where the take-off point lies before a hurdle.
    static float ApproachDistance(int gear);

    void Start() override;
    void Update() override;

private:
    enum class Steering { Slider, Buttons, Tilt };

    bool FindScene();
    void Steer(float steering);
    void SteerWithSlider(float steering);
    void SteerWithButtons(float steering);
    void Tap(const Component* widget);

    InputSystem* input = nullptr;
    Steering steering = Steering::Slider;
    Ref<GameObject> horse;
    Ref<Locomotion> locomotion;
    Ref<Button> startButton, gearUp, gearDown, jumpButton;
    Ref<EventTrigger> leftButton, rightButton;  // held while steering
    Ref<SteeringJoystick> slider;
    bool sliderHeld = false;
    float sliderSent = 0;
    int buttonHeld = 0;  // -1 left, +1 right
    int tapCooldown = 0;  // frames until the next tap, so each tap is seen on its own
    RidingLine line;
    int wantedGear = 0;
};
