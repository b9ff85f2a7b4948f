// The reliability campaign in small: mutated data files, damaged stores, kills in the middle of
// saving, two games on one data folder and a full disk, against the real readers, stores and
// executable. Prints what it found; every fault figure should read 0.
//   build/release/bench_reliability [data-mutations=3000] [damaged-stores=300] [kills=100] [soak-runs=100]
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/gameservices.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/store.h"
#include "scenes/course_data.h"
#include "scenes/stable_data.h"

namespace fs = std::filesystem;

namespace {
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void Write(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
fs::path SourceData() { return fs::path(CR_SOURCE_DIR) / "data"; }
fs::path Binary() { return fs::canonical("/proc/self/exe").parent_path() / "clearround"; }

struct Run {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
};
Run Shell(const std::string& cmd) {
    Run r;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

// One mutation of a data file: the kinds of damage a hand edit, a bad copy or a hostile file bring.
std::string Mutate(const std::string& text, std::mt19937& rng) {
    std::string s = text;
    auto at = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n ? n - 1 : 0)(rng); };
    switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
        case 0: s[at(s.size())] = static_cast<char>(rng()); break;                      // a byte
        case 1: s.resize(at(s.size())); break;                                          // truncated
        case 2: s.insert(at(s.size()), std::string(1 + at(30000), '[')); break;         // deep nesting
        case 3: {                                                                        // a huge number
            const size_t d = s.find_first_of("0123456789", at(s.size()));
            if (d != std::string::npos) s.insert(d, at(2) ? "1e999" : "-1e400");
            break;
        }
        case 4: {  // a list copied over and over (thousands of hurdles or riders)
            const size_t open = s.find('{', at(s.size()));
            const size_t close = open == std::string::npos ? open : s.find('}', open);
            if (close != std::string::npos) {
                const std::string item = s.substr(open, close - open + 1) + ",";
                std::string many;
                for (size_t i = 0, n = 1 + at(5000); i < n; ++i) many += item;
                s.insert(open, many);
            }
            break;
        }
        case 5: s.erase(at(s.size()), 1 + at(40)); break;                               // a piece gone
        case 6: s.insert(at(s.size()), std::string(1, "{}[],:\"-0e.9tfn"[at(15)])); break;  // a stray token
        case 7: {                                                                        // a number changed
            const size_t d = s.find_first_of("0123456789", at(s.size()));
            if (d != std::string::npos) s.replace(d, 1, std::to_string(static_cast<int>(rng() % 2000) - 1000));
            break;
        }
        case 8: s = s.substr(0, at(s.size())) + s.substr(at(s.size())); break;          // spliced
        default: std::swap(s[at(s.size())], s[at(s.size())]); break;                     // two bytes swapped
    }
    return s;
}

struct Tally {
    int cases = 0, accepted = 0, refused = 0, unclear = 0, slow = 0, crashes = 0;
    double slowest = 0;
};

void DataFilesInProcess(int n, std::mt19937& rng, Tally& t) {
    const std::string courses = Read(SourceData() / "courses.json");
    const std::string stable = Read(SourceData() / "stable.json");
    for (int i = 0; i < n; ++i) {
        const bool course = i % 2 == 0;
        const std::string text = Mutate(course ? courses : stable, rng);
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        const bool ok = course ? CourseData::Parse(text, "courses.json", error).has_value()
                               : StableData::Parse(text, "stable.json", error).has_value();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++t.cases;
        ok ? ++t.accepted : ++t.refused;
        if (!ok && error.rfind(course ? "courses.json: " : "stable.json: ", 0) != 0) ++t.unclear;
        if (s > 0.5) ++t.slow;
        t.slowest = std::max(t.slowest, s);
    }
}

