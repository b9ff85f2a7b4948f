#include "riding/steering_joystick.h"

#include "common/stored_keys.h"
#include "levelplay/game_manager.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/store.h"
#include "platform/ui_image.h"
#include "platform/ui_pointer_events.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_rect_transform_utility.h"
#include "common/stored_keys.h"

void SteeringJoystick::SetxInput(float value) {
    x = value;
    SetAxisValue(Rest());
}

bool SteeringJoystick::Pressed() const { return pressed.Value(); }

void SteeringJoystick::SetPressed(bool value) {
    pressed.SetValue(value);
    OnJoystickPressed.Invoke(value);
}

Vector2 SteeringJoystick::AxisValue() const { return axisValue.Value(); }

void SteeringJoystick::SetAxisValue(Vector2 value) {
    if (invertX) value.x = -value.x;
    if (invertY) value.y = -value.y;
    axisValue.SetValue(value);
}

void SteeringJoystick::StartGame(GameObject* sender) {
    SetAxisValue(Rest());
    sender->SetActive(false);
    if (riderUI) riderUI->SetActive(true);
    if (GameManager::instance) GameManager::instance->StartTimer();
}

// A release writes straight steering, not the resting value.
void SteeringJoystick::LeftPressed() { SetAxisValue({-1.0f, yInput}); }
void SteeringJoystick::LeftReleased() { SetAxisValue({0.0f, yInput}); }
void SteeringJoystick::RightPressed() { SetAxisValue({1.0f, yInput}); }
void SteeringJoystick::RightReleased() { SetAxisValue({0.0f, yInput}); }

void SteeringJoystick::Start() {
    bg = GetComponent<Image>();
    Jbutton = transform().GetChild(0)->gameObject()->GetComponent<Image>();
    const Vector2 size = bg->rectTransform()->size();
    BgXSize = size.x;
    BgYSize = size.y;

    // Fixed for this ride: a change on the settings screen applies from the next one.
    useAccelerometer = Store::HasKey(StoredKeys::kUseAccelerometer);
    useButtons = Store::HasKey(StoredKeys::kUseButtons);
    if (useAccelerometer || useButtons) {
        // Hidden, and a disabled background takes no touches either.
        bg->SetEnabled(false);
        Jbutton->SetEnabled(false);
    }
    if (rightBtn) rightBtn->SetActive(useButtons);
    if (leftBtn) leftBtn->SetActive(useButtons);
}

void SteeringJoystick::Update() {
    // Raw reading, no gain or clamp: shaking can go past 1.
    if (useAccelerometer) SetAxisValue({Input::acceleration().x, yInput});

    const Vector2 v = AxisValue();
    // Whatever else steers (the keys), the knob shows it while no finger holds it, and goes back to
    // the centre when the steering is back at rest.
    if (!Pressed() && !m_Drag && Jbutton && bg && bg->isActiveAndEnabled()) {
        if (v.x != x) {
            Jbutton->rectTransform()->SetAnchoredPosition({Mathf::Clamp(v.x, -1.0f, 1.0f) * BgXSize / mult, 0.0f});
            knobShowsOtherSteering = true;
        } else if (knobShowsOtherSteering) {
            Jbutton->rectTransform()->SetAnchoredPosition({0.0f, 0.0f});
            knobShowsOtherSteering = false;
        }
    }
    OnAxisChange.Invoke(v);
    OnXAxisChange.Invoke(v.x);
    OnYAxisChange.Invoke(v.y);
}

void SteeringJoystick::OnPointerDown(const PointerEventData& data) {
    SetPressed(true);
    OnJoystickDown.Invoke();
    RectTransformUtility::ScreenPointToLocalPointInRectangle(*bg->rectTransform(), data.position, DeltaDrag);
    // A tap that never drags still steers once.
    OnDrag(data);
}

void SteeringJoystick::OnDrag(const PointerEventData& data) {
    Vector2 v = Rest();
    Vector2 p;
    if (RectTransformUtility::ScreenPointToLocalPointInRectangle(*bg->rectTransform(), data.position, p)) {
        RectTransform* knob = Jbutton->rectTransform();
        if (m_Drag) {
            knob->SetAnchoredPosition(p);
            const Vector2 d = p - DeltaDrag;
            const float steering =
                Mathf::Clamp(d.x * sensitivityX * static_cast<float>(Screen::width()) * 0.001f, -1.0f, 1.0f);
            v = {steering, yInput};
            DeltaDrag = p;
        } else {
            // Full steering a third of the width from the pivot with the default gain.
            const float px = p.x / BgXSize;
            const float steering = Mathf::Clamp(px * mult * sensitivityX, -1.0f, 1.0f);
            v = {steering, yInput};
            knob->SetAnchoredPosition({steering * BgXSize / mult, 0.0f});
        }
    }
    // The length takes the drive in, so with a forward drive even a small steer gets through.
    SetAxisValue(v.magnitude() > deathpoint ? v : Rest());
}

void SteeringJoystick::OnPointerUp(const PointerEventData& /*data*/) {
    SetPressed(false);
    SetAxisValue(Rest());
    Jbutton->rectTransform()->SetAnchoredPosition({0.0f, 0.0f});
    OnJoystickUp.Invoke();
}
