#pragma once
// The home menu's small "A newer version is available" line: shown while the version check knows
// for sure that a newer version is out, with a button that opens the store listing.
#include "platform/objects.h"

class UpdateNotice : public Component {
public:
    static constexpr const char* kText = "A newer version is available";

    // The line and its button, set by the scene; hidden until the check says so.
    Ref<GameObject> notice;

    void Start() override;
    void Update() override;
    // The notice's button.
    void OpenStoreListing();

private:
    void Refresh();
};
