#pragma once
// The version manager of the home scene and the menu's line that offers a newer version.
#include "platform/ui.h"

class UpdateNotice;

UpdateNotice* BuildUpdateNoticePanel(const Component* canvas);
