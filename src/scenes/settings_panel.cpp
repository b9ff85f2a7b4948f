/*
 * Builds the settings box row by row and ties its toggles to a Settings component on the panel's
 * object. A toggle is linked both ways: a field of Settings refers to it, and its listener calls
 * back into Settings. The sound row and the close button are there in both forms; the steering,
 * quality and help rows come only with the full panel, and without it their fields are not set
 * here. The callbacks hold Refs and test them before use, so that one outliving its target leaves
 * it alone.
 */
#include "scenes/settings_panel.h"

#include <string>

#include "platform/ui_build.h"
#include "platform/ui_image.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_text.h"
#include "platform/ui_toggle.h"
#include "platform/ui_toggle_group.h"
#include "scenes/scene_builders.h"
#include "shell/settings.h"

namespace {
const Color kBox{0.1f, 0.2f, 0.13f, 1};  // opaque, as every dialog's box

// A row: its caption at the left, then up to three choices, all inside the box.
constexpr float kBoxWidth = 880;
// Columns 0, 1 and 2 land at x = -100, 100 and 300. The step of 200 leaves a gap of 10 between
// toggles 190 wide, and the third ends at 395, inside the row's half width of 420; a fourth would
// not fit.
constexpr float kFirstChoice = -100;
constexpr float kChoiceStep = 200;

Toggle* Choice(const Component* row, const std::string& name, int column, const char* label) {
    const float x = kFirstChoice + kChoiceStep * static_cast<float>(column);
    return UiBuild::Toggle(row, name, UiAnchors::Center(), {x, 0}, {190, 56}, label);
}
RectTransform* Row(const Component* box, const char* name, float y, const char* caption) {
    RectTransform* row = UiBuild::Rect(box, name, UiAnchors::Top(), {0, y}, {kBoxWidth - 40, 60});
    UiBuild::Label(row, "Caption", UiAnchors::Center(), {-320, 0}, {180, 56}, caption, 28, TextAnchor::MiddleLeft);
    return row;
}
}  // namespace

SettingsPanel BuildSettingsPanel(const Component* canvas, bool full, bool screen, std::function<void()> onClose) {
    // The full panel's lowest row lies 295 below the top edge, so it needs the taller box; the
    // short one holds just the title, the sound row and the button.
    const float height = full ? 500.0f : 300.0f;
    const char* name = "SettingsPanel";
    // The component sits on the panel's own object, which its first frame hides: the whole screen
    // when there is one.
    Image* root = screen ? ScreenPanel(canvas, name) : nullptr;
    // The name SettingsPanel goes to whichever object is the panel: the backdrop when there is
    // one, with the box as its child, or else the box itself.
    Image* box = root ? UiBuild::Panel(root, "Box", UiAnchors::Center(), {0, 0}, {kBoxWidth, height}, kBox)
                      : UiBuild::Panel(canvas, name, UiAnchors::Center(), {0, 0}, {kBoxWidth, height}, kBox);
    GameObject* panel = root ? root->gameObject() : box->gameObject();
    SettingsPanel out;
    out.panel = panel;
    auto* s = panel->AddComponent<Settings>();
    out.settings = s;
    UiBuild::Label(box, "Title", UiAnchors::Top(), {0, -40}, {600, 60}, "Settings", 44);

    RectTransform* sound = Row(box, "Sound", -100, "Sound");
    s->musicSlider = Choice(sound, "Music", 0, "Music");
    s->musicSlider->onValueChanged.AddListener([ref = Ref<Settings>(s)](bool on) {
        if (Settings* t = ref.get()) t->ToggleMusic(on);
    });
    s->sfxSlider = Choice(sound, "Effects", 1, "Effects");
    s->sfxSlider->onValueChanged.AddListener([ref = Ref<Settings>(s)](bool on) {
        if (Settings* t = ref.get()) t->ToggleSFX(on);
    });

    if (full) {
        // Each choice names itself to the handler before it acts: steering toggles by their object
        // names' endings, quality toggles by their tags.
        RectTransform* steering = Row(box, "Steering", -165, "Steering");
        // One group for the row ties the three steering choices together; the sound and help rows
        // have no group, as their toggles are independent of each other.
        auto* steeringGroup = steering->gameObject()->AddComponent<ToggleGroup>();
        struct Way {
            const char* name;
            const char* label;
            Ref<Toggle> Settings::*field;
        };
        // Each entry pairs a toggle with the Settings member that will refer to it, so that one
        // loop can fill three differently named fields.
        const Way ways[] = {{"Steering tilt", "Tilt", &Settings::tiltToggle},
                            {"Steering buttons", "Buttons", &Settings::buttonsToggle},
                            {"Steering slider", "Slider", &Settings::sliderToggle}};
        int column = 0;
        for (const Way& w : ways) {
            Toggle* t = Choice(steering, w.name, column++, w.label);
            t->SetGroup(steeringGroup);
            // The toggle's handler needs a reference to the toggle itself as well as to Settings,
            // since the same two Settings methods serve all three choices.
            t->onValueChanged.AddListener([ref = Ref<Settings>(s), self = Ref<Toggle>(t)](bool on) {
                Settings* target = ref.get();
                if (!target || !self) return;
                target->SetControlsToggle(self.get());
                target->ToggleControls(on);
            });
            s->*w.field = t;
        }

        RectTransform* quality = Row(box, "Quality", -230, "Graphics");
        auto* qualityGroup = quality->gameObject()->AddComponent<ToggleGroup>();
        const char* levels[] = {"Low", "Medium", "High"};
        // The order must match `levels`: the one index picks the column, the label, the tag and
        // the field, so a swap here would bind Low to another level's field.
        Ref<Toggle> Settings::*fields[] = {&Settings::lowToggle, &Settings::mediumToggle, &Settings::highToggle};
        for (int level = 0; level < 3; ++level) {
            Toggle* t = Choice(quality, std::string("Quality ") + levels[level], level, levels[level]);
            // The tag is the level as text, "0" for Low up to "2" for High, the same scale that
            // SceneArt::SceneryDensity takes.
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

        RectTransform* aids = Row(box, "Aids", -295, "Help");
        s->steeringHelpToggle = Choice(aids, "SteeringHelp", 0, "Steering");
        s->steeringHelpToggle->onValueChanged.AddListener([ref = Ref<Settings>(s)](bool on) {
            if (Settings* t = ref.get()) t->ToggleSteeringHelp(on);
        });
        s->coursePlanToggle = Choice(aids, "CoursePlan", 1, "Plan");
        s->coursePlanToggle->onValueChanged.AddListener([ref = Ref<Settings>(s)](bool on) {
            if (Settings* t = ref.get()) t->ToggleCoursePlan(on);
        });
        s->ghostToggle = Choice(aids, "Ghost", 2, "Ghost");
        s->ghostToggle->onValueChanged.AddListener([ref = Ref<Settings>(s)](bool on) {
            if (Settings* t = ref.get()) t->ToggleGhost(on);
        });
    }

    // Hiding comes before `after`, so whatever onClose brings back appears with the panel already
    // gone. An empty onClose, the default, is skipped.
    out.close = ClickButton(box, "CloseButton", UiAnchors::Bottom(), {0, 60}, {240, 70}, "Done",
                            [shown = Ref<GameObject>(panel), after = std::move(onClose)] {
                                if (shown) shown->SetActive(false);
                                if (after) after();
                            });
    return out;
}
