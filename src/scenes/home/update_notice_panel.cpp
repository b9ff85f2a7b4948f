#include "scenes/home/update_notice_panel.h"

#include "online/update_notice.h"
#include "online/version_manager.h"
#include "platform/ui_build.h"
#include "platform/ui_image.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_text.h"
#include "scenes/scene_builders.h"

UpdateNotice* BuildUpdateNoticePanel(const Component* canvas) {
    // One version check a run: the first home scene makes it (it survives every scene change), and
    // every later one finds it running, or done, instead of asking again.
    VersionManager::Instance();

    auto* updateNotice = canvas->gameObject()->AddComponent<UpdateNotice>();
    // Low on the right, clear of the menu's column on the left.
    RectTransform* line = UiBuild::Rect(canvas, "UpdateNotice", UiAnchors::Bottom(), {170, 24}, {720, 56});
    UiBuild::Panel(line, "Backdrop", UiAnchors::Stretch(), {0, 0}, {0, 0}, Color(0, 0, 0, 0.45f));
    UiBuild::Label(line, "Text", UiAnchors::Center(), {-112, 0}, {470, 56}, UpdateNotice::kText, 26);
    ClickButton(line, "UpdateButton", UiAnchors::Center(), {246, 0}, {200, 48}, "Update",
                WeakCall(updateNotice, &UpdateNotice::OpenStoreListing));
    line->gameObject()->SetActive(false);
    updateNotice->notice = line->gameObject();
    return updateNotice;
}
