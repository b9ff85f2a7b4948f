// The message box, the loading overlay, the animated picture and the room-making trick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/ui_build.h"
#include "platform/ui_canvas.h"
#include "platform/ui_image.h"
#include "platform/ui_rect_transform.h"
#include "progression/gif_image.h"
#include "progression/input_field_trick.h"
#include "progression/plain_dialog.h"
#include "progression/plain_loading.h"
#include "scenes/game_scenes.h"
#include "scenes/scene_builders.h"

namespace {

// Home is registered with an empty builder, so any dialog or overlay a test finds in the active
// scene was made by that test from the templates registered here.
class DialogWidgets : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        Templates::Register("PlainDialog", BuildPlainDialogTemplate);
        Templates::Register("PlainLoading", BuildPlainLoadingTemplate);
        Templates::Register("AudioManager", BuildAudioManager);
        SceneManager::RegisterScene("Home", [](Scene&) {});
        SceneManager::LoadSceneNow("Home");
    }
    void TearDown() override {
        ResetGameStatics();
        Log::SetEchoToStderr(true);
    }
    // The default step is one sixtieth of a second; the animation test passes 0.1 instead so that
    // its frames add up to round beats.
    void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) rt.Frame(dt);
    }
    // Scans the active scene afresh on each call and leaves out objects already marked destroyed
    // but still listed. Call it again after running a frame instead of keeping old pointers,
    // because a closed dialog may be gone by then.
    std::vector<PlainDialog*> Dialogs() const {
        std::vector<PlainDialog*> out;
        for (const auto& o : SceneManager::activeScene()->objects())
            if (auto* d = o->GetComponent<PlainDialog>(); d && !o->destroyed()) out.push_back(d);
        return out;
    }

    Runtime rt;
};

TEST_F(DialogWidgets, ADialogShowsItsMessageAndClosesWithoutACallback) {
    PlainDialog::ShowMessage("Not enough cash", nullptr);
    auto dialogs = Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0]->displayLabel->text, "Not enough cash");
    EXPECT_EQ(dialogs[0]->resizerLabel->text, "Not enough cash");
    EXPECT_TRUE(dialogs[0]->gameObject()->activeInHierarchy());
    // Okay hides the dialog at once but the object can still be read on the next line; only after
    // a frame must it have left the scene.
    dialogs[0]->Okay();
    EXPECT_FALSE(dialogs[0]->gameObject()->activeSelf());
    Frames(1);
    EXPECT_TRUE(Dialogs().empty());
}

TEST_F(DialogWidgets, ACallbackMayOpenTheNextDialogWhileTheFirstIsHidden) {
    bool firstHiddenInCallback = false;
    // The callback runs inside Okay, so capturing locals by reference is fine. At that moment the
    // first dialog is the only one, which is why front() is sure to be it.
    PlainDialog::ShowMessage("Sending...", [&] {
        firstHiddenInCallback = !Dialogs().front()->gameObject()->activeSelf();
        PlainDialog::ShowMessage("Thank you!", nullptr);
    });
    PlainDialog* first = Dialogs().front();
    first->Okay();
    EXPECT_TRUE(firstHiddenInCallback);
    Frames(1);
    auto left = Dialogs();
    ASSERT_EQ(left.size(), 1u) << "the first is gone once the callback returned";
    EXPECT_EQ(left[0]->displayLabel->text, "Thank you!");
    EXPECT_TRUE(left[0]->gameObject()->activeSelf());
}

TEST_F(DialogWidgets, TheLoadingOverlayTakesTextsAndGoesWithHide) {
    PlainLoading* a = PlainLoading::Create();
    PlainLoading* b = PlainLoading::Create();
    ASSERT_TRUE(a && b && a != b);
    a->Show("Sending feedback");
    EXPECT_EQ(a->displayLabel->text, "Sending feedback");
    EXPECT_EQ(a->resizerLabel->text, "Sending feedback");
    EXPECT_EQ(b->displayLabel->text, "");
    // A Ref turns false once its object is destroyed, so it can still be tested after Hide and a
    // frame, where a raw pointer would dangle.
    Ref<GameObject> gone = a->gameObject();
    a->Hide();
    Frames(1);
    EXPECT_FALSE(gone);
    EXPECT_TRUE(b->gameObject()->activeSelf());
}

TEST_F(DialogWidgets, TheAnimationStepsItsFramesAndResumesAfterTheOneShownLast) {
    GameObject* go = GameObject::Create("Gif");
    // Kept inactive while the component is added, so the frame list and the time are in place
    // before the animation first runs.
    go->SetActive(false);
    Image* image = go->AddComponent<Image>();
    auto* gif = go->AddComponent<GIFImage>();
    gif->frames = {"f0", "f1", "f2", "f3"};
    // Two seconds spread over four pictures gives 0.5 s each, which is five ticks of 0.1 s.
    gif->animationTime = 2.0f;
    go->SetActive(true);
    Frames(1, 0.1);
    EXPECT_EQ(image->sprite, "f1") << "the first tick, at once, shows frame 1";
    Frames(4, 0.1);  // 0.5 s
    EXPECT_EQ(image->sprite, "f2");
    Frames(4, 0.1);
    EXPECT_EQ(image->sprite, "f2") << "a new frame every 0.5 s";
    go->SetActive(false);
    // Two seconds hidden is long enough for four changes, so a timer that kept running would have
    // to be caught by luck alone; together with the f3 below, the unchanged f2 shows that the
    // position is held.
    Frames(20, 0.1);
    EXPECT_EQ(image->sprite, "f2") << "nothing runs while it is hidden";
    // Showing it again steps at once, as the first showing did, and carries on from the remembered
    // picture: f2 is followed by f3, not by f1.
    go->SetActive(true);
    Frames(1, 0.1);
    EXPECT_EQ(image->sprite, "f3");
    Frames(5, 0.1);
    EXPECT_EQ(image->sprite, "f0") << "round again after the last frame";
}

TEST_F(DialogWidgets, TheTrickMakesRoomForItsElementAndGivesItBack) {
    Canvas* canvas = UiBuild::Canvas("Canvas");
    RectTransform* box = UiBuild::Rect(canvas, "Box", UiAnchors::Center(), {0, 0}, {600, 300});
    RectTransform* below = UiBuild::Rect(box, "Send", UiAnchors::Center(), {0, -100}, {200, 60});
    RectTransform* field = UiBuild::Rect(box, "Field", UiAnchors::Center(), {0, 0}, {400, 40});
    // The field is hidden before the trick is added, so both of its rectangles are assigned by the
    // time it is first shown.
    field->gameObject()->SetActive(false);
    auto* trick = field->gameObject()->AddComponent<InputFieldTrick>();
    trick->dRectTransform = box;
    trick->bRectTransform = below;

    // No frame runs between showing the field and the checks, so the layout must change during
    // activation itself. The box grows from 300 to 350 and the element below moves down by the
    // same 50, from -100 to -150.
    field->gameObject()->SetActive(true);
    EXPECT_FLOAT_EQ(box->sizeDelta().y, 350);
    EXPECT_FLOAT_EQ(box->sizeDelta().x, 600);
    EXPECT_FLOAT_EQ(below->anchoredPosition().y, -150);
    // Hiding must restore the exact starting values; any remainder would add up each time the
    // field is opened and closed.
    field->gameObject()->SetActive(false);
    EXPECT_FLOAT_EQ(box->sizeDelta().y, 300);
    EXPECT_FLOAT_EQ(below->anchoredPosition().y, -100);
}

}  // namespace
