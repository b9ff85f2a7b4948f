#include "progression/cash_bank.h"
#include "shell/audio_manager.h"
#include "scenes/home/home_panels.h"

std::function<void()> SwitchPanels(GameObject* from, GameObject* to) {
    return [from = Ref<GameObject>(from), to = Ref<GameObject>(to)] {
        if (from) from->SetActive(false);
        if (to) to->SetActive(true);
    };
}

Text* BuildCashLabel(const Component* parent) {
    Image* back = UiBuild::Panel(parent, "Cash", UiAnchors::TopRight(), {-24, -24}, {260, 64}, Color(0, 0, 0, 0.45f));
    UiBuild::Panel(back, "Coin", UiAnchors::Left(), {36, 0}, {44, 44}, Color(1.0f, 0.8f, 0.15f, 1), "coin");
    Text* label = UiBuild::Label(back, "CashLabel", UiAnchors::Center(), {24, 0}, {190, 56}, "0", 34,
                                 TextAnchor::MiddleRight);
    auto* bank = back->gameObject()->AddComponent<CashBank>();
    bank->cashLabel = label;
    return label;
}

Button* WithClick(Button* button) {
    button->onClick.AddListener([] { AudioManager::Instance()->PlayClickSound(); });
    return button;
}
