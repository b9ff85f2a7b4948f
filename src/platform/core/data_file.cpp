/*
 * Replaces, reads and sets aside whole files by path. Write puts the content in a neighbouring
 * .new file, syncs it and renames it over the target, so the old content stays in place until the
 * new is complete. SetAside renames a file to a free name with a time stamp. Both sync the folder
 * afterwards so that the rename itself reaches the disk.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/store.h"

namespace fs = std::filesystem;

namespace {
void SyncFolder(const fs::path& folder) {
    // A bare file name has an empty parent path, which stands for the working folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string Stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &parts);
    return buf;
}
}  // namespace

bool DataFile::Write(const fs::path& path, std::string_view content, std::string& error) {
    const fs::path tmp = path.string() + ".new";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + tmp.string() + ": " + std::strerror(errno);
        return false;
    }
    // The message is built before close and unlink, since either can change errno.
    auto fail = [&](const char* what) {
        error = std::string(what) + " " + tmp.string() + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    };
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from done; an interrupting signal
    // only causes a retry.
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail("cannot write");
        done += static_cast<size_t>(n);
    }
    // Must come before the rename, or a crash could leave the target name on a file whose content
    // never reached the disk.
    if (::fsync(fd) != 0) return fail("cannot sync");
    ::close(fd);
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path.string() + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    SyncFolder(path.parent_path());
    return true;
}

// A path found missing gives nullopt without touching error, while a wrong type, an excessive size
// or a failed read sets it. Pass in an empty error to tell these apart.
std::optional<std::string> DataFile::Read(const fs::path& path, std::uintmax_t maxBytes, std::string& error) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) return std::nullopt;
    if (!fs::is_regular_file(status)) {
        error = path.string() + " is not a regular file";
        return std::nullopt;
    }
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size > maxBytes) {
        error = path.string() + (ec ? ": " + ec.message() : " is larger than " + std::to_string(maxBytes) + " bytes");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    return s.str();
}

fs::path DataFile::SetAside(const fs::path& path) {
    const std::string base = path.string() + ".damaged-" + Stamp();
    std::error_code ec;
    fs::path target = base;
    // rename would replace an existing file, so a free name is sought first: base, then base-2,
    // base-3. symlink_status does not follow links, so a dangling link counts as taken too.
    for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) target = base + "-" + std::to_string(n);
    if (::rename(path.c_str(), target.c_str()) != 0) return {};
    SyncFolder(path.parent_path());
    return target;
}

fs::path DataFile::StoreFolder() {
    const SettingsStore* store = Store::Installed();
    if (!store || store->path().empty()) return {};
    return store->path().parent_path();
}
