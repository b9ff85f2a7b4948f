#pragma once
// The stable camera: owns the horse selection, shows the selected horse with its information
// panel, and decides on the home scene's first frame whether it opens on the main menu or straight
// on the level panel.
#include <vector>

#include "platform/objects.h"

class HomeCamera : public Component {
public:
    Ref<GameObject> mainMenu;
    Ref<GameObject> levelSelection;
    // The horse models of the stable, one per horse, all hidden in the scene.
    std::vector<Ref<GameObject>> horses;
    // One information panel per horse, same order.
    std::vector<Ref<GameObject>> horsesInfo;

    // Which horse of the stable is chosen; lasts while the app runs, never stored.
    static inline int horseIndex = 0;
    // Set when the home scene should open on the level panel (after "next level").
    static inline bool selectLevel = false;

    void Next();
    void Previous();

    void Start() override;

    static void ResetStatics() {
        horseIndex = 0;
        selectLevel = false;
    }

private:
    void ShowSelected(bool shown);
    void Page(int step);  // shows the horse `step` places on, round the ring
};
