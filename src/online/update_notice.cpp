/*
 * Shows or hides the notice from the version check's result, polling every frame because the
 * answer arrives later.
 */
#include "online/update_notice.h"

#include "online/version_manager.h"
#include "platform/device.h"
#include "shell/game_config.h"

void UpdateNotice::Start() { Refresh(); }

void UpdateNotice::Update() { Refresh(); }

void UpdateNotice::Refresh() {
    if (!notice) return;
    // The first call may create the manager, which starts the check itself.
    const VersionManager* vm = VersionManager::Instance();
    const bool show = vm && vm->HasReliableInfo() && vm->UpdateAvailable();
    if (notice->activeSelf() != show) notice->SetActive(show);
}

void UpdateNotice::OpenStoreListing() { Application::OpenURL(GameConfig::StoreListingAddress()); }