// The executable on mutated files: exit 3 with the file named, or a ride; never a signal.
void DataFilesThroughTheGame(int n, std::mt19937& rng, const fs::path& work, Tally& t) {
    const char* files[] = {"courses.json", "stable.json", "config.json"};
    for (int i = 0; i < n; ++i) {
        const fs::path data = work / ("data-" + std::to_string(i));
        fs::create_directories(data);
        for (const char* f : files) fs::copy_file(SourceData() / f, data / f);
        const char* f = files[i % 3];
        Write(data / f, Mutate(Read(SourceData() / f), rng));
        const Run r = Shell("env -u DISPLAY -u WAYLAND_DISPLAY CLEARROUND_GAME_DATA='" + data.string() + "' '" +
                            Binary().string() + "' --headless --offline --frames 120 --data-dir '" +
                            (data / "save").string() + "'");
        ++t.cases;
        if (r.status >= 128) ++t.crashes;
        if (r.status == 3) {
            ++t.refused;
            if (r.out.find(f) == std::string::npos) ++t.unclear;
        } else if (r.status == 0 || r.status == 4) {
            ++t.accepted;
        } else if (r.status < 128) {
            ++t.unclear;  // an exit status that does not belong to a data fault
        }
        fs::remove_all(data);
    }
}

struct StoreTally {
    int cases = 0, intact = 0, setAside = 0, setAsideExact = 0, silentLoss = 0, extraLines = 0;
};

// A store that lost nothing reads back every value; one that was damaged is set aside whole, with
// its bytes as they were, and says so. Anything else is a silent loss.
template <class MakeGood, class Damage, class Check>
void DamagedFiles(int n, std::mt19937& rng, const fs::path& work, const char* fileName, MakeGood makeGood,
                  Damage damage, Check valuesIntact, StoreTally& t) {
    for (int i = 0; i < n; ++i) {
        const fs::path folder = work / ("store-" + std::to_string(i));
        makeGood(folder);
        const fs::path file = folder / fileName;
        damage(file, i, rng);
        const std::string damaged = Read(file);
        LogCapture log;
        const bool intact = valuesIntact(folder);
        std::vector<fs::path> aside;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (name.find(".damaged-") != std::string::npos && !name.ends_with("-wal") && !name.ends_with("-shm") &&
                !name.ends_with("-journal"))
                aside.push_back(e.path());
        }
        ++t.cases;
        if (!aside.empty()) {
            ++t.setAside;
            if (aside.size() == 1 && Read(aside[0]) == damaged) ++t.setAsideExact;
            if (log.Count(LogLevel::Error) != 1) ++t.extraLines;
        } else if (intact) {
            ++t.intact;
        } else {
            // A 0-byte file holds nothing to lose; it must still be said.
            if (!(damaged.empty() && log.Count(LogLevel::Error) == 1)) ++t.silentLoss;
        }
        fs::remove_all(folder);
    }
}

