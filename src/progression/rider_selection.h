#pragma once
// The rider panel: pages through the riders, owns the rider selection and sells riders for cash.
// A rider is owned when it costs nothing, or once it is bought (its "Rider<i>" flag); while the
// panel is open the horse model is out of the picture.
#include <vector>

#include "platform/objects.h"

class Text;

class RiderSelection : public Component {
public:
    std::vector<int> costs;  // price of each rider; 0 or less is owned from the start
    std::vector<Ref<GameObject>> riders;
    // The horse models, in HomeCamera's order.
    std::vector<Ref<GameObject>> horses;
    Ref<Text> costLabel;
    Ref<GameObject> buyButton;    // shown only while the selected rider is not owned
    Ref<GameObject> nextButton;   // shown only while it is owned
    Ref<GameObject> errorDialog;  // not enough cash; closes by its own control

    // Which rider is chosen; lasts while the app runs, never stored.
    static inline int riderIndex = 0;

    void Next();
    void Previous();
    void UpdateInfo();
    // Buys the selected rider when the balance covers its price (a price equal to it included).
    void BuyRider();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    static void ResetStatics() { riderIndex = 0; }

private:
    bool RiderPurchased() const;
    void ShowRider(bool shown);
    void Page(int step);  // shows the rider `step` places on, round the ring
    void ShowHorse(bool shown);
};
