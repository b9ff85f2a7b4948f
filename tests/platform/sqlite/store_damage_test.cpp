// What each store does with a damaged file, one table for both: the file is set aside as found,
// one line says so, and the store starts empty and keeps what is written next.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/gameservices.h"

#include "platform/sqlite/store_fault_vfs.h"
#include "platform/sqlite/store_test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFlipKey = "flip-me-key";

// A healthy settings store, closed cleanly so every row sits in the main file.
void MakeGoodStore(const fs::path& folder, int extraKeys = 0) {
    auto s = SettingsStore::Open(folder);
    s->SetInt("cash", 500);
    s->SetInt(kFlipKey, 0x12345678);
    s->SetFloat("vol_music", -10.f);
    for (int i = 0; i < extraKeys; ++i) s->SetInt("filler-key-with-a-long-name-" + std::to_string(i), i);
    ASSERT_TRUE(s->Save());
}

std::chrono::system_clock::time_point Noon() {
    return std::chrono::sys_days{std::chrono::year{2026} / 3 / 4} + std::chrono::hours{12};
}
std::unique_ptr<GameServicesClient> Board(const fs::path& folder, const std::string& player) {
    return MakeLocalLeaderboard(folder, player, Noon);
}
bool SignIn(GameServicesClient& c) {
    bool ok = false;
    c.Authenticate([&](bool s, ResponseStatus) { ok = s; });
    c.Poll();
    return ok;
}
bool Report(GameServicesClient& c, int64_t score) {
    bool ok = false;
    c.ReportScore(score, "board", [&](bool s) { ok = s; });
    c.Poll();
    return ok;
}
std::string Scores(GameServicesClient& c) {
    std::string out;
    c.LoadScores("board", LeaderboardStart::TopScores, 10, LeaderboardCollection::Public, LeaderboardTimeSpan::AllTime,
                 [&](LeaderboardScoreData d) {
                     for (const ScoreEntry& e : d.scores) out += e.userID + ":" + e.formattedValue + " ";
                 });
    c.Poll();
    return out;
}

// Each store as the damage table sees it: made healthy with something in it, then opened as the
// game opens it, showing what it holds and taking one new value.
struct StoreKind {
    const char* name;
    const char* file;
    const char* table;  // one of its own tables
    void (*fill)(const fs::path& folder);
    // Opens the store, says what it shows, then records one new value and says whether that worked.
    std::string (*use)(const fs::path& folder, bool& recorded);
    const char* recordedShows;  // what `use` shows at the next open once that value is recorded
};

const StoreKind kSettings{"Settings", "settings.db", "settings",
                          [](const fs::path& f) { MakeGoodStore(f, 400); },
                          [](const fs::path& f, bool& recorded) {
                              auto s = SettingsStore::Open(f);
                              const std::string shown = s->HasKey("cash") ? "cash " + std::to_string(s->GetInt("cash", 0)) : "";
                              s->SetInt("cash", 9);
                              recorded = s->Save();
                              return shown;
                          },
                          "cash 9"};
const StoreKind kBoard{"Leaderboard", "leaderboard.db", "players",
                       [](const fs::path& f) {
                           for (const auto& [who, score] : {std::pair{"alice", 500}, std::pair{"bob", 400}}) {
                               auto c = Board(f, who);
                               ASSERT_TRUE(SignIn(*c));
                               ASSERT_TRUE(Report(*c, score));
                           }
                       },
                       [](const fs::path& f, bool& recorded) {
                           auto c = Board(f, "carol");
                           recorded = SignIn(*c);
                           const std::string shown = recorded ? Scores(*c) : "cannot sign in";
                           recorded = recorded && Report(*c, 50);
                           return shown;
                       },
                       "carol:50 "};

struct DamageCase {
    const char* name;
    // Damages the healthy store file `file` (of `kind`) in place, side files included.
    void (*damage)(const StoreKind& kind, const fs::path& file);
    bool damaged = true;           // false: a file the store can start from as it is
    const char* saying = nullptr;  // what the one line the store logs says, when it says something particular
    const StoreKind* only = nullptr;  // damage that only one kind of store can tell
};

