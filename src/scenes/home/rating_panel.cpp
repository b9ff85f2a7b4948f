/*
 * Builds the hidden rating panel around a RateUs component on the root object. The stars, the rate
 * button and the send button all call into it, and it is given the star images and the feedback
 * field to work on. An InputFieldTrick on the field gets the box and the button row, the two parts
 * that change when the field needs room. The close button hides the root.
 */
#include "scenes/home/rating_panel.h"

#include <string>

#include "online/rate_us.h"
#include "platform/ui_build.h"
#include "platform/ui_button.h"
#include "platform/ui_image.h"
#include "platform/ui_input_field.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_text.h"
#include "progression/input_field_trick.h"
#include "scenes/scene_builders.h"

RatingPanel BuildRatingPanel(const Component* canvas) {
    RectTransform* root = UiBuild::Rect(canvas, "RatingPanel", UiAnchors::Stretch(), {0, 0}, {0, 0});
    UiBuild::Panel(root, "Shade", UiAnchors::Stretch(), {0, 0}, {0, 0}, Color(0, 0, 0, 0.6f));
    // Hung from its top edge, so that the room made for the feedback field grows it downwards.
    const UiAnchors hung{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 1.0f}};
    // The top edge stays 190 units above the middle of the screen; at its starting height of 300
    // the box ends 110 below the middle.
    Image* box = UiBuild::Panel(root, "Box", hung, {0, 190}, {640, 300}, Color(0.13f, 0.22f, 0.16f, 1));
    UiBuild::Label(box, "Title", UiAnchors::Top(), {0, -24}, {600, 56}, "Enjoying Clear Round?", 38);

    auto* rateUs = root->gameObject()->AddComponent<RateUs>();
    // Set before the loop, which copies this sprite name into each star.
    rateUs->star = "star_empty";
    rateUs->star_filled = "star_filled";
    rateUs->rotationSpeed = 720;
    // Stars count from 1, so star 3 calls OnStarClick(3) but is stars[2]. Their x offsets are
    // -180, -90, 0, 90 and 180.
    for (int n = 1; n <= 5; ++n) {
        Button* b = ClickButton(box, "Star" + std::to_string(n), UiAnchors::Top(),
                                {-180.0f + 90.0f * static_cast<float>(n - 1), -90}, {76, 76}, "",
                                WeakCall(rateUs, &RateUs::OnStarClick, n));
        auto* image = b->GetComponent<Image>();
        image->sprite = rateUs->star;
        image->color = Color(1.0f, 0.82f, 0.2f, 1);
        rateUs->stars.push_back(image);
    }

    // Both buttons hang from one row, so moving that row moves them together.
    RectTransform* buttons = UiBuild::Rect(box, "Buttons", UiAnchors::Top(), {0, -200}, {600, 70});
    ClickButton(buttons, "RateButton", UiAnchors::Left(), {20, 0}, {260, 64}, "Rate us",
                WeakCall(rateUs, &RateUs::RateThisGame));
    GameObject* rootObject = root->gameObject();
    Button* close = ClickButton(buttons, "CloseButton", UiAnchors::Right(), {-20, 0}, {260, 64}, "Close",
                                WeakCall(rootObject, &GameObject::SetActive, false));

    // Shown for ratings below four: the box grows and the buttons move down to make room.
    InputField* field = UiBuild::InputField(box, "Feedback", UiAnchors::Top(), {-70, -190}, {440, 110},
                                            "Tell us what to make better");
    field->characterLimit = 500;
    // A child of the field, so it goes wherever the field goes. Its offset of 150 puts it to the
    // right of the field, outside the field's own 440 units.
    ClickButton(field, "SendButton", UiAnchors::Right(), {150, 0}, {120, 64}, "Send",
                WeakCall(rateUs, &RateUs::SendFeedback));
    // Return in the field sends, as the button beside it does.
    field->onSubmit.AddListener([send = WeakCall(rateUs, &RateUs::SendFeedback)](const std::string&) { send(); });
    // The field takes up 190 to 300 units below the top of the box, and the button row starts at
    // 200. They would overlap unless the row moves, so the trick is given both the box and the
    // row.
    auto* trick = field->gameObject()->AddComponent<InputFieldTrick>();
    trick->dRectTransform = box->GetComponent<RectTransform>();
    trick->bRectTransform = buttons;
    rateUs->inputFeild = field;

    rootObject->SetActive(false);
    return RatingPanel{rootObject, rateUs, close};
}
