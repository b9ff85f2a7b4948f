#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/sqlite/store_fault_vfs.h"
#include "platform/sqlite/store_test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFlipKey = "flip-me-key";

// A healthy store, closed cleanly so every row sits in the main file.
void MakeGoodStore(const fs::path& folder, int extraKeys = 0) {
    auto s = SettingsStore::Open(folder);
    s->SetInt("cash", 500);
    s->SetInt(kFlipKey, 0x12345678);
    s->SetFloat("vol_music", -10.f);
    for (int i = 0; i < extraKeys; ++i) s->SetInt("filler-key-with-a-long-name-" + std::to_string(i), i);
    ASSERT_TRUE(s->Save());
}

std::size_t FindOnce(const std::string& bytes, const std::string& what) {
    const std::size_t at = bytes.find(what);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(bytes.find(what, at + 1), std::string::npos) << what << " appears more than once";
    return at;
}

void FlipByteAt(const fs::path& folder, std::size_t offsetFromKey) {
    MakeGoodStore(folder);
    const fs::path file = folder / "settings.db";
    std::string bytes = ReadFile(file);
    bytes[FindOnce(bytes, kFlipKey) + offsetFromKey] ^= 0x04;
    WriteFile(file, bytes);
}

struct DamageCase {
    const char* name;
    void (*make)(const fs::path& folder);
    bool damaged;         // false: a file the store can start from as it is
    const char* saying = nullptr;  // the one line the store logs, when it logs one
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

const DamageCase kCases[] = {
    {"GarbageHeader", [](const fs::path& f) { WriteFile(f / "settings.db", std::string(4096, 'x')); }, true},
    {"SqliteMagicThenGarbage",
     [](const fs::path& f) { WriteFile(f / "settings.db", std::string("SQLite format 3\0", 16) + std::string(4080, '\x7f')); },
     true},
    {"Truncated",
     [](const fs::path& f) {
         MakeGoodStore(f, 400);
         const std::string bytes = ReadFile(f / "settings.db");
         ASSERT_GT(bytes.size(), 3 * 4096u);
         WriteFile(f / "settings.db", bytes.substr(0, bytes.size() / 2 + 100));
     },
     true},
    {"ZeroBytes", [](const fs::path& f) { WriteFile(f / "settings.db", ""); }, false, "is empty (0 bytes); starting from defaults"},
    // SQLite would take these for new, empty databases and write over them.
    {"OneByte", [](const fs::path& f) { WriteFile(f / "settings.db", "x"); }, true, "1 byte without SQLite's header"},
    {"HalfAHeader", [](const fs::path& f) { WriteFile(f / "settings.db", std::string("SQLite format 3\0", 16) + "abc"); }, true,
     "19 bytes without SQLite's header"},
    // The header's schema format number (bytes 44-47) hit: SQLite calls the file an unsupported format.
    {"SchemaFormatHit",
     [](const fs::path& f) {
         MakeGoodStore(f, 10);
         std::string bytes = ReadFile(f / "settings.db");
         bytes[47] = '\x99';
         WriteFile(f / "settings.db", bytes);
     },
     true},
    {"FlippedByteInKey", [](const fs::path& f) { FlipByteAt(f, 3); }, true},
    {"FlippedByteInValue", [](const fs::path& f) { FlipByteAt(f, std::string(kFlipKey).size()); }, true},
    {"ForeignDatabase",
     [](const fs::path& f) {
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open((f / "settings.db").c_str(), &db), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE settings(name TEXT, v REAL); INSERT INTO settings VALUES('cash', 1.5);",
                                nullptr, nullptr, nullptr),
                   SQLITE_OK);
         sqlite3_close(db);
     },
     true},
    {"AnotherProgramsDatabase",
     [](const fs::path& f) {
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open((f / "settings.db").c_str(), &db), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE photos(name TEXT, taken INTEGER); INSERT INTO photos VALUES('a', 1);",
                                nullptr, nullptr, nullptr),
                   SQLITE_OK);
         sqlite3_close(db);
     },
     true, "is not a settings store (it holds tables of another program: photos)"},
    {"GarbageWithLeftoverWalAndShm",
     [](const fs::path& f) {
         WriteFile(f / "settings.db", std::string(8192, '\x01'));
         WriteFile(f / "settings.db-wal", "left-over wal bytes");
         WriteFile(f / "settings.db-shm", "left-over shm bytes");
     },
     true},
};

