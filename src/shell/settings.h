#pragma once
// The settings panel: music and effects on or off, the steering method (tilt, buttons or slider)
// the graphics quality, and the riding aids (the steering help, the course plan on the ride
// display and the ghost of the best round, all on unless switched off). Each change is stored and flushed at once. The panel starts active in
// its scene: its first frame sets the toggles from the store and hides it.
//
// The toggles tell the handlers who they are through scene data: a steering toggle passes itself to
// controlsToggle before calling ToggleControls (object names end in "tilt", "buttons", or neither
// for the slider); a quality toggle passes itself to activeToggle before ToggleQuality (its tag is
// its level, "0", "1" or "2").
#include "platform/objects.h"

class Toggle;

class Settings : public Component {
public:
    Ref<Toggle> musicSlider;  // toggles, despite the names
    Ref<Toggle> sfxSlider;
    // A reduced panel leaves the steering and the quality toggles unset.
    Ref<Toggle> tiltToggle;
    Ref<Toggle> buttonsToggle;
    Ref<Toggle> sliderToggle;
    Ref<Toggle> lowToggle;
    Ref<Toggle> mediumToggle;
    Ref<Toggle> highToggle;
    // Riding aids; a reduced panel leaves them unset too.
    Ref<Toggle> steeringHelpToggle;
    Ref<Toggle> coursePlanToggle;
    Ref<Toggle> ghostToggle;

    void SetMusicVolume(float vol);
    void SetSFXVolume(float vol);
    void SetControlsToggle(Toggle* toggle) { _controlsToggle = toggle; }
    void SetActiveToggle(Toggle* toggle) { _activeToggle = toggle; }

    void ToggleMusic(bool isOn);
    void ToggleSFX(bool isOn);
    void ToggleControls(bool isOn);
    void ToggleQuality(bool isOn);
    void ToggleSteeringHelp(bool isOn);
    void ToggleCoursePlan(bool isOn);
    void ToggleGhost(bool isOn);

    void Start() override;

private:
    Ref<Toggle> _controlsToggle;
    Ref<Toggle> _activeToggle;
};