std::string OwnTableOfAnotherShape(const StoreKind& kind) {
    const std::string sql = std::string("CREATE TABLE ") + kind.table + "(name TEXT, v REAL); INSERT INTO " + kind.table +
                            " VALUES('cash', 1.5);";
    return SqliteBytes(sql.c_str());
}

void FlipSettingsByte(const fs::path& file, std::size_t offsetFromKey) {
    std::string bytes = ReadFile(file);
    const std::size_t at = bytes.find(kFlipKey);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes.find(kFlipKey, at + 1), std::string::npos) << kFlipKey << " appears more than once";
    bytes[at + offsetFromKey] ^= 0x04;
    WriteFile(file, bytes);
}

const DamageCase kCases[] = {
    {"GarbageHeader", [](const StoreKind&, const fs::path& f) { WriteFile(f, std::string(512, 'x') + ReadFile(f).substr(512)); }},
    {"SqliteMagicThenGarbage",
     [](const StoreKind&, const fs::path& f) { WriteFile(f, std::string("SQLite format 3\0", 16) + std::string(4080, '\x7f')); }},
    {"Truncated",
     [](const StoreKind&, const fs::path& f) {
         const std::string bytes = ReadFile(f);
         ASSERT_GT(bytes.size(), 3 * 4096u);
         WriteFile(f, bytes.substr(0, 4096 + 100));
     }},
    {"ZeroBytes", [](const StoreKind&, const fs::path& f) { WriteFile(f, ""); }, false, "is empty (0 bytes)"},
    // SQLite would take these for new, empty databases and write over them.
    {"OneByte", [](const StoreKind&, const fs::path& f) { WriteFile(f, "x"); }, true, "1 byte without SQLite's header"},
    {"HalfAHeader", [](const StoreKind&, const fs::path& f) { WriteFile(f, std::string("SQLite format 3\0", 16) + "abc"); },
     true, "19 bytes without SQLite's header"},
    // The header's schema format number (bytes 44-47) hit: SQLite calls the file an unsupported format.
    {"SchemaFormatHit",
     [](const StoreKind&, const fs::path& f) {
         std::string bytes = ReadFile(f);
         bytes[47] = '\x99';
         WriteFile(f, bytes);
     }},
    {"OwnTableOfAnotherShape", [](const StoreKind& k, const fs::path& f) { WriteFile(f, OwnTableOfAnotherShape(k)); }},
    {"AnotherProgramsDatabase",
     [](const StoreKind&, const fs::path& f) {
         WriteFile(f, SqliteBytes("CREATE TABLE photos(name TEXT, taken INTEGER); INSERT INTO photos VALUES('a', 1);"));
     },
     true, "(it holds tables of another program: photos)"},
    {"GarbageWithLeftoverWalAndShm",
     [](const StoreKind&, const fs::path& f) {
         WriteFile(f, std::string(8192, '\x01'));
         WriteFile(f.string() + "-wal", "left-over wal bytes");
         WriteFile(f.string() + "-shm", "left-over shm bytes");
     }},
    // A flipped byte inside a value passes SQLite's own checks; the row's check value catches it.
    {"FlippedByteInAKey", [](const StoreKind&, const fs::path& f) { FlipSettingsByte(f, 3); }, true, nullptr, &kSettings},
    {"FlippedByteInAValue", [](const StoreKind&, const fs::path& f) { FlipSettingsByte(f, std::string(kFlipKey).size()); },
     true, nullptr, &kSettings},
    // A score row holds ... 'alice', best_score, ...: 500 would read back as 244.
    {"FlippedByteInAScore", [](const StoreKind&, const fs::path& f) { WriteFile(f, FlipOnPage(ReadFile(f), "scores", "alice", 5)); },
     true, nullptr, &kBoard},
    // A player row holds the id and the name side by side: the name would read "alhce".
    {"FlippedByteInAName",
     [](const StoreKind&, const fs::path& f) { WriteFile(f, FlipOnPage(ReadFile(f), "players", "alicealice", 7)); }, true,
     nullptr, &kBoard},
    // Player lookups go through the index: alice would no longer be found.
    {"FlippedByteInAnIndexEntry",
     [](const StoreKind&, const fs::path& f) {
         WriteFile(f, FlipOnPage(ReadFile(f), "sqlite_autoindex_players_1", "alice", 2));
     },
     true, nullptr, &kBoard},
};

