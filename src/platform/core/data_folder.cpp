#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/store.h"

namespace fs = std::filesystem;

namespace {
std::optional<std::string> Env(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

// HOME can be missing under service managers; the password database still knows the folder.
fs::path HomeFolder() {
    if (auto home = Env("HOME")) return *home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir && *found->pw_dir)
        return found->pw_dir;
    return {};  // nowhere better: relative to the working folder
}
}  // namespace

fs::path ResolveDataFolder(std::optional<std::string> flagValue) {
    if (flagValue && !flagValue->empty()) return *flagValue;
    if (auto dir = Env("CLEARROUND_DATA_DIR")) return *dir;
    if (auto xdg = Env("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute()) return fs::path(*xdg) / "clearround";
    return HomeFolder() / ".local" / "share" / "clearround";
}
