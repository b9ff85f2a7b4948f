#include "scenes/play/ride_display_panel.h"

#include "levelplay/game_ui.h"
#include "levelplay/turn_cue.h"
#include "platform/screen_view.h"
#include "scenes/play/panel_parts.h"
#include "scenes/scene_builders.h"

RideDisplayPanel BuildRideDisplayPanel(const Component* canvas, GameUI* ui) {
    ui->cashLabel = Caption(canvas, "CashLabel", UiAnchors::TopLeft(), {40, -40}, "Cash", "0");
    ui->penaltiesLabel = Caption(canvas, "PenaltiesLabel", UiAnchors::TopLeft(), {205, -40}, "Penalties", "0/0");
    ui->hurdlesLabel = Caption(canvas, "HurdlesLabel", UiAnchors::TopLeft(), {370, -40}, "Hurdles", "0/0");
    ui->timeLabel = Caption(canvas, "TimeLabel", UiAnchors::TopLeft(), {535, -40}, "Time", "00:00");
    ui->gearLabel = Caption(canvas, "GearLabel", UiAnchors::TopLeft(), {700, -40}, "Gear", "Halt");
    // Under the display, over the ring: what to do first. The clock runs from Start, horse standing
    // or not, and a new player must know it.
    ui->promptLabel = UiBuild::Label(canvas, "RidePrompt", UiAnchors::Top(), {0, -150}, {900, 50},
                                     "The clock is running: press W or Faster to ride on", 30);
    ui->promptLabel->gameObject()->SetActive(false);
    // At the screen's edges, above the ride's controls: which way the next fence lies when it is out
    // of sight, in the blue of the approach line's arrows on the ground.
    auto* cue = canvas->gameObject()->AddComponent<TurnCue>();
    const Color blue{0.15f, 0.55f, 1.0f, 0.9f};
    for (const int side : {-1, 1}) {
        Image* arrow = UiBuild::Panel(canvas, side < 0 ? "TurnLeftCue" : "TurnRightCue",
                                      side < 0 ? UiAnchors::Left() : UiAnchors::Right(), {side * -24.0f, 90},
                                      {96, 96}, blue, side < 0 ? "arrow_left" : "arrow_right");
        arrow->raycastTarget = false;
        ScreenFigure::Name(arrow->gameObject(), "turn arrow", side < 0 ? "left" : "right");
        arrow->gameObject()->SetActive(false);
        (side < 0 ? cue->left : cue->right) = arrow->gameObject();
    }
    RideDisplayPanel panel;
    panel.pause = ClickButton(canvas, "PauseButton", UiAnchors::TopRight(), {-20, -20}, {96, 72}, "II",
                              WeakCall(ui, &GameUI::PauseGame));
    return panel;
}
