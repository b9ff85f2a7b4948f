#include "scenes/home/home_panels.h"

std::vector<GameObject*> BuildHorseInfoPanels(const Component* canvas, const StableData& stable) {
    std::vector<GameObject*> out;
    for (size_t i = 0; i < stable.horses.size(); ++i) {
        const HorseSpec& h = stable.horses[i];
        Image* card = UiBuild::Panel(canvas, "HorseInfo " + std::to_string(i), UiAnchors::Right(), {-24, 80},
                                     {340, 170}, Color(0.04f, 0.1f, 0.06f, 0.6f));
        card->raycastTarget = false;
        UiBuild::Label(card, "Name", UiAnchors::Top(), {0, -12}, {316, 50}, h.name, 40);
        UiBuild::Label(card, "About", UiAnchors::Bottom(), {0, 10}, {316, 92}, h.about, 22);
        card->gameObject()->SetActive(false);
        out.push_back(card->gameObject());
    }
    return out;
}
