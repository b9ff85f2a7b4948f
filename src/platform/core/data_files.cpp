/*
 * Stores files by name, either in the folder given to Install or, while that is empty, in a map
 * that lives as long as the process. Read, Write and SetAside each check the folder first and then
 * work on one of the two, with the same results for the caller. On disk, Write fills a .new file,
 * syncs it and renames it over the old one, so a failed write leaves the previous content in
 * place. The folder and the map are shared by the whole process and have no lock of their own.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/store.h"

namespace fs = std::filesystem;

namespace {
fs::path& Folder() {
    static fs::path folder;
    return folder;
}
// The transparent std::less<> lets find take a string_view without building a string.
std::map<std::string, std::string, std::less<>>& Memory() {
    static std::map<std::string, std::string, std::less<>> files;
    return files;
}

// Goes on after short writes and interruptions. On false, errno tells the caller why, so it must
// be saved before another call changes it.
bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

// Moves nothing: files already in memory or in an earlier folder stay where they are.
void DataFiles::Install(const fs::path& folder) { Folder() = folder; }

const fs::path& DataFiles::folder() { return Folder(); }

// bytes is emptied first and filled only when the result is Read. Missing leaves error untouched,
// while TooLarge and Failed set it. A size equal to maxBytes is still accepted.
DataFiles::ReadResult DataFiles::Read(std::string_view name, std::string& bytes, std::string& error,
                                      std::uintmax_t maxBytes) {
    bytes.clear();
    const auto tooLarge = [&](const std::string& what) {
        error = what + " is larger than " + std::to_string(maxBytes) + " bytes";
        return ReadResult::TooLarge;
    };
    if (Folder().empty()) {
        auto it = Memory().find(name);
        if (it == Memory().end()) return ReadResult::Missing;
        if (it->second.size() > maxBytes) return tooLarge(std::string(name));
        bytes = it->second;
        return ReadResult::Read;
    }
    const fs::path path = Folder() / std::string(name);
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (st.type() == fs::file_type::not_found) return ReadResult::Missing;
    // A named pipe or a folder in its place would block or fail the read: refuse it.
    if (ec || st.type() != fs::file_type::regular) {
        error = path.string() + " is not a regular file";
        return ReadResult::Failed;
    }
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        error = "cannot read " + path.string() + ": " + ec.message();
        return ReadResult::Failed;
    }
    // Checked before opening, so an oversized file is not loaded into memory just to be refused.
    if (size > maxBytes) return tooLarge(path.string());
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    if (!in.good() && !in.eof()) {
        error = "cannot read " + path.string();
        return ReadResult::Failed;
    }
    bytes = all.str();
    return ReadResult::Read;
}

bool DataFiles::Write(std::string_view name, std::string_view bytes, std::string& error) {
    if (Folder().empty()) {
        Memory()[std::string(name)] = std::string(bytes);
        return true;
    }
    // Done on each write, so a folder deleted while the program runs is made again.
    if (!MakeFolderDurably(Folder(), error)) return false;
    const fs::path path = Folder() / std::string(name);
    const fs::path temp = Folder() / (std::string(name) + ".new");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + temp.string() + ": " + std::strerror(errno);
        return false;
    }
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // close can change errno, so the reason for a failed write or sync is kept here. If those
    // succeeded, the failure is the rename's and errno is read afresh.
    const int savedErrno = errno;
    ::close(fd);
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path.string() + ": " + std::strerror(written ? errno : savedErrno);
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(Folder());
    return true;
}

// Returns the new name, or an empty string with error set when nothing was moved. The stamp counts
// whole seconds, so a second file set aside within the same second gets the ending -2.
std::string DataFiles::SetAside(std::string_view name, std::string& error) {
    const std::string base = std::string(name) + ".damaged-" + SetAsideStamp(std::chrono::system_clock::now());
    std::string aside = base;
    const auto taken = [&](const std::string& candidate) {
        if (Folder().empty()) return Memory().count(candidate) > 0;
        std::error_code ec;
        return fs::exists(fs::symlink_status(Folder() / candidate, ec));
    };
    for (int n = 2; taken(aside); ++n) aside = base + "-" + std::to_string(n);
    if (Folder().empty()) {
        auto it = Memory().find(name);
        if (it == Memory().end()) {
            error = std::string(name) + " does not exist";
            return {};
        }
        // Inserting into a std::map leaves its iterators valid, so it can still be erased
        // afterwards.
        Memory()[aside] = std::move(it->second);
        Memory().erase(it);
        return aside;
    }
    std::error_code ec;
    fs::rename(Folder() / std::string(name), Folder() / aside, ec);
    if (ec) {
        error = "cannot set " + (Folder() / std::string(name)).string() + " aside: " + ec.message();
        return {};
    }
    SyncFolder(Folder());
    return aside;
}

void DataFiles::ClearMemory() { Memory().clear(); }
