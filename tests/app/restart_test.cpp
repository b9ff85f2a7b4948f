// Every key the game stores survives a real restart. The first game does one thing by taps, in a
// process of its own that then ends at once, as a phone's system ends an app: no destructor, no
// scene torn down, nothing run after the tap. The real game, started again on the same folder,
// shows what it finds. A write that is never followed by its save is lost here, even where a later
// save of another key would have carried it along in a longer session.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/game_setup.h"
#include "app/ride_report.h"
#include "common/stored_keys.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "platform/store.h"
#include "platform/ui_input.h"
#include "platform/ui_rect_transform.h"
#include "progression/cash_bank.h"
#include "support/game_process.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

GameObject* FindIn(const Transform& t, const std::string& name) {
    for (Transform* c : t.children()) {
        if (c->gameObject()->name() == name) return c->gameObject();
        if (GameObject* g = FindIn(*c, name)) return g;
    }
    return nullptr;
}

struct RestartCase {
    const char* name;
    void (*before)(SettingsStore& store);      // what the folder holds first; nullptr: a first launch
    std::vector<std::string> taps;             // "Panel/Object", in order, once the home menu shows
    bool rideLevelOne;                         // then ride level 1 through the menu
    std::vector<std::string> shows;            // lines of the next run's player summary
    void (*holds)(SettingsStore& store);       // the keys in the file
};
void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }

// The first game, in a process that ends right after `c`'s taps. Returns what went wrong, or, for a
// ride, the summary line its progress and cash must give.
std::string FirstGame(const fs::path& folder, const RestartCase& c) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        auto say = [&](const std::string& s) {
            if (write(fds[1], s.data(), s.size()) < 0) _exit(3);
            _exit(0);  // ended as the system ends an app
        };
        Log::SetEchoToStderr(false);
        GameSetup::Settings settings;
        settings.dataDir = folder.string();
        std::string error;
        auto game = GameSetup::Create(settings, error);
        if (!game) say("ERROR: " + error);
        if (!SceneManager::LoadSceneNow("Home")) say("ERROR: no home scene");
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) game->Frame(RideReport::kFrameTime);
        };
        frames(150);  // past the start-up overlay
        for (const std::string& path : c.taps) {
            const size_t slash = path.find('/');
            GameObject* panel = SceneManager::activeScene()->Find(path.substr(0, slash));
            GameObject* go = panel && panel->activeInHierarchy() ? FindIn(panel->transform(), path.substr(slash + 1)) : nullptr;
            if (!go || !go->activeInHierarchy()) say("ERROR: " + path + " is not on screen");
            UiInput::TapOn(game->input, *go->GetComponent<RectTransform>());
            frames(3);
        }
        if (c.rideLevelOne) {
            RideOptions o;
            o.throughMenu = true;
            const auto r = RideReport::Ride(*game, 1, 1, o, error);
            if (!r || !r->completed) say("ERROR: level 1 was not won " + error);
            say("Player: 1 of 30 levels won, cash " + std::to_string(CashBank::AccountBalance()));
        }
        say("");
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "ERROR: the first game ended with status " + std::to_string(status);
    return out;
}

const std::string kTutorial = "TutorialPanel/CloseButton";
const std::string kSettings = "MainMenu/SettingsButton";

void TutorialSeen(SettingsStore& s) { s.SetInt(StoredKeys::kTutorial, 1); }

