/*
 * Makes one hidden card per horse in the order of the stable data, so an index into the result is
 * also the index of the horse in that data.
 */
#include "platform/ui_image.h"
#include "scenes/home/home_panels.h"

std::vector<GameObject*> BuildHorseInfoPanels(const Component* canvas, const StableData& stable) {
    std::vector<GameObject*> out;
    for (size_t i = 0; i < stable.horses.size(); ++i) {
        const HorseSpec& h = stable.horses[i];
        GameObject* card = BuildStableCard(canvas, "HorseInfo " + std::to_string(i), "", Color(0.04f, 0.1f, 0.06f, 0.6f),
                                           h.name, h.about)
                               .card->gameObject();
        card->SetActive(false);
        out.push_back(card);
    }
    return out;
}
