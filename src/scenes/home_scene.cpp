// "Home": a plain menu that picks a chapter and one of its open levels and rides it.
#include <algorithm>

#include "progression/home_camera.h"
#include "progression/level_picker.h"
#include "progression/level_progress.h"
#include "scenes/game_scenes.h"
#include "scenes/home/home_backdrop_panel.h"
#include "scenes/home/leaderboard_panel.h"
#include "scenes/home/level_picker_panel.h"
#include "scenes/home/online_buttons_panel.h"
#include "scenes/home/rating_panel.h"
#include "scenes/home/update_notice_panel.h"
#include "scenes/key_shortcuts.h"
#include "scenes/scene_builders.h"

void BuildHomeScene(Scene& scene, const GameData& data) {
    BuildAudioManager(scene);

    Canvas* canvas = UiBuild::Canvas("HomeCanvas");
    BuildHomeBackdropPanel(canvas);
    const int levels = std::min<int>(LevelProgress::kLevelsPerChapter, static_cast<int>(data.courses.courses.size()));
    LevelPickerPanel picker = BuildLevelPickerPanel(canvas, levels);
    BuildUpdateNoticePanel(canvas);
    const OnlineButtonsPanel online = BuildOnlineButtonsPanel(canvas);
    // Over the menu: drawn later, so they cover it while shown.
    const LeaderboardPanel leaderboard = BuildLeaderboardPanel(canvas);
    const RatingPanel rating = BuildRatingPanel(canvas);
    OpenOnClick(online.leaderboard, leaderboard.root);
    OpenOnClick(online.rate, rating.root);

    // Return rides, as the Ride button does.
    canvas->gameObject()->AddComponent<KeyShortcuts>()->Bind(KeyCode::Return, {picker.ride});
    // Like the level panel of the stable, the menu opens on the next level to play: the highest
    // open one of the chapter (a "next level" from the ride lands here as well).
    HomeCamera::selectLevel = false;
    picker.picker->SelectNextOpenLevel();
}
