/*
 * Holds the pieces the home panels share: the action that swaps two panels, the cash display, the
 * stable card and the click sound. The builders call these while laying out a panel, but the swap
 * and the sound run later, on a press.
 */
#include "platform/ui_build.h"
#include "platform/ui_button.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"
#include "progression/cash_bank.h"
#include "shell/audio_manager.h"
#include "scenes/home/home_panels.h"

std::function<void()> SwitchPanels(GameObject* from, GameObject* to) {
    return [from = Ref<GameObject>(from), to = Ref<GameObject>(to)] {
        // Each end is tested separately, so a missing panel does not stop the other from changing.
        // Hiding comes first: if both are the same object, it ends up shown.
        if (from) from->SetActive(false);
        if (to) to->SetActive(true);
    };
}

Text* BuildCashLabel(const Component* parent) {
    Image* back = UiBuild::Panel(parent, "Cash", UiAnchors::TopRight(), {-24, -24}, {260, 64}, Color(0, 0, 0, 0.45f));
    UiBuild::Panel(back, "Coin", UiAnchors::Left(), {36, 0}, {44, 44}, Color(1.0f, 0.8f, 0.15f, 1), "coin");
    Text* label = UiBuild::Label(back, "CashLabel", UiAnchors::Center(), {24, 0}, {190, 56}, "0", 34,
                                 TextAnchor::MiddleRight);
    // The bank component gets the label it writes to, so callers need not fill in the balance
    // themselves.
    auto* bank = back->gameObject()->AddComponent<CashBank>();
    bank->cashLabel = label;
    return label;
}

StableCard BuildStableCard(const Component* parent, const std::string& objectName, const std::string& labelPrefix,
                           Color colour, const std::string& name, const std::string& about) {
    StableCard out;
    out.card = UiBuild::Panel(parent, objectName, UiAnchors::Right(), {-24, 80}, {340, 170}, colour);
    // The card is for reading only; taps on its background pass through to what lies behind.
    out.card->raycastTarget = false;
    out.name = UiBuild::Label(out.card, labelPrefix + "Name", UiAnchors::Top(), {0, -12}, {316, 50}, name, 40);
    out.about = UiBuild::Label(out.card, labelPrefix + "About", UiAnchors::Bottom(), {0, 10}, {316, 92}, about, 22);
    return out;
}

Button* WithClick(Button* button) {
    // Adds to the listeners already there, so calling this twice on one button would play the
    // sound twice. The audio manager is looked up at the press, not while the panel is built.
    button->onClick.AddListener([] { AudioManager::Instance()->PlayClickSound(); });
    return button;
}