const RestartCase kCases[] = {
    {"TheTutorialClosed", nullptr, {kTutorial}, false, {"tutorial      seen", "steering tilt"},
     [](SettingsStore& s) {
         EXPECT_EQ(s.GetInt(StoredKeys::kTutorial, 0), 1);
         EXPECT_TRUE(s.HasKey(StoredKeys::kUseAccelerometer)) << "a first run steers by tilt";
     }},
    {"SteeringByButtons", nullptr, {kTutorial, kSettings, "SettingsPanel/Steering buttons"}, false, {"steering buttons"},
     [](SettingsStore& s) {
         EXPECT_TRUE(s.HasKey(StoredKeys::kUseButtons));
         EXPECT_FALSE(s.HasKey(StoredKeys::kUseAccelerometer));
     }},
    {"SteeringBySlider", nullptr, {kTutorial, kSettings, "SettingsPanel/Steering slider"}, false, {"steering slider"},
     [](SettingsStore& s) {
         EXPECT_FALSE(s.HasKey(StoredKeys::kUseButtons));
         EXPECT_FALSE(s.HasKey(StoredKeys::kUseAccelerometer));
     }},
    {"SteeringByTilt",
     [](SettingsStore& s) {
         TutorialSeen(s);
         s.SetInt(StoredKeys::kUseButtons, 1);
     },
     {kSettings, "SettingsPanel/Steering tilt"}, false, {"steering tilt"},
     [](SettingsStore& s) {
         EXPECT_TRUE(s.HasKey(StoredKeys::kUseAccelerometer));
         EXPECT_FALSE(s.HasKey(StoredKeys::kUseButtons));
     }},
    {"MusicOff", TutorialSeen, {kSettings, "SettingsPanel/Music"}, false, {"music off, effects on"},
     [](SettingsStore& s) { EXPECT_EQ(s.GetFloat(StoredKeys::kVolMusic, 0.f), -80.f); }},
    {"EffectsOff", TutorialSeen, {kSettings, "SettingsPanel/Effects"}, false, {"music on, effects off"},
     [](SettingsStore& s) { EXPECT_EQ(s.GetFloat(StoredKeys::kVolSfx, 0.f), -80.f); }},
    {"GraphicsLow", TutorialSeen, {kSettings, "SettingsPanel/Quality Low"}, false, {"graphics low"},
     [](SettingsStore& s) { EXPECT_EQ(s.GetInt(StoredKeys::kQualityLevel, 1), 0); }},
    {"ARiderBought",
     [](SettingsStore& s) {
         TutorialSeen(s);
         s.SetInt(StoredKeys::kCash, 2000);
     },
     {"MainMenu/PlayButton", "HorsePanel/ChooseButton", "RiderPanel/NextButton", "RiderPanel/BuyButton"}, false,
     {"Player: 0 of 30 levels won, cash 500", "riders owned  Ada, Rafael"},
     [](SettingsStore& s) {
         EXPECT_EQ(s.GetInt(StoredKeys::kCash, 0), 500);
         EXPECT_TRUE(s.HasKey(StoredKeys::RiderKey(1)));
     }},
    {"ALevelWon", TutorialSeen, {}, true, {},
     [](SettingsStore& s) {
         EXPECT_EQ(s.GetInt(StoredKeys::kLevelsPlayed, 0), 1);
         EXPECT_GT(s.GetInt(StoredKeys::kCash, 0), 0);
     }},
};

class Restart : public ::testing::TestWithParam<RestartCase> {
protected:
    void SetUp() override {
        if (!fs::exists(game_test::GameBinary())) GTEST_SKIP() << "the game executable is not built beside the tests";
    }
    TempFolder folder{"cr-restart"};
};

TEST_P(Restart, WhatTheFirstGameStoredIsWhatTheNextOneShows) {
    const RestartCase& c = GetParam();
    if (c.before) {
        auto s = SettingsStore::Open(folder.path());
        c.before(*s);
        ASSERT_TRUE(s->Save());
    }
    const std::string said = FirstGame(folder.path(), c);
    ASSERT_EQ(said.find("ERROR"), std::string::npos) << said;
    std::vector<std::string> shows = c.shows;
    if (!said.empty()) shows.push_back(said);

    const game_test::GameRun next =
        game_test::RunGameBinary("--headless --offline --frames 1 --data-dir '" + folder.path().string() + "'");
    const std::string summary = next.out.substr(0, next.out.find("\nChapter "));
    for (const std::string& line : shows) EXPECT_NE(summary.find(line), std::string::npos) << line << " in:\n" << summary;
    Log::SetEchoToStderr(false);
    c.holds(*SettingsStore::Open(folder.path()));
    Log::SetEchoToStderr(true);
}

INSTANTIATE_TEST_SUITE_P(Keys, Restart, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
