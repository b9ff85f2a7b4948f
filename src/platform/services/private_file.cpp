/*
 * Reads, replaces and sets aside small files with POSIX calls and std::filesystem. Write goes
 * through a .new file beside the target in a fixed order: fill it, sync it, rename it over the
 * target, sync the folder. A failure up to the rename leaves the target as it was and is told
 * through error. The .new name is the same each time, so a path takes one writer at a time.
 */
#include "platform/services/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

bool PrivateFile::Write(const fs::path& path, const std::string& content, std::string& error) {
    std::error_code ec;
    // A failure here is not reported on its own: the open below then fails and gives the reason.
    fs::create_directories(path.parent_path(), ec);
    const fs::path tmp = path.string() + ".new";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write " + tmp.string() + ": " + std::strerror(errno);
        return false;
    }
    ::fchmod(fd, 0600);  // a leftover .new from an older run may have had other bits
    size_t done = 0;
    // write may take fewer bytes than offered, so the loop goes on from done: if 4 of 10 bytes
    // went out, the next call offers the last 6. A call broken off by a signal is simply repeated.
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot write " + tmp.string() + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // Synced before the rename, or a power cut could leave the target's name on a file whose
    // content had not reached the disk.
    if (::fsync(fd) != 0) {
        error = "cannot sync " + tmp.string() + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    ::close(fd);
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path.string() + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself lasts only once the folder is synced.
    const int dir = ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is in place by now, so a folder that cannot be opened does not turn the result
    // into a failure.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::optional<std::string> PrivateFile::Read(const fs::path& path, std::string& error) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) return std::nullopt;
    // Opening a named pipe would wait for a writer, and the game with it.
    if (!fs::is_regular_file(status)) {
        error = path.string() + " is not a regular file";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream s;
    // An empty file sets failbit on s, not on in, and so comes back as an empty string.
    s << in.rdbuf();
    if (in.bad()) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    return s.str();
}

fs::path PrivateFile::SetAside(const fs::path& path) {
    std::error_code ec;
    // With .damaged-1 and .damaged-2 present the file becomes .damaged-3. Once 999 names are taken
    // the result is empty and the file stays where it is.
    for (int n = 1; n < 1000; ++n) {
        fs::path aside = path.string() + ".damaged-" + std::to_string(n);
        if (fs::exists(aside, ec)) continue;
        fs::rename(path, aside, ec);
        return ec ? fs::path() : aside;
    }
    return {};
}
