// "Home": the stable in 3D with its horse and rider panels, the main menu, the chapter and level
// panels, the settings, the tutorial on first run and the start-up overlay. The panels are built
// one file each in scenes/home/; this file places them and wires the way between them.
#include "platform/ui_build.h"
#include "platform/ui_button.h"
#include "platform/ui_canvas.h"
#include "platform/ui_rect_transform.h"
#include "progression/chapter_selection.h"
#include "progression/home_camera.h"
#include "progression/rider_selection.h"
#include "progression/tutorial.h"
#include "scenes/back_key_gate.h"
#include "scenes/game_scenes.h"
#include "scenes/home/home_panels.h"
#include "scenes/home/leaderboard_panel.h"
#include "scenes/home/online_buttons_panel.h"
#include "scenes/home/rating_panel.h"
#include "scenes/home/stable_showcase.h"
#include "scenes/home/update_notice_panel.h"
#include "scenes/key_shortcuts.h"
#include "scenes/scene_builders.h"
#include "scenes/settings_panel.h"
#include "shell/splash_screen.h"

void BuildHomeScene(Scene& scene, const GameData& data) {
    BuildAudioManager(scene);
    const StableData& stable = data.stable;
    StableShowcase show = BuildStableShowcase(stable);
    HomeCamera* camera = show.camera;

    // Drawn in this order: what is built later covers what was built before.
    Canvas* canvas = UiBuild::Canvas("HomeCanvas");
    for (GameObject* info : BuildHorseInfoPanels(canvas, stable)) camera->horsesInfo.push_back(info);
    const MainMenuPanel menu = BuildMainMenuPanel(canvas);
    const PagedPanel horse = BuildHorsePanel(canvas, camera, stable, show.riders);
    const PagedPanel rider = BuildRiderPanel(canvas, stable, show.riders, show.horses, nullptr);
    const PagedPanel chapter = BuildChapterPanel(canvas);
    const PagedPanel level = BuildLevelPanel(canvas);
    const SettingsPanel settings = BuildSettingsPanel(canvas, true, true, SwitchPanels(nullptr, menu.panel));
    const DialogPanel tutorial = BuildTutorialPanel(canvas);
    tutorial.panel->AddComponent<Tutorial>();
    const DialogPanel noCash = BuildNotEnoughCashDialog(canvas);
    rider.panel->GetComponent<RiderSelection>()->errorDialog = noCash.panel;
    camera->mainMenu = menu.panel;
    camera->levelSelection = level.panel;
    // The line offering a newer version, along the bottom of the main menu.
    BuildUpdateNoticePanel(menu.panel->GetComponent<RectTransform>());
    // Over everything else: drawn later, so they cover the menu while shown.
    const LeaderboardPanel leaderboard = BuildLeaderboardPanel(canvas);
    const RatingPanel rating = BuildRatingPanel(canvas);
    OpenOnClick(menu.leaderboard, leaderboard.root);
    OpenOnClick(menu.rate, rating.root);

    // Play leads through the stable to the chapters and levels; every Back goes one step back.
    menu.play->onClick.AddListener(SwitchPanels(menu.panel, horse.panel));
    menu.settings->onClick.AddListener(SwitchPanels(menu.panel, settings.panel));
    horse.back->onClick.AddListener(SwitchPanels(horse.panel, menu.panel));
    horse.forward->onClick.AddListener(SwitchPanels(horse.panel, rider.panel));
    rider.back->onClick.AddListener(SwitchPanels(rider.panel, horse.panel));
    rider.forward->onClick.AddListener(SwitchPanels(rider.panel, chapter.panel));
    chapter.back->onClick.AddListener(SwitchPanels(chapter.panel, rider.panel));
    chapter.forward->onClick.AddListener(SwitchPanels(chapter.panel, level.panel));
    level.back->onClick.AddListener(SwitchPanels(level.panel, chapter.panel));
    // An open chapter's card goes on as its start control does.
    for (const Ref<GameObject>& card : chapter.panel->GetComponent<ChapterSelection>()->chapters)
        card->GetComponent<Button>()->onClick.AddListener(SwitchPanels(chapter.panel, level.panel));

    // Keys: Escape presses the Back of the panel shown (the main menu's back key quits, unless the
    // tutorial, the settings or an online panel cover it), Return goes on, Left and Right page.
    auto* keys = canvas->gameObject()->AddComponent<KeyShortcuts>();
    keys->Bind(KeyCode::Escape, {leaderboard.close, rating.close, noCash.close, tutorial.close, settings.close,
                                 level.back, chapter.back, rider.back, horse.back});
    keys->Bind(KeyCode::Return, {leaderboard.close, rating.close, noCash.close, tutorial.close, settings.close, level.forward, chapter.forward,
                                 rider.forward, rider.buy, horse.forward, menu.play});
    keys->Bind(KeyCode::LeftArrow, {chapter.previous, rider.previous, horse.previous});
    keys->Bind(KeyCode::RightArrow, {chapter.next, rider.next, horse.next});
    auto* gate = canvas->gameObject()->AddComponent<BackKeyGate>();
    gate->backKey = menu.backKey;
    gate->covers = {tutorial.panel, settings.panel, leaderboard.root, rating.root};
    gate->probe = menu.play;  // and whatever else lies over the menu: a dialog, the sending overlay
    menu.backKey->SetActive(false);  // until the gate has seen the first frame

    // The first home scene of a run starts behind the overlay, and the title fades out after it.
    if (!SplashScreen::splashDone) BuildTitlePicture();
    BuildStartupOverlay();
}