struct StoreDamage {
    const StoreKind* store;
    const DamageCase* damage;
};
void PrintTo(const StoreDamage& c, std::ostream* os) { *os << c.store->name << "/" << c.damage->name; }

std::vector<StoreDamage> EveryStoreAndDamage() {
    std::vector<StoreDamage> out;
    for (const StoreKind* store : {&kSettings, &kBoard})
        for (const DamageCase& c : kCases)
            if (!c.only || c.only == store) out.push_back({store, &c});
    return out;
}

std::vector<fs::path> AsideFiles(const fs::path& folder, const std::string& file) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string n = e.path().filename().string();
        const bool companion = n.ends_with("-wal") || n.ends_with("-shm") || n.ends_with("-journal");
        if (n.starts_with(file + ".damaged-") && !companion) found.push_back(e.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

class DamagedFile : public StoreTest, public ::testing::WithParamInterface<StoreDamage> {};

TEST_P(DamagedFile, IsSetAsideAsFoundAndTheStoreStartsEmpty) {
    const StoreKind& kind = *GetParam().store;
    const DamageCase& damage = *GetParam().damage;
    const fs::path path = folder / kind.file;
    kind.fill(folder.path());
    if (HasFatalFailure()) return;
    damage.damage(kind, path);
    if (HasFatalFailure()) return;
    const std::string original = ReadFile(path);
    std::vector<std::pair<std::string, std::string>> companions;
    for (const char* s : {"-wal", "-shm", "-journal"})
        if (fs::exists(path.string() + s)) companions.emplace_back(s, ReadFile(path.string() + s));
    log.Clear();

    bool recorded = false;
    EXPECT_EQ(kind.use(folder.path(), recorded), "") << "nothing of the damaged file is shown";
    EXPECT_TRUE(recorded);
    const auto aside = AsideFiles(folder.path(), kind.file);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    const std::string& line = log.lines()[0].text;
    EXPECT_NE(line.find(path.string()), std::string::npos) << line;
    if (damage.saying) {
        EXPECT_NE(line.find(damage.saying), std::string::npos) << line;
    }
    if (damage.damaged) {
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_NE(line.find(aside[0].string()), std::string::npos) << line;
        EXPECT_TRUE(ReadFile(aside[0]) == original) << "the damaged file was changed before it was set aside";
        // -shm is only an index that SQLite rebuilds on open; the others hold data and must be intact.
        for (const auto& [suffix, bytes] : companions) {
            if (suffix == "-shm")
                EXPECT_TRUE(fs::exists(aside[0].string() + suffix));
            else
                EXPECT_TRUE(ReadFile(aside[0].string() + suffix) == bytes) << suffix << " was changed";
        }
    } else {
        EXPECT_TRUE(aside.empty());
    }

    log.Clear();
    EXPECT_EQ(kind.use(folder.path(), recorded), kind.recordedShows);
    EXPECT_TRUE(log.lines().empty());
    if (!damage.damaged) return;

    // Damaged again within the same second: the file set aside first is kept, not overwritten.
    WriteFile(path, original + "again");
    for (const auto& [suffix, bytes] : companions) WriteFile(path.string() + suffix, bytes);
    kind.use(folder.path(), recorded);
    const auto both = AsideFiles(folder.path(), kind.file);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_TRUE(ReadFile(aside[0]) == original);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFile, ::testing::ValuesIn(EveryStoreAndDamage()), [](const auto& info) {
    return std::string(info.param.store->name) + "_" + info.param.damage->name;
});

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
    EXPECT_TRUE(AsideFiles(folder.path(), "settings.db").empty());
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