std::vector<fs::path> AsideFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string n = e.path().filename().string();
        const bool companion = n.ends_with("-wal") || n.ends_with("-shm") || n.ends_with("-journal");
        if (n.starts_with("settings.db.damaged-") && !companion) found.push_back(e.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

class DamagedFile : public StoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFile, IsMovedAsideOnceAndTheStoreStartsFromDefaults) {
    GetParam().make(folder.path());
    if (HasFatalFailure()) return;
    const std::string original = ReadFile(file());
    std::vector<std::pair<std::string, std::string>> companions;
    for (const char* s : {"-wal", "-shm", "-journal"})
        if (fs::exists(file().string() + s)) companions.emplace_back(s, ReadFile(file().string() + s));
    log.Clear();

    {
        auto s = Reopen();
        EXPECT_FALSE(s->HasKey("cash"));
        EXPECT_EQ(s->GetInt("cash", 0), 0);
        s->SetInt("cash", 9);
        EXPECT_TRUE(s->Save());
    }
    const auto aside = AsideFiles(folder.path());
    if (GetParam().damaged) {
        ASSERT_EQ(aside.size(), 1u);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
        EXPECT_NE(log.lines()[0].text.find(file().string()), std::string::npos) << log.lines()[0].text;
        EXPECT_NE(log.lines()[0].text.find(aside[0].string()), std::string::npos) << log.lines()[0].text;
        EXPECT_TRUE(ReadFile(aside[0]) == original) << "the damaged file was changed before it was moved";
        if (GetParam().saying) EXPECT_NE(log.lines()[0].text.find(GetParam().saying), std::string::npos) << log.lines()[0].text;
        // -shm is only an index that SQLite rebuilds on open; the others hold data and must be intact.
        for (const auto& [suffix, bytes] : companions) {
            if (suffix == "-shm")
                EXPECT_TRUE(fs::exists(aside[0].string() + suffix));
            else
                EXPECT_TRUE(ReadFile(aside[0].string() + suffix) == bytes) << suffix << " was changed";
        }
    } else {
        EXPECT_TRUE(aside.empty());
        if (GetParam().saying) {
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_NE(log.lines()[0].text.find(GetParam().saying), std::string::npos) << log.lines()[0].text;
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
    }

    log.Clear();
    EXPECT_EQ(Reopen()->GetInt("cash", 0), 9);
    EXPECT_TRUE(log.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFile, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, ASecondDamagedFileInTheSameSecondDoesNotOverwriteTheFirst) {
    WriteFile(file(), std::string(4096, 'a'));
    Reopen();
    WriteFile(file(), std::string(4096, 'b'));
    Reopen();
    const auto aside = AsideFiles(folder.path());
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> contents{ReadFile(aside[0]), ReadFile(aside[1])};
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents[0], std::string(4096, 'a'));
    EXPECT_EQ(contents[1], std::string(4096, 'b'));
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

// I/O trouble says nothing about the file's bytes: it stays where it is, untouched, and the run goes
// on in memory.
TEST_F(StoreTest, ReadErrorAtOpenLeavesTheFileAloneAndKeepsSettingsInMemory) {
    MakeGoodStore(folder.path());
    const std::string before = ReadFile(file());
    log.Clear();
    StoreFaultVfs& vfs = StoreFaultVfs::Get();
    vfs.Reset();
    vfs.FailReadsWith(SQLITE_IOERR_READ);
    {
        auto s = SettingsStore::Open(folder.path(), StoreFaultVfs::kName);
        vfs.Reset();
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_NE(log.lines()[0].text.find(file().string()), std::string::npos);
        s->SetInt("cash", 1);
        EXPECT_EQ(s->GetInt("cash", 0), 1);
        EXPECT_FALSE(s->Save());
        EXPECT_EQ(log.Count(LogLevel::Error), 2);
        EXPECT_EQ(s->GetInt("cash", 0), 1);
    }
    EXPECT_TRUE(AsideFiles(folder.path()).empty());
    EXPECT_EQ(ReadFile(file()), before);
    EXPECT_EQ(Reopen()->GetInt("cash", 0), 500);
}

TEST_F(StoreTest, FolderThatCannotBeMadeGivesAnInMemoryStore) {
    WriteFile(folder / "blocker", "x");
    auto s = SettingsStore::Open(folder / "blocker");
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_NE(log.lines()[0].text.find("blocker"), std::string::npos);
    s->SetFloat("vol_sfx", -5.f);
    EXPECT_EQ(s->GetFloat("vol_sfx", 0.f), -5.f);
    EXPECT_FALSE(s->Save());
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_EQ(ReadFile(folder / "blocker"), "x");
}

}  // namespace
