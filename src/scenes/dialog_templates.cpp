// The templates "PlainDialog" and "PlainLoading": a message box with an OK control, and a
// loading overlay with a turning indicator. Both cover the screen above every panel.
#include <string>

#include "platform/ui_build.h"
#include "platform/ui_button.h"
#include "platform/ui_canvas.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"
#include "progression/gif_image.h"
#include "progression/plain_dialog.h"
#include "progression/plain_loading.h"
#include "scenes/key_shortcuts.h"
#include "scenes/scene_builders.h"

namespace {
constexpr int kDialogLayer = 90;
constexpr int kSpinnerFrames = 8;

// The dimmed screen and the box in its middle.
Image* Box(Canvas* canvas, Vector2 size) {
    UiBuild::Panel(canvas, "Dim", UiAnchors::Stretch(), {0, 0}, {0, 0}, Color(0, 0, 0, 0.6f));
    // Opaque: what lies beneath (a typed text, the stars) must not show through the message.
    return UiBuild::Panel(canvas, "Box", UiAnchors::Center(), {0, 0}, size, Color(0.12f, 0.22f, 0.14f, 1));
}

// The copy that sizes the box is laid out like the message but not drawn.
Text* Resizer(const Component* box, Vector2 pos, Vector2 size) {
    Text* t = UiBuild::Label(box, "Resizer", UiAnchors::Center(), pos, size, "", 30);
    t->color = Color(1, 1, 1, 0);
    return t;
}
}  // namespace

GameObject* BuildPlainDialogTemplate(Scene&) {
    Canvas* canvas = UiBuild::Canvas(scene_names::kPlainDialogTemplate, {1280, 720}, 0.5f, kDialogLayer);
    Image* box = Box(canvas, {640, 300});
    auto* dialog = canvas->gameObject()->AddComponent<PlainDialog>();
    dialog->resizerLabel = Resizer(box, {0, 40}, {580, 150});
    dialog->displayLabel = UiBuild::Label(box, "Message", UiAnchors::Center(), {0, 40}, {580, 150}, "", 30);
    Button* ok = ClickButton(box, "OkButton", UiAnchors::Center(), {0, -95}, {220, 76}, "OK",
                             WeakCall(dialog, &PlainDialog::Okay));
    // The dialog lies over everything: Return and Escape confirm it, and reach nothing beneath.
    auto* keys = canvas->gameObject()->AddComponent<KeyShortcuts>();
    keys->Bind(KeyCode::Return, {ok});
    keys->Bind(KeyCode::Escape, {ok});
    return canvas->gameObject();
}

GameObject* BuildPlainLoadingTemplate(Scene&) {
    Canvas* canvas = UiBuild::Canvas(scene_names::kPlainLoadingTemplate, {1280, 720}, 0.5f, kDialogLayer);
    Image* box = Box(canvas, {560, 240});
    auto* loading = canvas->gameObject()->AddComponent<PlainLoading>();
    loading->resizerLabel = Resizer(box, {0, -55}, {520, 80});
    loading->displayLabel = UiBuild::Label(box, "Message", UiAnchors::Center(), {0, -55}, {520, 80}, "", 30);
    Image* spinner = UiBuild::Panel(box, "Spinner", UiAnchors::Center(), {0, 45}, {96, 96}, Color(1, 0.85f, 0.3f, 1),
                                    "spinner_0");
    auto* gif = spinner->gameObject()->AddComponent<GIFImage>();
    for (int i = 0; i < kSpinnerFrames; ++i) gif->frames.push_back("spinner_" + std::to_string(i));
    gif->animationTime = 1.0f;
    return canvas->gameObject();
}
