#pragma once
#include "platform/horse.h"
#include "platform/math.h"
#include "platform/objects.h"
#include "platform/ui_event.h"
#include "platform/ui_image.h"
#include "platform/ui_pointer_events.h"

// The ride's steering control. Tilt, the two on-screen buttons or the slider (chosen on the
// settings screen, read once on the first frame) become one axis value: steering in x (-1 left,
// +1 right) and the scene's fixed forward drive in y, published to the horse every frame.
// Its StartGame, bound to the start button, starts the ride.
class SteeringJoystick : public Component,
                         public IPointerDownHandler,
                         public IDragHandler,
                         public IPointerUpHandler {
public:
    bool invertX = false;
    float deathpoint = 0.1f;  // dragged values no longer than this count as rest
    bool invertY = false;
    Ref<GameObject> riderUI;
    float sensitivityX = 1.0f;
    float sensitivityY = 1.0f;  // kept for the scene; nothing reads it
    float yInput = 0.0f;        // the forward drive of every value written
    float x = 0.0f;             // steering at rest
    BoolReference pressed;
    Vector2Reference axisValue;

    Event<> OnJoystickDown;
    Event<> OnJoystickUp;
    Event<Vector2> OnAxisChange;
    Event<float> OnXAxisChange;
    Event<float> OnYAxisChange;
    Event<bool> OnJoystickPressed;

    // Steering follows the finger's movement since the last drag event instead of its position.
    bool m_Drag = false;
    // Between the background's width and the knob's travel.
    static constexpr float mult = 3.0f;

    Ref<GameObject> leftBtn;
    Ref<GameObject> rightBtn;

    float xInput() const { return x; }
    void SetxInput(float value);
    bool Pressed() const;
    void SetPressed(bool value);
    Vector2 AxisValue() const;
    // Applies the inversion flags before storing.
    void SetAxisValue(Vector2 value);
    float XAxis() const { return AxisValue().x; }
    float YAxis() const { return AxisValue().y; }

    void StartGame(GameObject* sender);
    void LeftPressed();
    void LeftReleased();
    void RightPressed();
    void RightReleased();

    void Start() override;
    void Update() override;
    void OnPointerDown(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;

private:
    Vector2 Rest() const { return {x, yInput}; }

    Vector2 DeltaDrag{0, 0};
    float BgXSize = 0.0f;
    float BgYSize = 0.0f;
    Ref<Image> bg;
    Ref<Image> Jbutton;
    bool knobShowsOtherSteering = false;
    bool useAccelerometer = false;
    bool useButtons = false;
};
