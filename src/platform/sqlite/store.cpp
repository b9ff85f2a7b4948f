/*
 * Forwards every static settings call to a store picked afresh each time, so Install takes effect
 * from the next call.
 */
#include "platform/store.h"

namespace {
SettingsStore* g_installed = nullptr;

SettingsStore& Target() {
    if (g_installed) return *g_installed;
    // Built on first need, then kept: values written here are not carried into a store installed
    // later.
    static const std::unique_ptr<SettingsStore> inMemory = SettingsStore::InMemory();
    return *inMemory;
}
}  // namespace

// The caller must uninstall a store before destroying it, or later calls follow a dangling
// pointer.
void Store::Install(SettingsStore* s) { g_installed = s; }
SettingsStore* Store::Installed() { return g_installed; }
int Store::GetInt(std::string_view key, int def) { return Target().GetInt(key, def); }
float Store::GetFloat(std::string_view key, float def) { return Target().GetFloat(key, def); }
void Store::SetInt(std::string_view key, int v) { Target().SetInt(key, v); }
void Store::SetFloat(std::string_view key, float v) { Target().SetFloat(key, v); }
bool Store::HasKey(std::string_view key) { return Target().HasKey(key); }
void Store::DeleteKey(std::string_view key) { Target().DeleteKey(key); }
bool Store::Save() { return Target().Save(); }
