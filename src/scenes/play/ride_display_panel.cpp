#include "scenes/play/ride_display_panel.h"

#include "levelplay/course_plan.h"
#include "levelplay/game_ui.h"
#include "levelplay/turn_cue.h"
#include "platform/screen_view.h"
#include "platform/ui_build.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"
#include "scenes/play/panel_parts.h"
#include "scenes/scene_builders.h"

RideDisplayPanel BuildRideDisplayPanel(const Component* canvas, GameUI* ui) {
    ui->cashLabel = Caption(canvas, "CashLabel", UiAnchors::TopLeft(), {40, -40}, "Cash", "0");
    ui->penaltiesLabel = Caption(canvas, "PenaltiesLabel", UiAnchors::TopLeft(), {205, -40}, "Penalties", "0/0");
    ui->hurdlesLabel = Caption(canvas, "HurdlesLabel", UiAnchors::TopLeft(), {370, -40}, "Hurdles", "0/0");
    ui->timeLabel = Caption(canvas, "TimeLabel", UiAnchors::TopLeft(), {535, -40}, "Time", "00:00");
    ui->gearLabel = Caption(canvas, "GearLabel", UiAnchors::TopLeft(), {700, -40}, "Gear", "Halt");
    // Just under the display's row, in the sky: what to do first, clear of the first fence and the
    // ring. The clock runs from Start, horse standing or not, and a new player must know it.
    ui->promptLabel = UiBuild::Label(canvas, "RidePrompt", UiAnchors::Top(), {0, -98}, {860, 44},
                                     "The clock is running: press W or Faster to ride on", 26);
    ui->promptLabel->gameObject()->SetActive(false);
    // At the screen's edges, clear of the ride's controls: which way the next fence lies when it is
    // out of sight, in the blue of the approach line's arrows on the ground, between the display's
    // row and the pause button above and the course plan and the gear buttons below.
    auto* cue = canvas->gameObject()->AddComponent<TurnCue>();
    // In the bottom-left corner (above the steering buttons while they are shown): below the
    // horizon, where no fence that is still some way off ever shows (the far ground lies high in
    // the picture).
    Image* plan = UiBuild::Panel(canvas, "CoursePlan", UiAnchors::BottomLeft(), {16, 16}, {146, 146},
                                 Color::white(), "course_plan");
    plan->raycastTarget = false;
    auto* course = plan->gameObject()->AddComponent<CoursePlan>();
    course->picture = plan;
    ScreenFigure::Name(plan->gameObject(), "plan");
    const UiAnchors onPlan{{0, 0}, {0, 0}, {0.5f, 0.5f}};
    for (int i = 0; i < CoursePlan::kMaxFences; ++i) {
        Image* mark = UiBuild::Panel(plan, "PlanFence", onPlan, {0, 0}, {16, 16}, course->markColor,
                                     "plan_fence_" + std::to_string(i));
        mark->raycastTarget = false;
        Text* number = UiBuild::Label(mark, "Number", UiAnchors::Center(), {15, 9}, {26, 22}, "", 20);
        number->raycastTarget = false;
        mark->gameObject()->SetActive(false);
        course->marks.push_back(mark);
    }
    Image* arrow = UiBuild::Panel(plan, "PlanHorse", onPlan, {0, 0}, {20, 20}, Color{0.35f, 0.85f, 1.0f, 1}, "plan_horse");
    arrow->raycastTarget = false;
    ScreenFigure::Name(arrow->gameObject(), "plan horse");
    course->horseMark = arrow;
    const Color blue{0.15f, 0.55f, 1.0f, 0.9f};
    for (const int side : {-1, 1}) {
        Image* arrow = UiBuild::Panel(canvas, side < 0 ? "TurnLeftCue" : "TurnRightCue",
                                      side < 0 ? UiAnchors::Left() : UiAnchors::Right(),
                                      {side * -24.0f, 110.0f},
                                      {96, 96}, blue, side < 0 ? "arrow_left" : "arrow_right");
        arrow->raycastTarget = false;
        ScreenFigure::Name(arrow->gameObject(), "turn arrow", side < 0 ? "left" : "right");
        arrow->gameObject()->SetActive(false);
        (side < 0 ? cue->left : cue->right) = arrow->gameObject();
    }
    RideDisplayPanel panel;
    panel.plan = course;
    panel.pause = ClickButton(canvas, "PauseButton", UiAnchors::TopRight(), {-20, -20}, {96, 72}, "II",
                              WeakCall(ui, &GameUI::PauseGame));
    return panel;
}
