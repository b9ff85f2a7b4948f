/*
 * Groups the replay's clock and three buttons under one holder and wires them both ways: the
 * buttons call the RideReplay, which in turn receives the two labels and the holder.
 */
#include "scenes/play/replay_panel.h"

#include "levelplay/ride_replay.h"
#include "platform/ui_build.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_text.h"
#include "scenes/scene_builders.h"

ReplayPanel BuildReplayPanel(const Component* canvas, RideReplay* replay) {
    // Stretched over the canvas, so that the children's bottom anchors measure from its lower
    // edge.
    RectTransform* bar = UiBuild::Rect(canvas, "ReplayControls", UiAnchors::Stretch(), {0, 0}, {0, 0});
    replay->clockLabel = UiBuild::Label(bar, "ReplayClock", UiAnchors::Bottom(), {0, 168}, {520, 40}, "Replay", 30);
    ReplayPanel panel;
    panel.pause = ClickButton(bar, "ReplayPauseButton", UiAnchors::Bottom(), {-180, 60}, {160, 72}, "Pause",
                              WeakCall(replay, &RideReplay::TogglePause));
    // ClickButton returns only the button, so its text is looked up among the children.
    replay->pauseLabel = panel.pause->gameObject()->GetComponentInChildren<Text>();
    panel.skip = ClickButton(bar, "ReplaySkipButton", UiAnchors::Bottom(), {0, 60}, {160, 72}, "Skip",
                             WeakCall(replay, &RideReplay::Skip));
    panel.close = ClickButton(bar, "ReplayCloseButton", UiAnchors::Bottom(), {180, 60}, {160, 72}, "Close",
                              WeakCall(replay, &RideReplay::Close));
    bar->gameObject()->SetActive(false);
    replay->controls = bar->gameObject();
    return panel;
}
