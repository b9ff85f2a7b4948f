#include "levelplay/fence_number.h"

#include "levelplay/game_manager.h"
#include "levelplay/navigation_guide.h"
#include "platform/render.h"
#include "platform/screen_view.h"

int FenceNumber::StrokesOf(int digit) {
    //                          0     1     2     3     4     5     6     7     8     9
    static constexpr int kStrokes[] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
    return digit >= 0 && digit <= 9 ? kStrokes[digit] : 0;
}

void FenceNumber::LateUpdate() {
    const NavigationGuide* guide = NavigationGuide::Instance;
    const GameManager* game = GameManager::instance;
    const bool next = guide && fence && guide->currentHurdle.get() == fence.get() &&
                      !(game && game->isGameOver && !game->replaying);
    const int state = next ? 1 : 0;
    if (state == shown_) return;
    shown_ = state;
    if (GameObject* f = face.get())
        if (auto* mesh = f->GetComponent<MeshRenderer>()) mesh->color = next ? nextColor : plainColor;
    // What a player reads off it; the name was made long enough for either at the start, so the
    // change allocates nothing.
    if (auto* figure = GetComponent<ScreenFigure>()) figure->figure = next ? "next fence board" : "fence board";
}
