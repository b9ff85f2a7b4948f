#include "platform/sqlite/found_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "platform/store.h"

namespace fs = std::filesystem;

namespace {

std::optional<std::string> ReadAll(const fs::path& p) {
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return std::nullopt;
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::uint32_t Be32(const std::string& s, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The page size a database header names, or 0 when it is not an SQLite header.
std::uint32_t PageSize(const std::optional<std::string>& db) {
    static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: 16 bytes
    if (!db || db->size() < 100 || std::memcmp(db->data(), kMagic, sizeof kMagic) != 0) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(db->data());
    const std::uint32_t size = (std::uint32_t{p[16]} << 8) | p[17];
    return size == 1 ? 65536 : size;
}

bool SameBytes(const std::string& a, const std::string& b, std::size_t from, std::size_t to) {
    return a.compare(from, to - from, b, from, to - from) == 0;
}

// Whether `newer`, a later copy of page 1, follows from `older`: the same page, or one with the
// change counter one up (every write in rollback mode raises it, and so does each save of a store
// that puts page 1 in every write in WAL mode) and the fixed fields of the header alike, the
// store's own number among them.
bool SamePage1(const std::string& older, const std::string& newer) {
    if (older == newer) return true;
    const bool raised = Be32(newer, 24) == Be32(older, 24) + 1;
    // A file's first write sets the schema's format and text encoding (0 before it); a store's
    // number is given once, to a file without one (user_version 0).
    const bool schemaSet = Be32(older, 44) == 0 || SameBytes(older, newer, 44, 60);
    const bool number = SameBytes(older, newer, 60, 64) || Be32(older, 60) == 0;
    return raised && schemaSet && number && SameBytes(older, newer, 0, 18) && SameBytes(older, newer, 20, 24) &&
           SameBytes(older, newer, 64, 92);
}

bool WriteDurably(const fs::path& p, const std::string& bytes) {
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    const bool ok = done == bytes.size() && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

}  // namespace

FoundFiles FoundFiles::Read(const fs::path& file) {
    FoundFiles f;
    f.file = file;
    f.db = ReadAll(file);
    f.journal = ReadAll(file.string() + "-journal");
    f.wal = ReadAll(file.string() + "-wal");
    return f;
}

std::string FoundFiles::JournalMismatch() const {
    // A journal whose first byte is 0 holds no synced write (SQLite zeroes the magic until the
    // journal is on disk) and is never played.
    if (!journal || journal->empty() || (*journal)[0] == 0) return {};
    const std::string& j = *journal;
    static constexpr unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    const bool magic = j.size() >= 28 && std::memcmp(j.data(), kMagic, sizeof kMagic) == 0;
    if (!db || db->empty()) {
        // The journal of a new file's first write holds no page to put back (SQLite deletes it);
        // anything else beside an empty file was not written for it.
        const bool firstWrite = magic && Be32(j, 16) == 0;
        return firstWrite ? std::string() : "there is no database beside it";
    }
    const std::uint32_t pageSize = PageSize(db);
    if (pageSize == 0) return {};
    if (!magic) return "it is not a rollback journal";
    if ((*db)[18] == 2 || (*db)[19] == 2) return "the database is in WAL mode, which writes no journal";
    const std::uint32_t records = Be32(j, 8), nonce = Be32(j, 12), sector = Be32(j, 20);
    if (Be32(j, 24) != pageSize) return "it was written for pages of another size";
    if (sector < 32 || sector > 65536 || (sector & (sector - 1)) != 0) return "its header is damaged";
    // Page 1 comes with its check value; SQLite stops playing a journal at a record that fails it.
    std::optional<std::string> first;
    const std::size_t record = std::size_t{pageSize} + 8;
    for (std::size_t r = 0, at = sector; r < records && at + record <= j.size() && !first; ++r, at += record) {
        if (Be32(j, at) != 1) continue;
        std::uint32_t check = nonce;
        for (std::size_t i = pageSize - 200; i > 0 && i < pageSize; i -= 200)
            check += static_cast<unsigned char>(j[at + 4 + i]);
        if (check != Be32(j, at + 4 + pageSize)) return "its copy of page 1 is damaged";
        first = j.substr(at + 4, pageSize);
    }
    if (!first) return "it holds no copy of the database's first page";
    if (db->size() < pageSize) return "the database is shorter than one page";
    const std::string page1 = db->substr(0, pageSize);
    if (SamePage1(*first, page1)) return {};
    return "its copy of page 1 is not from this database (change counter " + std::to_string(Be32(*first, 24)) +
           ", the database's " + std::to_string(Be32(page1, 24)) + ")";
}

std::string FoundFiles::WalMismatch(bool page1InEveryWrite) const {
    if (!wal || wal->empty()) return {};
    if (!db || db->empty()) return "there is no database beside it";
    const std::uint32_t pageSize = PageSize(db);
    if (pageSize == 0) return {};
    const std::string& w = *wal;
    if (w.size() < 32) return "it is too short for a write-ahead log";
    const std::uint32_t magic = Be32(w, 0);
    if ((magic & ~1u) != 0x377f0682u || Be32(w, 4) != 3007000u) return "it is not a write-ahead log";
    if (Be32(w, 8) != pageSize) return "it was written for pages of another size";
    // Check values are running sums over 32-bit words, in the byte order the magic names, from the
    // header on through every frame: a frame counts only while the chain holds.
    const bool bigEndian = (magic & 1u) != 0;
    auto word = [&](std::size_t o) {
        const auto* p = reinterpret_cast<const unsigned char*>(w.data() + o);
        return bigEndian ? Be32(w, o)
                         : (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    };
    std::uint32_t s1 = 0, s2 = 0;
    auto sum = [&](std::size_t from, std::size_t to) {
        for (std::size_t at = from; at < to; at += 8) {
            s1 += word(at) + s2;
            s2 += word(at + 4) + s1;
        }
    };
    sum(0, 24);
    if (s1 != Be32(w, 24) || s2 != Be32(w, 28)) return "its header is damaged";
    // What SQLite would read of it: the frames up to the last commit whose chain holds, and in
    // them the newest copy of page 1.
    std::optional<std::size_t> page1, committedPage1;
    bool committed = false;
    const std::size_t frame = 24 + std::size_t{pageSize};
    for (std::size_t at = 32; at + frame <= w.size(); at += frame) {
        if (Be32(w, at + 8) != Be32(w, 16) || Be32(w, at + 12) != Be32(w, 20) || Be32(w, at) == 0) break;
        sum(at, at + 8);
        sum(at + 24, at + frame);
        if (s1 != Be32(w, at + 16) || s2 != Be32(w, at + 20)) break;
        if (Be32(w, at) == 1) page1 = at + 24;
        if (Be32(w, at + 4) != 0) {
            committed = true;
            committedPage1 = page1;
        }
    }
    if (!committed) return {};
    if ((*db)[18] == 1 && (*db)[19] == 1) return "the database is in rollback mode, which keeps no write-ahead log";
    if (!page1InEveryWrite) return {};
    if (!committedPage1) return "it holds no copy of the database's first page";
    if (db->size() < pageSize) return "the database is shorter than one page";
    const std::string first = w.substr(*committedPage1, pageSize);
    const std::string page = db->substr(0, pageSize);
    return SamePage1(page, first) ? std::string()
                                  : "its copy of page 1 is not from this database (change counter " +
                                        std::to_string(Be32(first, 24)) + ", the database's " +
                                        std::to_string(Be32(page, 24)) + ")";
}

std::string FoundFiles::Stamp(std::chrono::system_clock::time_point when) { return SetAsideStamp(when); }

FoundFiles::Kind FoundFiles::kind() const {
    if (!Exists(file)) return Kind::Missing;
    if (!db) return Kind::Sqlite;  // unreadable, or not a regular file: SQLite says what is wrong with it
    if (db->empty()) return Kind::Empty;
    static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: 16 bytes
    return db->size() >= 100 && std::memcmp(db->data(), kMagic, sizeof kMagic) == 0 ? Kind::Sqlite : Kind::NotSqlite;
}

std::string FoundFiles::NotSqliteReason() const {
    const std::size_t size = db ? db->size() : 0;
    return "not a database: " + std::to_string(size) + (size == 1 ? " byte" : " bytes") + " without SQLite's header";
}

std::optional<fs::path> FoundFiles::SetAsideAsDamaged(const std::string& stamp, std::string& error) const {
    static constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
    const std::string base = file.string() + ".damaged-" + stamp;
    fs::path aside = base;
    for (int n = 2;; ++n) {
        bool taken = Exists(aside);
        for (const char* s : kCompanions) taken = taken || Exists(aside.string() + s);
        if (!taken) break;
        aside = base + "-" + std::to_string(n);
    }
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        error = "could not rename it to " + aside.string() + ": " + ec.message();
        return std::nullopt;
    }
    for (const char* s : kCompanions) {
        const fs::path from = file.string() + s;
        if (!Exists(from)) continue;
        fs::rename(from, aside.string() + s, ec);
        if (ec) {
            error = "moved it to " + aside.string() + " but could not move " + from.string() + ": " + ec.message();
            return std::nullopt;
        }
    }
    return aside;
}

std::optional<fs::path> FoundFiles::SetAside(const char* suffix, const std::string& stamp, std::string& error) const {
    const fs::path from = file.string() + suffix;
    const std::string base = from.string() + ".stray-" + stamp;
    fs::path aside = base;
    for (int n = 2; Exists(aside); ++n) aside = base + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(from, aside, ec);
    if (ec) {
        error = "could not rename it to " + aside.string() + ": " + ec.message();
        return std::nullopt;
    }
    // The index of a log that is no longer there would be read as if it were.
    if (std::string_view(suffix) == "-wal") fs::remove(file.string() + "-shm", ec);
    return aside;
}

void FoundFiles::KeepAsFound(const fs::path& aside) const {
    if (!db) return;
    if (ReadAll(aside) != db) WriteDurably(aside, *db);
    // A journal that belongs was played back and deleted by SQLite; one that did not is set aside already.
    const bool played = journal && !journal->empty() && JournalMismatch().empty();
    const fs::path journalAside = aside.string() + "-journal";
    if (played && !Exists(journalAside)) WriteDurably(journalAside, *journal);
}

std::string FoundFiles::ImmutableUri(const std::filesystem::path& file) {
    std::string uri = "file:";
    for (unsigned char c : file.string()) {
        if (std::isalnum(c) || std::string_view("/-._~").find(static_cast<char>(c)) != std::string_view::npos) {
            uri += static_cast<char>(c);
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    uri += "?immutable=1";
    return uri;
}
