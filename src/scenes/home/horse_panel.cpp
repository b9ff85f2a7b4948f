/*
 * Builds the hidden panel in which the player pages through the horses. StableFrame() lays out the
 * fixed parts, and BuildHorsePanel() adds a HorseSelection and hands it the price label, costs,
 * riders and two buttons. An arrow press moves the camera's selection first and then has the
 * HorseSelection update itself. Back, buy and choose get no action here; the caller receives them
 * in the PagedPanel.
 */
#include "platform/ui_build.h"
#include "platform/ui_button.h"
#include "platform/ui_image.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_text.h"
#include "progression/home_camera.h"
#include "progression/horse_selection.h"
#include "scenes/home/home_panels.h"
#include "scenes/scene_builders.h"

namespace {
// Title, paging arrows and the price line of a stable panel. The arrows flank the price close in,
// so that the button at the bottom right stays clear of them on a phone's 1125 units.
PagedPanel StableFrame(const Component* canvas, const char* name, const char* title, Text*& price) {
    PagedPanel out;
    RectTransform* panel = UiBuild::Rect(canvas, name, UiAnchors::Stretch(), {0, 0}, {0, 0});
    out.panel = panel->gameObject();
    UiBuild::Panel(panel, "Band", UiAnchors::Bottom(), {0, 0}, {2400, 160}, Color(0.04f, 0.1f, 0.06f, 0.55f));
    UiBuild::Label(panel, "Title", UiAnchors::Top(), {0, -50}, {700, 70}, title, 46);
    out.back = ClickButton(panel, "BackButton", UiAnchors::TopLeft(), {24, -24}, {160, 64}, "Back", nullptr);
    // The arrows are centred 190 units either side of the middle and are 96 wide, so each starts
    // 142 out. The price label, 240 wide, ends at 120, which leaves a gap of 22.
    out.previous = WithClick(UiBuild::Button(panel, "PreviousButton", UiAnchors::Bottom(), {-190, 70}, {96, 96}, {}, "arrow_left"));
    out.next = WithClick(UiBuild::Button(panel, "NextButton", UiAnchors::Bottom(), {190, 70}, {96, 96}, {}, "arrow_right"));
    UiBuild::Label(panel, "PriceCaption", UiAnchors::Bottom(), {0, 102}, {240, 30}, "Price", 22);
    // Passed back through the reference, since PagedPanel has no field for it and the selection
    // component needs it.
    price = UiBuild::Label(panel, "Price", UiAnchors::Bottom(), {0, 50}, {240, 50}, "0", 38);
    BuildCashLabel(panel);
    return out;
}
}  // namespace

PagedPanel BuildHorsePanel(const Component* canvas, HomeCamera* camera, const StableData& stable,
                           const std::vector<GameObject*>& riders) {
    Text* price = nullptr;
    PagedPanel out = StableFrame(canvas, "HorsePanel", "Choose your horse", price);
    auto* hs = out.panel->AddComponent<HorseSelection>();
    hs->costLabel = price;
    for (size_t i = 0; i < stable.horses.size(); ++i) hs->costs.push_back(0);  // every horse is the player's
    for (GameObject* r : riders) hs->riders.push_back(r);
    // The paging controls drive the camera's selection, then refresh the panel.
    auto page = [camera = Ref<HomeCamera>(camera), panel = Ref<HorseSelection>(hs)](bool forward) {
        // The inner function holds its own copies of both references and the direction, because it
        // runs long after this builder has returned.
        return [camera, panel, forward] {
            // Either object may be gone by the time of the press; then the press does nothing.
            if (!camera || !panel) return;
            forward ? camera->Next() : camera->Previous();
            panel->UpdateInfo();
        };
    };
    out.previous->onClick.AddListener(page(false));
    out.next->onClick.AddListener(page(true));
    out.buy = ClickButton(out.panel->GetComponent<RectTransform>(), "BuyButton", UiAnchors::BottomRight(), {-40, 40},
                          {260, 80}, "Buy", nullptr);
    // Has the same corner, offset and size as the buy button, so the two cover each other if both
    // are active. HorseSelection gets both objects below.
    out.forward = ClickButton(out.panel->GetComponent<RectTransform>(), "ChooseButton", UiAnchors::BottomRight(),
                              {-40, 40}, {260, 80}, "Ride this one", nullptr);
    hs->buyButton = out.buy->gameObject();
    hs->nextButton = out.forward->gameObject();
    out.panel->SetActive(false);
    return out;
}
