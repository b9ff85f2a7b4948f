/*
 * Builds the main menu: a shaded column of buttons on the left, the cash and two online buttons at
 * the top right. The Home component on the menu object answers four of the column's buttons
 * directly. Play, settings, rating and leaderboard have no action yet and are returned for the
 * scene to connect.
 */
#include "platform/ui_build.h"
#include "platform/ui_image.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_text.h"
#include "progression/home.h"
#include "progression/quit.h"
#include "scenes/home/home_panels.h"
#include "scenes/home/online_buttons_panel.h"
#include "scenes/scene_builders.h"

MainMenuPanel BuildMainMenuPanel(const Component* canvas) {
    MainMenuPanel out;
    RectTransform* menu = UiBuild::Rect(canvas, "MainMenu", UiAnchors::Stretch(), {0, 0}, {0, 0});
    out.panel = menu->gameObject();
    Home* home = menu->gameObject()->AddComponent<Home>();
    out.home = home;
    // A separate object under the menu, returned as backKey so that the scene can reach it apart
    // from the panel.
    GameObject* backKey = GameObject::Create("BackKey", &menu->transform());
    backKey->AddComponent<Quit>();
    out.backKey = backKey;

    // At 420 units wide it reaches past the buttons, which end at 60 + 300 = 360.
    UiBuild::Panel(menu, "Shade", UiAnchors::Left(), {0, 0}, {420, 2000}, Color(0.04f, 0.1f, 0.06f, 0.55f));
    UiBuild::Label(menu, "Title", UiAnchors::TopLeft(), {40, -14}, {400, 68}, "Clear Round", 52);
    BuildCashLabel(menu);

    // A column from under the title down, short enough for a phone held sideways (520 units high);
    // 64 units keep every button a 48 px touch target there.
    const Vector2 size{300, 64};
    float y = -88;
    // Returns the current place and then moves y down by the height plus a gap of 4, so the order
    // of the calls is the order on screen. Six buttons start at -88, -156, -224, -292, -360 and
    // -428; the last ends at -492, inside the 520 units. A seventh would not fit.
    auto next = [&](float height = 64) {
        const float at = y;
        y -= height + 4;
        return Vector2{60, at};
    };
    out.play = ClickButton(menu, "PlayButton", UiAnchors::TopLeft(), next(64), {300, 64}, "Play", nullptr);
    out.settings = ClickButton(menu, "SettingsButton", UiAnchors::TopLeft(), next(), size, "Settings", nullptr);
    ClickButton(menu, "MoreGamesButton", UiAnchors::TopLeft(), next(), size, "More games", WeakCall(home, &Home::MoreGames));
    ClickButton(menu, "PrivacyButton", UiAnchors::TopLeft(), next(), size, "Privacy", WeakCall(home, &Home::PrivacyPolicy));
    ClickButton(menu, "ShareButton", UiAnchors::TopLeft(), next(), size, "Share", WeakCall(home, &Home::ShareGame));
    ClickButton(menu, "QuitButton", UiAnchors::TopLeft(), next(), size, "Quit", WeakCall(home, &Home::Quit));

    // The leaderboard and rating buttons, beside the cash; the scene tells them what to open.
    const OnlineButtonsPanel online = BuildOnlineButtonsPanel(menu);
    out.rate = online.rate;
    out.leaderboard = online.leaderboard;
    return out;
}
