/*
 * Lets one process at a time hold the data folder, through an flock on a file inside it. Acquire
 * creates the folder if needed, tries the lock without waiting, and on success hands the open
 * descriptor to a DataFolderLock. The lock lasts as long as that object.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/store.h"

namespace fs = std::filesystem;

DataFolderLock::Result DataFolderLock::Acquire(const fs::path& folder, std::unique_ptr<DataFolderLock>& lock,
                                               std::string& error) {
    if (!MakeFolderDurably(folder, error)) return Result::Unavailable;
    const fs::path file = folder / kFileName;
    // Opened without O_TRUNC, because the file may hold the process id of the current holder,
    // which is read below if the lock is refused.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot make the lock file " + file.string() + ": " + std::strerror(errno);
        return Result::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        if (why != EWOULDBLOCK) {
            error = "cannot lock " + file.string() + ": " + std::strerror(why);
            ::close(fd);
            return Result::Unavailable;
        }
        char buf[32] = {};
        const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
        std::string holder = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
        while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
        error = "the data folder " + folder.string() + " is in use by another Clear Round" +
                (holder.empty() ? std::string() : " (process " + holder + ")") +
                "; close that one first, or give this one another folder with --data-dir";
        ::close(fd);
        return Result::InUse;
    }
    // Who holds it, for the message a second game shows; the lock itself is what counts.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Written only once the lock is held, so a refused process cannot overwrite the holder's id.
    const bool noted = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) > 0;
    (void)noted;  // without it only the other game's message lacks the process id
    lock.reset(new DataFolderLock(fd));
    return Result::Held;
}

// Closing the descriptor gives up the lock; the file itself stays in the folder.
DataFolderLock::~DataFolderLock() { ::close(fd_); }
