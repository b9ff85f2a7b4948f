/*
 * Chooses the folder for the program's data and creates it so that it survives a crash.
 * ResolveDataFolder only works out a path; MakeFolderDurably creates it and syncs the parents of
 * the new folders. SetAsideStamp and SyncFolder are small helpers for code that renames files.
 */
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/store.h"

namespace fs = std::filesystem;

namespace {
std::optional<std::string> Env(const char* name) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as unset.
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

// HOME can be missing under service managers; the password database still knows the folder.
fs::path HomeFolder() {
    if (auto home = Env("HOME")) return *home;
    // sysconf gives -1 when there is no fixed limit, hence the fallback size.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir && *found->pw_dir)
        return found->pw_dir;
    return {};  // nowhere better: relative to the working folder
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

}  // namespace

std::string SetAsideStamp(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool MakeFolderDurably(const fs::path& folder, std::string& error) {
    // Finds the nearest ancestor that exists before anything is created, to know later which
    // folders are new.
    fs::path existing = folder;
    while (!existing.empty() && !Exists(existing)) {
        const fs::path parent = existing.parent_path();
        // The root is its own parent, so the climb must end there.
        if (parent == existing) break;
        existing = parent;
    }
    std::error_code ec;
    // create_directories also returns false when the folder already exists, so only ec tells a
    // failure.
    if (!fs::create_directories(folder, ec) && ec) {
        error = "could not create the folder " + folder.string() + ": " + ec.message();
        return false;
    }
    if (!fs::is_directory(folder, ec)) {
        error = folder.string() + " is not a folder";
        return false;
    }
    // A new folder's entry is stored in its parent, so the parents are synced. With /a present and
    // /a/b/c wanted, this syncs /a/b and then /a.
    for (fs::path p = folder; !p.empty() && p != existing; p = p.parent_path()) {
        const fs::path parent = p.parent_path();
        SyncFolder(parent.empty() ? fs::path(".") : parent);
        if (parent == p) break;
    }
    return true;
}

fs::path ResolveDataFolder(std::optional<std::string> flagValue) {
    if (flagValue && !flagValue->empty()) return *flagValue;
    if (auto dir = Env("CLEARROUND_DATA_DIR")) return *dir;
    // A relative XDG_DATA_HOME is ignored and the home folder is used instead.
    if (auto xdg = Env("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute()) return fs::path(*xdg) / "clearround";
    return HomeFolder() / ".local" / "share" / "clearround";
}
