// Side files beside an intact store, for both stores: a -journal or -wal that does not belong to the
// file is set aside as it was found and the file is kept; one left by a write cut off is applied.
#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/gameservices.h"
#include "platform/sqlite/store_fault_vfs.h"
#include "platform/sqlite/store_test_support.h"

namespace fs = std::filesystem;

namespace {

// What each store shows, written the way the game writes it. `who` 0 is the player whose folder it
// is; 1 is somebody else; 2 is the player at an earlier moment, before their last saves.
struct StoreKind {
    const char* name;
    const char* file;
    void (*fill)(const fs::path& folder, int who);
    std::string (*shown)(const fs::path& folder);
};

void FillSettings(const fs::path& folder, int who) {
    auto s = SettingsStore::Open(folder);
    const int riders = who == 1 ? 3 : who == 2 ? 20 : 40;
    for (int i = 0; i < riders; ++i) s->SetInt("Rider" + std::to_string(i), 1);
    s->SetInt("levels_played", who == 1 ? 2 : who == 2 ? 11 : 18);
    s->SetInt("cash", who == 1 ? 300 : who == 2 ? 9100 : 15200);
    ASSERT_TRUE(s->Save());
}
std::string ShownSettings(const fs::path& folder) {
    auto s = SettingsStore::Open(folder);
    int riders = 0;
    while (s->HasKey("Rider" + std::to_string(riders))) ++riders;
    return "levels " + std::to_string(s->GetInt("levels_played", 0)) + ", cash " + std::to_string(s->GetInt("cash", 0)) +
           ", riders " + std::to_string(riders);
}

std::chrono::system_clock::time_point Day() { return std::chrono::sys_days{std::chrono::year{2026} / 3 / 4}; }
bool SignIn(GameServicesClient& c) {
    bool ok = false;
    c.Authenticate([&](bool s, ResponseStatus) { ok = s; });
    c.Poll();
    return ok;
}
void FillBoard(const fs::path& folder, int who) {
    const int players = who == 1 ? 2 : who == 2 ? 4 : 8;
    for (int i = 0; i < players; ++i) {
        auto c = MakeLocalLeaderboard(folder, (who == 1 ? "other" : "rider") + std::to_string(i), Day);
        ASSERT_TRUE(SignIn(*c));
        c->ReportScore(1000 + 10 * i, "board", [](bool ok) { EXPECT_TRUE(ok); });
        c->Poll();
    }
}
std::string ShownBoard(const fs::path& folder) {
    auto c = MakeLocalLeaderboard(folder, "rider0", Day);
    if (!SignIn(*c)) return "cannot sign in";
    std::string out;
    c->LoadScores("board", LeaderboardStart::TopScores, 20, LeaderboardCollection::Public, LeaderboardTimeSpan::AllTime,
                  [&](LeaderboardScoreData d) {
                      for (const ScoreEntry& e : d.scores) out += e.userID + ":" + e.formattedValue + " ";
                  });
    c->Poll();
    return out;
}

const StoreKind kSettings{"Settings", "settings.db", FillSettings, ShownSettings};
const StoreKind kBoard{"Leaderboard", "leaderboard.db", FillBoard, ShownBoard};

// The bytes of a store of `kind` for `who`, in rollback mode when asked (as an earlier settings
// store, or any leaderboard, is), with nothing in side files.
std::string StoreBytes(const StoreKind& kind, int who, bool rollbackMode) {
    TempFolder t;
    kind.fill(t.path(), who);
    const fs::path file = t / kind.file;
    if (rollbackMode) {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    return ReadFile(file);
}

// A write to `dbBytes` (in rollback mode) cut off once its journal is on disk, as a kill leaves it:
// the hot journal, and the file with the write's first `pagesWritten` changed pages in it (SQLite
// writes them in page order after syncing the journal). The write is real; the cut is the power
// going at each operation in turn until one leaves a journal with pages in it.
struct CutOff {
    std::string db, journal;
};
CutOff CutOffWrite(const std::string& dbBytes, const char* sql, int pagesWritten) {
    TempFolder t;
    const fs::path file = t / "x.db";
    std::string after;
    {  // the write whole, for the pages it changes
        WriteFile(file, dbBytes);
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        after = ReadFile(file);
    }
    StoreFaultVfs& vfs = StoreFaultVfs::Get();
    for (int k = 1; k < 100; ++k) {
        WriteFile(file, dbBytes);
        fs::remove(t / "x.db-journal");
        vfs.Reset();
        vfs.CutPowerAt(k);
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, StoreFaultVfs::kName);
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        sqlite3_close(db);
        const bool cut = vfs.powerCut();
        vfs.Reset();
        if (!cut) break;
        const std::string journal = fs::exists(t / "x.db-journal") ? ReadFile(t / "x.db-journal") : "";
        const bool pagesIn = journal.size() > 512 && (journal[8] | journal[9] | journal[10] | journal[11]) != 0;
        if (!pagesIn) continue;
        std::string left = ReadFile(file);
        const std::size_t page = 4096;
        left.resize(std::max(left.size(), after.size()));
        int written = 0;
        for (std::size_t at = 0; at < after.size() && written < pagesWritten; at += page)
            if (after.compare(at, page, dbBytes, at, page) != 0) {
                left.replace(at, page, after, at, page);
                ++written;
            }
        EXPECT_EQ(written, pagesWritten) << "the write changes fewer pages";
        return {left, journal};
    }
    ADD_FAILURE() << "no power cut left a journal with pages in it";
    return {};
}

// The -wal of a store of `kind` for `who` with its last save committed but not folded into the file.
std::string WalOf(const StoreKind& kind, int who, const char* sql) {
    TempFolder t;
    kind.fill(t.path(), who);
    sqlite3* db = nullptr;
    sqlite3_open((t / kind.file).c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    return ReadFile(t.path().string() + "/" + kind.file + "-wal");
}

// The -wal a crash leaves when it falls between a save's commit and its folding into the file, the
// save in the -wal only: the power goes at each operation of the save in turn until one does that.
// `dbBytes` is the settings store before the save.
std::string WalOfASaveCutBeforeFolding(const std::string& dbBytes) {
    StoreFaultVfs& vfs = StoreFaultVfs::Get();
    for (int k = 1; k < 100; ++k) {
        TempFolder t;
        WriteFile(t / "settings.db", dbBytes);
        vfs.Reset();
        vfs.CutPowerAt(k);
        {
            LogCapture quiet;
            auto s = SettingsStore::Open(t.path(), StoreFaultVfs::kName);
            s->SetInt("cash", 20000);
            s->Save();
        }
        const bool cut = vfs.powerCut();
        vfs.Reset();
        if (!cut) break;
        const fs::path wal = t / "settings.db-wal";
        if (ReadFile(t / "settings.db") != dbBytes || !fs::exists(wal) || fs::file_size(wal) == 0) continue;
        TempFolder copy;
        fs::copy_file(t / "settings.db", copy / "settings.db");
        fs::copy_file(wal, copy / "settings.db-wal");
        LogCapture quiet;
        if (SettingsStore::Open(copy.path())->GetInt("cash", 0) == 20000) return ReadFile(wal);
    }
    ADD_FAILURE() << "no power cut left the save in the -wal alone";
    return {};
}

std::string Garbage(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

const char* kTouchSettings = "UPDATE settings SET value = value + 1";
const char* kTouchBoard = "UPDATE scores SET best_score = best_score + 1";

struct SideCase {
    const char* name;
    const StoreKind* kind;
    const char* suffix;  // the side file
    // Puts the file and the side file in `folder`, where a healthy store of the player lies.
    void (*make)(const StoreKind& kind, const fs::path& folder);
    bool belongs;        // false: set aside as found, the file kept as it is
    const char* shows = nullptr;  // what the store then shows, when not what the player's store did
};
void PrintTo(const SideCase& c, std::ostream* os) { *os << c.kind->name << c.name; }

void Put(const fs::path& folder, const StoreKind& kind, const char* suffix, const std::string& bytes) {
    WriteFile(folder / (std::string(kind.file) + suffix), bytes);
}

const SideCase kCases[] = {
    {"GarbageJournal", &kSettings, "-journal", [](const StoreKind& k, const fs::path& f) { Put(f, k, "-journal", Garbage(5000, 1)); }, false},
    {"GarbageJournal", &kBoard, "-journal", [](const StoreKind& k, const fs::path& f) { Put(f, k, "-journal", Garbage(5000, 1)); }, false},
    // Another player's store, cut off in a write: its journal would put their pages in.
    {"JournalOfAnotherStore", &kSettings, "-journal",
     [](const StoreKind& k, const fs::path& f) { Put(f, k, "-journal", CutOffWrite(StoreBytes(k, 1, true), kTouchSettings, 0).journal); },
     false},
    {"JournalOfAnotherStore", &kBoard, "-journal",
     [](const StoreKind& k, const fs::path& f) { Put(f, k, "-journal", CutOffWrite(StoreBytes(k, 1, true), kTouchBoard, 0).journal); },
     false},
    // The player's own store as it was before its last saves: it would take them back.
    {"JournalOfAnOlderSave", &kSettings, "-journal",
     [](const StoreKind& k, const fs::path& f) { Put(f, k, "-journal", CutOffWrite(StoreBytes(k, 2, true), kTouchSettings, 0).journal); },
     false},
    {"JournalOfAnOlderSave", &kBoard, "-journal",
     [](const StoreKind& k, const fs::path& f) { Put(f, k, "-journal", CutOffWrite(StoreBytes(k, 2, true), kTouchBoard, 0).journal); },
     false},
    // A write cut off after its first changed page reached the file: only the journal makes it whole.
    {"JournalOfACutOffWrite", &kBoard, "-journal",
     [](const StoreKind& k, const fs::path& f) {
         const CutOff cut = CutOffWrite(StoreBytes(k, 0, true), kTouchBoard, 1);
         WriteFile(f / k.file, cut.db);
         Put(f, k, "-journal", cut.journal);
     },
     true},
    // Killed before its journal was synced: SQLite zeroes the journal's magic until then and never
    // plays it, and the file holds nothing of that write yet.
    {"JournalNotYetSynced", &kBoard, "-journal",
     [](const StoreKind& k, const fs::path& f) {
         std::string journal = CutOffWrite(StoreBytes(k, 0, true), kTouchBoard, 0).journal;
         journal.replace(0, 12, 12, '\0');
         Put(f, k, "-journal", journal);
     },
     true},
    // A settings file of an earlier build, in rollback mode, the same.
    {"JournalOfACutOffWrite", &kSettings, "-journal",
     [](const StoreKind& k, const fs::path& f) {
         const CutOff cut = CutOffWrite(StoreBytes(k, 0, true), kTouchSettings, 1);
         WriteFile(f / k.file, cut.db);
         Put(f, k, "-journal", cut.journal);
     },
     true},
    // A save cut off before it was folded into the file: the -wal holds it, and it is taken.
    {"WalOfASaveCutBeforeFolding", &kSettings, "-wal",
     [](const StoreKind& k, const fs::path& f) { Put(f, k, "-wal", WalOfASaveCutBeforeFolding(ReadFile(f / k.file))); },
     true, "levels 18, cash 20000, riders 40"},
    // The same from another player's store: read with it, the file would show their progress.
    {"WalOfAnotherPlayersSave", &kSettings, "-wal",
     [](const StoreKind& k, const fs::path& f) { Put(f, k, "-wal", WalOfASaveCutBeforeFolding(StoreBytes(k, 1, false))); },
     false},
    // The same from the player's own store before two later saves: it would take them back.
    {"WalOfAnOlderSave", &kSettings, "-wal",
     [](const StoreKind& k, const fs::path& f) {
         const std::string older = ReadFile(f / k.file);
         for (int quality : {0, 2}) {
             auto s = SettingsStore::Open(f);
             s->SetInt("QualityLevel", quality);
             ASSERT_TRUE(s->Save());
         }
         Put(f, k, "-wal", WalOfASaveCutBeforeFolding(older));
     },
     false},
    // A leaderboard keeps a rollback journal, never a -wal: another board's log is not its own.
    {"WalOfAnotherStore", &kBoard, "-wal",
     [](const StoreKind& k, const fs::path& f) { Put(f, k, "-wal", WalOf(k, 1, kTouchBoard)); }, false},
    {"GarbageWal", &kSettings, "-wal", [](const StoreKind& k, const fs::path& f) { Put(f, k, "-wal", Garbage(9000, 2)); }, false},
    {"GarbageWal", &kBoard, "-wal", [](const StoreKind& k, const fs::path& f) { Put(f, k, "-wal", Garbage(9000, 2)); }, false},
    // Another store's log, of the other kind: read with it the file would be someone else's.
    {"WalOfTheOtherStore", &kSettings, "-wal",
     [](const StoreKind& k, const fs::path& f) { Put(f, k, "-wal", WalOf(kBoard, 1, kTouchBoard)); }, false},
    {"WalOfTheOtherStore", &kBoard, "-wal",
     [](const StoreKind& k, const fs::path& f) { Put(f, k, "-wal", WalOf(kSettings, 1, kTouchSettings)); }, false},
};

class SideFile : public StoreTest, public ::testing::WithParamInterface<SideCase> {};

std::vector<fs::path> Named(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().starts_with(prefix)) found.push_back(e.path());
    return found;
}

TEST_P(SideFile, ThatDoesNotBelongIsSetAsideAsFoundAndTheFileIsKept) {
    const SideCase& c = GetParam();
    const StoreKind& kind = *c.kind;
    kind.fill(folder.path(), 0);
    const std::string ours = kind.shown(folder.path());
    c.make(kind, folder.path());
    if (HasFailure()) return;
    const fs::path side = folder / (std::string(kind.file) + c.suffix);
    const std::string found = ReadFile(side);
    log.Clear();

    const std::string expected = c.shows ? c.shows : ours;
    EXPECT_EQ(kind.shown(folder.path()), expected);
    const auto stray = Named(folder.path(), std::string(kind.file) + c.suffix + ".stray-");
    EXPECT_TRUE(Named(folder.path(), std::string(kind.file) + ".damaged-").empty()) << "the file was set aside";
    if (c.belongs) {
        EXPECT_TRUE(stray.empty());
        EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
    } else {
        ASSERT_EQ(stray.size(), 1u);
        EXPECT_TRUE(ReadFile(stray[0]) == found) << "what was set aside is not what was found";
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(stray[0].string())) << log.lines()[0].text;
    }
    log.Clear();
    EXPECT_EQ(kind.shown(folder.path()), expected);
    EXPECT_TRUE(log.lines().empty());
}

// A journal that belongs is played into the file before its checks run; when the file then fails
// them, what is set aside is still what was found: the file as the cut-off write left it, and the
// journal beside it.
TEST_F(StoreTest, AFileDamagedBesideItsOwnJournalIsSetAsideAsFoundWithTheJournal) {
    CutOff cut = CutOffWrite(StoreBytes(kBoard, 0, true), kTouchBoard, 1);
    // A byte flipped in a player's name, on a page the write did not touch.
    const std::size_t at = cut.db.find("rider3rider3");
    ASSERT_NE(at, std::string::npos);
    cut.db[at + 8] ^= 0x01;
    const fs::path file = folder / "leaderboard.db";
    WriteFile(file, cut.db);
    WriteFile(file.string() + "-journal", cut.journal);
    log.Clear();

    EXPECT_EQ(ShownBoard(folder.path()), "");
    const auto aside = Named(folder.path(), "leaderboard.db.damaged-");
    ASSERT_EQ(aside.size(), 2u) << "the file and its journal";
    const fs::path damaged = aside[0].string().ends_with("-journal") ? aside[1] : aside[0];
    EXPECT_TRUE(ReadFile(damaged) == cut.db) << "the file set aside is not the one found";
    EXPECT_TRUE(ReadFile(damaged.string() + "-journal") == cut.journal) << "nor is its journal";
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, SideFile, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.kind->name) + info.param.name; });

}  // namespace
