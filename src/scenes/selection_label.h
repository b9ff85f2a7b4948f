#pragma once
// Shows the name that belongs to a class-wide selection index (the rider being chosen), updating
// the label only when the index changes.
#include <string>
#include <vector>

#include "platform/objects.h"

class Text;

class SelectionLabel : public Component {
public:
    const int* index = nullptr;
    std::vector<std::string> names;
    Ref<Text> label;

    void OnEnable() override { Refresh(); }
    void Update() override {
        if (index && *index != shown_) Refresh();
    }

private:
    void Refresh() {
        if (!index || !label) return;
        shown_ = *index;
        if (shown_ >= 0 && shown_ < static_cast<int>(names.size())) label->text = names[static_cast<size_t>(shown_)];
    }
    int shown_ = -1;
};
