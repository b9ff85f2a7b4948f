#include "scenes/settings_panel.h"

#include <string>

#include "scenes/scene_builders.h"
#include "shell/settings.h"

namespace {
const Color kBox{0.1f, 0.2f, 0.13f, 0.96f};

Toggle* Choice(const Component* row, const std::string& name, float x, const char* label) {
    return UiBuild::Toggle(row, name, UiAnchors::Center(), {x, 0}, {200, 56}, label);
}
}  // namespace

SettingsPanel BuildSettingsPanel(const Component* canvas, bool full, std::function<void()> onClose) {
    const float height = full ? 500.0f : 300.0f;
    Image* box = UiBuild::Panel(canvas, "SettingsPanel", UiAnchors::Center(), {0, 0}, {780, height}, kBox);
    SettingsPanel out;
    out.panel = box->gameObject();
    auto* s = box->gameObject()->AddComponent<Settings>();
    out.settings = s;
    UiBuild::Label(box, "Title", UiAnchors::Top(), {0, -40}, {600, 60}, "Settings", 44);

    RectTransform* sound = UiBuild::Rect(box, "Sound", UiAnchors::Top(), {0, -120}, {740, 60});
    UiBuild::Label(sound, "Caption", UiAnchors::Center(), {-270, 0}, {180, 56}, "Sound", 28, TextAnchor::MiddleLeft);
    s->musicSlider = Choice(sound, "Music", -40, "Music");
    s->musicSlider->onValueChanged.AddListener([ref = Ref<Settings>(s)](bool on) {
        if (Settings* t = ref.get()) t->ToggleMusic(on);
    });
    s->sfxSlider = Choice(sound, "Effects", 190, "Effects");
    s->sfxSlider->onValueChanged.AddListener([ref = Ref<Settings>(s)](bool on) {
        if (Settings* t = ref.get()) t->ToggleSFX(on);
    });

    if (full) {
        // Each choice names itself to the handler before it acts: steering toggles by their object
        // names' endings, quality toggles by their tags.
        RectTransform* steering = UiBuild::Rect(box, "Steering", UiAnchors::Top(), {0, -200}, {740, 60});
        UiBuild::Label(steering, "Caption", UiAnchors::Center(), {-270, 0}, {180, 56}, "Steering", 28,
                       TextAnchor::MiddleLeft);
        auto* steeringGroup = steering->gameObject()->AddComponent<ToggleGroup>();
        struct Way {
            const char* name;
            const char* label;
            Ref<Toggle> Settings::*field;
        };
        const Way ways[] = {{"Steering tilt", "Tilt", &Settings::tiltToggle},
                            {"Steering buttons", "Buttons", &Settings::buttonsToggle},
                            {"Steering slider", "Slider", &Settings::sliderToggle}};
        float x = -40;
        for (const Way& w : ways) {
            Toggle* t = Choice(steering, w.name, x, w.label);
            x += 210;
            t->SetGroup(steeringGroup);
            t->onValueChanged.AddListener([ref = Ref<Settings>(s), self = Ref<Toggle>(t)](bool on) {
                Settings* target = ref.get();
                if (!target || !self) return;
                target->SetControlsToggle(self.get());
                target->ToggleControls(on);
            });
            s->*w.field = t;
        }

        RectTransform* quality = UiBuild::Rect(box, "Quality", UiAnchors::Top(), {0, -280}, {740, 60});
        UiBuild::Label(quality, "Caption", UiAnchors::Center(), {-270, 0}, {180, 56}, "Graphics", 28,
                       TextAnchor::MiddleLeft);
        auto* qualityGroup = quality->gameObject()->AddComponent<ToggleGroup>();
        const char* levels[] = {"Low", "Medium", "High"};
        Ref<Toggle> Settings::*fields[] = {&Settings::lowToggle, &Settings::mediumToggle, &Settings::highToggle};
        for (int level = 0; level < 3; ++level) {
            Toggle* t = Choice(quality, std::string("Quality ") + levels[level], -40.0f + 210.0f * static_cast<float>(level),
                               levels[level]);
            t->gameObject()->SetTag(std::to_string(level));
            t->SetGroup(qualityGroup);
            t->onValueChanged.AddListener([ref = Ref<Settings>(s), self = Ref<Toggle>(t)](bool on) {
                Settings* target = ref.get();
                if (!target || !self) return;
                target->SetActiveToggle(self.get());
                target->ToggleQuality(on);
            });
            s->*fields[level] = t;
        }
    }

    out.close = ClickButton(box, "CloseButton", UiAnchors::Bottom(), {0, 60}, {240, 70}, "Done",
                            [panel = Ref<GameObject>(box->gameObject()), after = std::move(onClose)] {
                                if (panel) panel->SetActive(false);
                                if (after) after();
                            });
    return out;
}