void DamageBytes(const fs::path& file, int i, std::mt19937& rng) {
    std::string b = Read(file);
    auto at = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    switch (i % 6) {
        case 0: b[at(b.size())] ^= static_cast<char>(1 << at(8)); break;
        case 1:
            for (int k = 0; k < 3; ++k) b[at(b.size())] = static_cast<char>(rng());
            break;
        case 2: b.resize(at(b.size())); break;
        case 3: b = std::string(1 + at(120), static_cast<char>(rng())); break;
        case 4: b.replace(at(b.size() - 64), 64, std::string(64, '\0')); break;
        default: {  // someone else's database in its place
            const fs::path other = file.string() + ".other";
            sqlite3* db = nullptr;
            sqlite3_open(other.c_str(), &db);
            sqlite3_exec(db, "CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('mine');", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            b = Read(other);
            fs::remove(other);
        }
    }
    Write(file, b);
}

void Settings(const fs::path& folder) {
    auto s = SettingsStore::Open(folder);
    s->SetInt("levels_played", 18);
    s->SetInt("cash", 15200);
    for (int i = 0; i < 40; ++i) s->SetInt("Rider" + std::to_string(i), i);
    s->Save();
}
// Another store, or the same one earlier: fewer levels, less cash, some riders.
void OtherSettings(const fs::path& folder) {
    auto s = SettingsStore::Open(folder);
    s->SetInt("levels_played", 4);
    s->SetInt("cash", 900);
    for (int i = 0; i < 40; i += 3) s->SetInt("Rider" + std::to_string(i), i);
    s->Save();
}
bool SettingsIntact(const fs::path& folder) {
    auto s = SettingsStore::Open(folder);
    bool ok = s->GetInt("levels_played", 0) == 18 && s->GetInt("cash", 0) == 15200;
    for (int i = 0; i < 40; ++i) ok = ok && s->GetInt("Rider" + std::to_string(i), -1) == i;
    return ok;
}

bool Report(GameServicesClient& c, int64_t score) {
    bool done = false;
    c.ReportScore(score, "board", [&](bool ok) { done = ok; });
    c.Poll();
    return done;
}
bool SignIn(GameServicesClient& c) {
    bool ok = false;
    c.Authenticate([&](bool s, ResponseStatus) { ok = s; });
    c.Poll();
    return ok;
}
// A fixed day, so that the day and week boards read back are the ones written.
std::chrono::system_clock::time_point BoardDay() {
    return std::chrono::sys_days{std::chrono::year{2026} / 3 / 4} + std::chrono::hours{12};
}
void Leaderboard(const fs::path& folder) {
    for (int i = 0; i < 30; ++i) {
        auto c = MakeLocalLeaderboard(folder, "player" + std::to_string(i), BoardDay);
        if (SignIn(*c)) Report(*c, 1000 + i);
    }
}
void OtherLeaderboard(const fs::path& folder) {
    for (int i = 0; i < 30; i += 2) {
        auto c = MakeLocalLeaderboard(folder, "player" + std::to_string(i), BoardDay);
        if (SignIn(*c)) Report(*c, 500 + i);
    }
}
// Every value written: each player's name, and their score and rank on the all-time, day and week boards.
bool LeaderboardIntact(const fs::path& folder) {
    auto c = MakeLocalLeaderboard(folder, "player0", BoardDay);
    if (!SignIn(*c)) return false;
    bool ok = true;
    for (auto span : {LeaderboardTimeSpan::AllTime, LeaderboardTimeSpan::Daily, LeaderboardTimeSpan::Weekly}) {
        LeaderboardScoreData page;
        c->LoadScores("board", LeaderboardStart::TopScores, 50, LeaderboardCollection::Public, span,
                      [&](LeaderboardScoreData d) { page = std::move(d); });
        c->Poll();
        ok = ok && page.scores.size() == 30;
        for (int r = 0; ok && r < 30; ++r) {
            const ScoreEntry& e = page.scores[static_cast<size_t>(r)];
            ok = e.userID == "player" + std::to_string(29 - r) && e.value == 1029 - r && e.rank == r + 1;
        }
    }
    std::vector<std::string> ids;
    for (int i = 0; i < 30; ++i) ids.push_back("player" + std::to_string(i));
    std::vector<UserProfile> users;
    c->LoadUsers(ids, [&](std::vector<UserProfile> u) { users = std::move(u); });
    c->Poll();
    ok = ok && users.size() == 30;
    for (size_t i = 0; ok && i < users.size(); ++i) ok = users[i].id == ids[i] && users[i].userName == ids[i];
    return ok;
}

// A -journal or -wal beside an intact store that is not its own: garbage, or the side file of another
// store of the same kind caught in the middle of a write (another player's, or the player's own from
// before their last saves). SQLite would play either into the file. The store must read back whole,
// and the side file be set aside as it was found.
struct SideTally {
    int cases = 0, intact = 0, setAsideExact = 0, hidden = 0, fileSetAside = 0;
};

// The side file `suffix` of a store whose bytes are `dbBytes`, as a write leaves it: the journal in
// the middle of a transaction (written without syncs, so SQLite would play every page in it), or
// the -wal of a commit not folded into the file. The write changes every row and puts it back, so
// the pages in the side file are sound ones of that store.
std::string SideFileOf(const std::string& dbBytes, const std::string& suffix, const char* sql, const fs::path& scratch) {
    fs::create_directories(scratch);
    const fs::path file = scratch / "x.db";
    Write(file, dbBytes);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    std::string side;
    if (suffix == "-journal") {
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        side = Read(file.string() + suffix);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        sqlite3_close(db);
        db = nullptr;
        side = Read(file.string() + suffix);
    }
    if (db) sqlite3_close(db);
    fs::remove_all(scratch);
    return side;
}

template <class MakeGood, class MakeOther, class Check>
void SideFiles(int n, std::mt19937& rng, const fs::path& work, const char* fileName, const char* rewrite,
               MakeGood makeGood, MakeOther makeOther, Check valuesIntact, SideTally& t) {
    const fs::path other = work / "side-other";
    makeOther(other);
    const std::string otherBytes = Read(other / fileName);
    fs::remove_all(other);
    for (int i = 0; i < n; ++i) {
        const fs::path folder = work / ("side-" + std::to_string(i));
        const std::string suffix = i % 2 == 0 ? "-journal" : "-wal";
        std::string side;
        switch ((i / 2) % 3) {
            case 0: {  // garbage, sometimes behind the side file's own magic
                side.resize(std::uniform_int_distribution<size_t>(1, 20000)(rng));
                for (char& c : side) c = static_cast<char>(rng());
                if (rng() % 2) side.replace(0, 4, suffix == "-wal" ? "\x37\x7f\x06\x82" : "\xd9\xd5\x05\xf9");
                makeGood(folder);
                break;
            }
            case 1:  // another player's store
                makeGood(folder);
                side = SideFileOf(otherBytes, suffix, rewrite, work / "side-scratch");
                break;
            default: {  // the player's own store before its last saves
                makeOther(folder);
                const std::string older = Read(folder / fileName);
                fs::remove_all(folder);
                makeGood(folder);
                side = SideFileOf(older, suffix, rewrite, work / "side-scratch");
            }
        }
        Write(folder / (std::string(fileName) + suffix), side);
        LogCapture log;
        const bool intact = valuesIntact(folder);
        bool exact = false, damaged = false;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (name.starts_with(std::string(fileName) + suffix + ".stray-")) exact = exact || Read(e.path()) == side;
            if (name.starts_with(std::string(fileName) + ".damaged-")) damaged = true;
        }
        ++t.cases;
        if (intact) ++t.intact;
        if (exact) ++t.setAsideExact;
        if (!intact) ++t.hidden;
        if (damaged) ++t.fileSetAside;
        fs::remove_all(folder);
    }
}

