#pragma once
// The version manager of the home scene and the menu's line that offers a newer version.

class Component;
class UpdateNotice;

UpdateNotice* BuildUpdateNoticePanel(const Component* canvas);
