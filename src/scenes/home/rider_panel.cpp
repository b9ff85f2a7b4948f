/*
 * Builds the panel in which the player pages through the riders and buys one. A RiderSelection on
 * the panel gets the prices, the rider and horse objects, the price label, two buttons and the
 * not-enough-cash dialog. The arrows and the buy button call it directly. The card's two texts are
 * driven by SelectionLabel components that read the static rider index, so paging does not have to
 * write to them.
 */
#include "platform/ui_build.h"
#include "platform/ui_button.h"
#include "platform/ui_image.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_text.h"
#include "progression/rider_selection.h"
#include "scenes/hide_after_first_frame.h"
#include "scenes/home/home_panels.h"
#include "scenes/scene_builders.h"
#include "scenes/selection_label.h"

PagedPanel BuildRiderPanel(const Component* canvas, const StableData& stable, const std::vector<GameObject*>& riders,
                           const std::vector<GameObject*>& horses, GameObject* noCash) {
    PagedPanel out;
    RectTransform* panel = UiBuild::Rect(canvas, "RiderPanel", UiAnchors::Stretch(), {0, 0}, {0, 0});
    out.panel = panel->gameObject();
    UiBuild::Panel(panel, "Band", UiAnchors::Bottom(), {0, 0}, {2400, 160}, Color(0.04f, 0.1f, 0.06f, 0.55f));
    UiBuild::Label(panel, "Title", UiAnchors::Top(), {0, -50}, {700, 70}, "Choose your rider", 46);
    out.back = ClickButton(panel, "BackButton", UiAnchors::TopLeft(), {24, -24}, {160, 64}, "Back", nullptr);
    out.previous = WithClick(UiBuild::Button(panel, "PreviousButton", UiAnchors::Bottom(), {-190, 70}, {96, 96}, {}, "arrow_left"));
    out.next = WithClick(UiBuild::Button(panel, "NextButton", UiAnchors::Bottom(), {190, 70}, {96, 96}, {}, "arrow_right"));
    // The rider's card sits where the horse's does and covers it: opaque, drawn later.
    const StableCard card = BuildStableCard(panel, "RiderInfo", "Rider", Color(0.06f, 0.13f, 0.09f, 1), "", "");
    Text* name = card.name;
    Text* about = card.about;
    // One loop serves both labels: each gets a list in the order of stable.riders, names for the
    // first and descriptions for the second, and the same index picks from both.
    for (Text* label : {name, about}) {
        auto* shown = label->gameObject()->AddComponent<SelectionLabel>();
        shown->index = &RiderSelection::riderIndex;
        shown->label = label;
        for (const RiderSpec& r : stable.riders) shown->names.push_back(label == name ? r.name : r.about);
    }
    UiBuild::Label(panel, "PriceCaption", UiAnchors::Bottom(), {0, 102}, {240, 30}, "Price", 22);
    Text* price = UiBuild::Label(panel, "Price", UiAnchors::Bottom(), {0, 50}, {240, 50}, "0", 38);
    BuildCashLabel(panel);

    auto* rs = out.panel->AddComponent<RiderSelection>();
    rs->costLabel = price;
    // Same order as the label lists above, so that one index means the same rider in the price,
    // the name and the description.
    for (const RiderSpec& r : stable.riders) rs->costs.push_back(r.price);
    for (GameObject* r : riders) rs->riders.push_back(r);
    for (GameObject* h : horses) rs->horses.push_back(h);
    rs->errorDialog = noCash;
    auto page = [panel = Ref<RiderSelection>(rs)](bool forward) {
        return [panel, forward] {
            // The selection may be gone when the button is pressed; then nothing happens.
            if (!panel) return;
            forward ? panel->Next() : panel->Previous();
            // Called after the step, so that it works from the new selection.
            panel->UpdateInfo();
        };
    };
    // Joins the click sound that WithClick() already attached; it does not replace it.
    out.previous->onClick.AddListener(page(false));
    out.next->onClick.AddListener(page(true));
    out.buy = ClickButton(panel, "BuyButton", UiAnchors::BottomRight(), {-40, 40}, {260, 80}, "Buy",
                          WeakCall(rs, &RiderSelection::BuyRider));
    // Takes the same place as the buy button, and both objects go to the selection below. It has
    // no action here; the caller connects it through `forward`.
    out.forward = ClickButton(panel, "ChooseButton", UiAnchors::BottomRight(), {-40, 40}, {260, 80}, "Ride",
                              nullptr);
    rs->buyButton = out.buy->gameObject();
    rs->nextButton = out.forward->gameObject();
    // Takes the place of the SetActive(false) that ends the horse panel's builder: deactivating
    // the panel here would keep its components from running that first frame.
    out.panel->AddComponent<HideAfterFirstFrame>();
    return out;
}