struct KillTally {
    int kills = 0, reportedSaves = 0, lost = 0, setAside = 0;
};
void Kills(int n, std::mt19937& rng, const fs::path& work, KillTally& t) {
    const fs::path folder = work / "kills";
    int last = 0;
    for (int k = 0; k < n; ++k) {
        int fds[2];
        if (pipe(fds) != 0) return;
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            Log::SetEchoToStderr(false);
            auto s = SettingsStore::Open(folder);
            for (int v = s->GetInt("counter", 0) + 1;; ++v) {
                s->SetInt("counter", v);
                s->SetInt("cash", 100 * v);
                if (!s->Save()) _exit(2);
                if (write(fds[1], &v, sizeof v) != sizeof v) _exit(3);
            }
        }
        close(fds[1]);
        int v = 0;
        if (read(fds[0], &v, sizeof v) == sizeof v) last = v, ++t.reportedSaves;
        usleep(std::uniform_int_distribution<int>(0, 20000)(rng));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        while (read(fds[0], &v, sizeof v) == sizeof v) last = v, ++t.reportedSaves;
        close(fds[0]);
        ++t.kills;
        LogCapture log;
        auto s = SettingsStore::Open(folder);
        if (s->GetInt("counter", 0) < last || s->GetInt("cash", 0) != 100 * s->GetInt("counter", 0)) ++t.lost;
        if (log.Count(LogLevel::Error) > 0) ++t.setAside;
    }
}

// The same for the leaderboard, whose writes go through a rollback journal: a kill mid-write leaves
// a hot journal that belongs to the file and must be played back.
void BoardKills(int n, std::mt19937& rng, const fs::path& work, KillTally& t) {
    const fs::path folder = work / "board-kills";
    int last = 0;
    for (int k = 0; k < n; ++k) {
        int fds[2];
        if (pipe(fds) != 0) return;
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            Log::SetEchoToStderr(false);
            auto c = MakeLocalLeaderboard(folder, "player" + std::to_string(k % 7), BoardDay);
            if (!SignIn(*c)) _exit(2);
            for (int v = last + 1;; ++v) {
                if (!Report(*c, v)) _exit(2);
                if (write(fds[1], &v, sizeof v) != sizeof v) _exit(3);
            }
        }
        close(fds[1]);
        int v = 0;
        if (read(fds[0], &v, sizeof v) == sizeof v) last = v, ++t.reportedSaves;
        usleep(std::uniform_int_distribution<int>(0, 20000)(rng));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        while (read(fds[0], &v, sizeof v) == sizeof v) last = v, ++t.reportedSaves;
        close(fds[0]);
        ++t.kills;
        LogCapture log;
        auto c = MakeLocalLeaderboard(folder, "reader", BoardDay);
        LeaderboardScoreData page;
        if (SignIn(*c)) {
            c->LoadScores("board", LeaderboardStart::TopScores, 1, LeaderboardCollection::Public,
                          LeaderboardTimeSpan::AllTime, [&](LeaderboardScoreData d) { page = std::move(d); });
            c->Poll();
        }
        if (page.scores.empty() || page.scores[0].value < last) ++t.lost;
        if (log.Count(LogLevel::Error) > 0) ++t.setAside;
    }
}

// Soak: ride after ride through the game on one data folder, the simulated human at the reins
// (so some rides are lost), and after each run the disk must hold what the report said.
struct SoakTally {
    int runs = 0, rides = 0, won = 0, crashes = 0, badStatus = 0, mismatches = 0;
};
int ReportedInt(const std::string& out, const std::string& label) {
    const size_t at = out.rfind(label);
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + label.size());
}
void Soak(int n, const fs::path& work, SoakTally& t) {
    const fs::path save = work / "soak";
    int progress = 0;  // the highest level won so far, as the store numbers it
    for (int i = 0; i < n; ++i) {
        const Run r = Shell("env -u DISPLAY -u WAYLAND_DISPLAY '" + Binary().string() +
                            "' --headless --offline --autopilot=human --seed " + std::to_string(i + 1) +
                            " --data-dir '" + save.string() + "'");
        ++t.runs;
        if (r.status >= 128) {
            ++t.crashes;
            continue;
        }
        if (r.status != 0) {
            ++t.badStatus;
            continue;
        }
        const bool won = r.out.find(": COMPLETE\n") != std::string::npos;
        if (won || r.out.find(": FAILED\n") != std::string::npos) ++t.rides;
        int chapter = 0, level = 0;
        const size_t head = r.out.find("Chapter ");
        if (won && head != std::string::npos &&
            std::sscanf(r.out.c_str() + head, "Chapter %d, level %d", &chapter, &level) == 2)
            progress = std::max(progress, (chapter - 1) * 10 + level);
        if (won) ++t.won;
        const int balance = ReportedInt(r.out, "cash balance  ");
        auto s = SettingsStore::Open(save);
        if (balance < 0 || s->GetInt("cash", 0) != balance || s->GetInt("levels_played", 0) != progress)
            ++t.mismatches;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int mutations = argc > 1 ? std::atoi(argv[1]) : 3000;
    const int stores = argc > 2 ? std::atoi(argv[2]) : 300;
    const int kills = argc > 3 ? std::atoi(argv[3]) : 100;
    const int soakRuns = argc > 4 ? std::atoi(argv[4]) : 100;
    Log::SetEchoToStderr(false);
    std::string tmpl = (fs::canonical("/proc/self/exe").parent_path() / "tmp").string();
    fs::create_directories(tmpl);
    tmpl += "/reliability-XXXXXX";
    if (!mkdtemp(tmpl.data())) return 1;
    const fs::path work = tmpl;
    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    std::printf("seed %u\n", seed);

    Tally inProcess;
    DataFilesInProcess(mutations, rng, inProcess);
    std::printf("mutated data files, read in process: %d (%d accepted, %d refused); crashes 0 (the run "
                "finished), refusals without the file and field %d, reads over 0.5 s %d (slowest %.3f s)\n",
                inProcess.cases, inProcess.accepted, inProcess.refused, inProcess.unclear, inProcess.slow,
                inProcess.slowest);

    if (fs::exists(Binary())) {
        Tally game;
        DataFilesThroughTheGame(std::max(30, mutations / 50), rng, work, game);
        std::printf("mutated data files, through the game: %d runs (%d rode, %d refused with exit 3); crashes %d, "
                    "refusals not naming the file or with another status %d\n",
                    game.cases, game.accepted, game.refused, game.crashes, game.unclear);
    }

    StoreTally settings, board;
    DamagedFiles(stores, rng, work, "settings.db", Settings, DamageBytes, SettingsIntact, settings);
    std::printf("damaged settings stores: %d (%d read back whole, %d set aside, %d of them byte-exact, %d with "
                "other than one line); silent losses %d\n",
                settings.cases, settings.intact, settings.setAside, settings.setAsideExact, settings.extraLines,
                settings.silentLoss);
    DamagedFiles(std::max(1, stores / 3), rng, work, "leaderboard.db", Leaderboard, DamageBytes, LeaderboardIntact,
                 board);
    std::printf("damaged leaderboards: %d (%d read back whole, %d set aside, %d of them byte-exact, %d with other "
                "than one line); silent losses %d\n",
                board.cases, board.intact, board.setAside, board.setAsideExact, board.extraLines, board.silentLoss);

    SideTally sideSettings, sideBoard;
    SideFiles(std::max(6, stores / 5), rng, work, "settings.db", "UPDATE settings SET value = value + 1; UPDATE settings SET value = value - 1", Settings,
              OtherSettings, SettingsIntact, sideSettings);
    SideFiles(std::max(6, stores / 10), rng, work, "leaderboard.db", "UPDATE scores SET best_score = best_score + 1; UPDATE scores SET best_score = best_score - 1",
              Leaderboard, OtherLeaderboard, LeaderboardIntact, sideBoard);
    for (const auto& [name, t] : {std::pair{"settings stores", sideSettings}, std::pair{"leaderboards", sideBoard}})
        std::printf("side files that are not their own beside intact %s: %d (%d read back whole, %d side files set "
                    "aside byte-exact, %d files set aside as damaged); progress hidden or lost %d\n",
                    name, t.cases, t.intact, t.setAsideExact, t.fileSetAside, t.hidden);

    KillTally k;
    Kills(kills, rng, work, k);
    std::printf("SIGKILLs while saving: %d (%d saves reported); reported saves lost %d, stores set aside %d\n", k.kills,
                k.reportedSaves, k.lost, k.setAside);
    KillTally bk;
    BoardKills(std::max(1, kills / 2), rng, work, bk);
    std::printf("SIGKILLs while storing scores: %d (%d scores reported); reported scores lost %d, opens with an error "
                "line %d\n",
                bk.kills, bk.reportedSaves, bk.lost, bk.setAside);

    if (fs::exists(Binary())) {
        // Two games started together on one folder: one rides, the other is refused; the cash on
        // disk is what the rides that ran paid, never less.
        int trials = 10, refused = 0, lost = 0, bothRan = 0;
        for (int i = 0; i < trials; ++i) {
            const fs::path save = work / ("two-" + std::to_string(i));
            const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY '" + Binary().string() +
                                    "' --headless --offline --data-dir '" + save.string() + "'";
            const Run r = Shell("(" + cmd + " > " + save.string() + ".a 2>&1; echo \"a $?\") & (" + cmd + " > " +
                                save.string() + ".b 2>&1; echo \"b $?\") & wait");
            const int sixes = (r.out.find("a 6") != std::string::npos) + (r.out.find("b 6") != std::string::npos);
            const int zeros = (r.out.find("a 0") != std::string::npos) + (r.out.find("b 0") != std::string::npos);
            refused += sixes;
            if (zeros == 2) ++bothRan;  // one finished before the other began: no overlap
            auto s = SettingsStore::Open(save);
            // Each ride that ran wins level 1 or 2 from a fresh folder: 400, then 600 more.
            const int cash = s->GetInt("cash", 0);
            const int expected = zeros == 2 ? 1000 : zeros == 1 ? 400 : 0;
            if (cash != expected) ++lost;
        }
        std::printf("two games on one data folder: %d trials, %d refused (exit 6), %d without overlap; lost or "
                    "mixed updates %d\n",
                    trials, refused, bothRan, lost);

        // A full disk: files may not grow past 1 KiB, so the first save cannot be written.
        int full = 0, reported = 0;
        for (int i = 0; i < 3; ++i) {
            const fs::path save = work / ("full-" + std::to_string(i));
            const Run r = Shell("(trap '' XFSZ; ulimit -f 1; env -u DISPLAY -u WAYLAND_DISPLAY '" + Binary().string() +
                                "' --headless --offline --data-dir '" + save.string() + "')");
            ++full;
            if (r.status == 5 && r.out.find("PROGRESS NOT SAVED") != std::string::npos) ++reported;
        }
        std::printf("full disk: %d runs, %d reported \"PROGRESS NOT SAVED\" with exit 5\n", full, reported);

        SoakTally soak;
        Soak(soakRuns, work, soak);
        std::printf("soak: %d runs on one folder, %d rides (%d won); crashes %d, other exit statuses %d, cash or progress on "
                    "disk not as reported %d\n",
                    soak.runs, soak.rides, soak.won, soak.crashes, soak.badStatus, soak.mismatches);
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    return 0;
}
