// The replay of a whole autopilot round, watched from outside the recording: the horse's place at
// every fixed step, its take-offs, the jump guide moving on at each fence and every bar that fell,
// in the ride and then in its replay. Also the ghost of a won level and what damage to a kept
// round does (nothing to progress).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/game_setup.h"
#include "levelplay/fence_number.h"
#include "levelplay/game_manager.h"
#include "levelplay/game_ui.h"
#include "levelplay/ghost_rider.h"
#include "levelplay/hurdle.h"
#include "levelplay/level_complete_ui.h"
#include "levelplay/level_fail_ui.h"
#include "levelplay/navigation_guide.h"
#include "levelplay/ride_recorder.h"
#include "levelplay/ride_replay.h"
#include "levelplay/round_archive.h"
#include "platform/horse.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/scenes.h"
#include "platform/store.h"
#include "platform/objects.h"
#include "platform/ui_text.h"
#include "common/stored_keys.h"
#include "shell/scene_loader.h"
#include "support/game_fixture.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {
constexpr double kFrame = 1.0 / 60.0;

// What the world shows at each fixed step, from the start button on (or from a replay's start).
class StepProbe : public Component {
public:
    bool watching = false;
    // Watching a replay: each of its steps once, by its own count.
    const RideReplay* replay = nullptr;
    std::vector<Vector3> path;
    std::vector<int> takeOffs;
    std::vector<int> guideMoves;  // steps at which the jump guide moved on
    std::map<std::pair<int, int>, int> barsDown;  // (fence, bar) -> step it was first seen down

    void FixedUpdate() override {
        GameManager* game = GameManager::instance;
        if (!game || !game->rider) return;
        // As the recording does: from the first step after the start button.
        if (!watching || (!replay && !game->timerStarted())) return;
        if (replay && (!replay->playing() || replay->step() != static_cast<int>(path.size()))) return;
        const int step = static_cast<int>(path.size());
        const Locomotion* legs = game->rider->GetComponent<Locomotion>();
        path.push_back(legs->transform().position());
        if (legs->isAirborne() && !wasAirborne_) takeOffs.push_back(step);
        wasAirborne_ = legs->isAirborne();
        GameObject* target = NavigationGuide::Instance ? NavigationGuide::Instance->currentHurdle.get() : nullptr;
        if (seen_ && target != lastTarget_) guideMoves.push_back(step);
        lastTarget_ = target;
        seen_ = true;
        const Level& level = game->currentLevel();
        for (size_t f = 0; f < level.hurdles.size(); ++f) {
            int bar = 0;
            for (Transform* child : level.hurdles[f]->transform().children()) {
                const Rigidbody* body = child->gameObject()->GetComponent<Rigidbody>();
                if (!body || !body->fallOnFirstContact) continue;
                if (body->hasFallen()) barsDown.try_emplace({static_cast<int>(f), bar}, step);
                ++bar;
            }
        }
    }

private:
    bool wasAirborne_ = false;
    bool seen_ = false;
    GameObject* lastTarget_ = nullptr;
};

bool PanelShown() {
    GameUI* ui = GameUI::instance;
    return ui && ((ui->levelCompleteUI && ui->levelCompleteUI->gameObject()->activeSelf()) ||
                  (ui->levelFailUI && ui->levelFailUI->gameObject()->activeSelf()));
}

class Replay : public ::testing::Test {
protected:
    Replay() { Log::SetEchoToStderr(false); }
    ~Replay() override { Log::SetEchoToStderr(true); }

    void OpenRide(GameSetup& game, int level) {
        if (SceneManager::activeSceneName() == "PlayScene") {
            SceneLoader::LoadScene("Home");
            while (SceneManager::activeSceneName() != "Home") game.Frame(kFrame);
        }
        GameManager::ChapterNo = 1;
        GameManager::LevelNo = level;
        SceneLoader::LoadScene("PlayScene");
        while (SceneManager::activeSceneName() != "PlayScene") game.Frame(kFrame);
    }
    // Rides to the result panel with the autopilot; the probe watches from the start button on.
    StepProbe* Ride(GameSetup& game, int level, bool jump) {
        OpenRide(game, level);
        GameObject::Create("Autopilot")->AddComponent<Autopilot>()->jump = jump;
        StepProbe* probe = GameObject::Create("Probe")->AddComponent<StepProbe>();
        probe->watching = true;
        for (int f = 0; f < 60 * 200 && !PanelShown(); ++f) game.Frame(kFrame);
        EXPECT_TRUE(PanelShown());
        return probe;
    }
    TempFolder data;
};

class ReplayOfRound : public Replay, public ::testing::WithParamInterface<bool> {};

TEST_P(ReplayOfRound, FollowsTheRecordedPathAndReproducesEveryFence) {
    auto game = game_test::MakeGame(data.path());
    ASSERT_TRUE(game);
    const bool jump = GetParam();
    StepProbe* ride = Ride(*game, 1, jump);
    // Past the recording's tail, which ends before the panel shows.
    for (int f = 0; f < 30; ++f) game->Frame(kFrame);
    const RideRecording* round = RideRecorder::instance->round();
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->completed, jump);
    if (!jump) EXPECT_FALSE(ride->barsDown.empty()) << "a rider who never jumps knocks bars";
    ASSERT_GE(static_cast<int>(ride->path.size()), round->steps);
    ride->watching = false;

    StepProbe* probe = GameObject::Create("ReplayProbe")->AddComponent<StepProbe>();
    RideReplay* replay = FindObjectOfType<RideReplay>();
    ASSERT_NE(replay, nullptr);
    probe->replay = replay;
    probe->watching = true;
    game->Frame(kFrame);  // the probe starts: from now on it sees every step
    replay->Play();
    ASSERT_TRUE(replay->playing());
    EXPECT_FALSE(PanelShown()) << "the result panel steps aside for the replay";
    // The replay's first pose is set at once, before any step the probe sees.
    probe->FixedUpdate();
    for (int f = 0; f < 60 * 200 && replay->playing(); ++f) game->Frame(kFrame);
    EXPECT_FALSE(replay->playing());
    EXPECT_TRUE(PanelShown()) << "closing the replay brings the panel back";

    ASSERT_EQ(static_cast<int>(probe->path.size()), round->steps);
    float worst = 0;
    size_t worstAt = 0;
    for (size_t i = 0; i < probe->path.size(); ++i)
        if (const float d = Vector3::Distance(probe->path[i], ride->path[i]); d > worst) {
            worst = d;
            worstAt = i;
        }
    EXPECT_LE(worst, 0.05f) << "at step " << worstAt << " of " << probe->path.size();
    auto before = [&](const std::vector<int>& steps) {
        std::vector<int> kept;
        for (int s : steps)
            if (s < round->steps) kept.push_back(s);
        return kept;
    };
    EXPECT_EQ(before(probe->takeOffs), before(ride->takeOffs));
    EXPECT_EQ(before(probe->guideMoves), before(ride->guideMoves));
    std::map<std::pair<int, int>, int> rideBars;
    for (const auto& [bar, step] : ride->barsDown)
        if (step < round->steps) rideBars[bar] = step;
    EXPECT_EQ(probe->barsDown, rideBars);
}

INSTANTIATE_TEST_SUITE_P(Rounds, ReplayOfRound, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Clean" : "RunThroughEveryFence"; });

TEST_F(Replay, PausesAndSkipsToTheNextFence) {
    auto game = game_test::MakeGame(data.path());
    ASSERT_TRUE(game);
    Ride(*game, 1, true);
    RideReplay* replay = FindObjectOfType<RideReplay>();
    replay->Play();
    for (int f = 0; f < 10; ++f) game->Frame(kFrame);
    // The replay rides to the first fence, and its number board says it is the next one again.
    const Ref<GameObject>& first = GameManager::instance->currentLevel().hurdles.front();
    const FenceNumber* board = first->transform().Find("NumberBoard")->gameObject()->GetComponent<FenceNumber>();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->highlighted());
    replay->TogglePause();
    const int held = replay->step();
    for (int f = 0; f < 30; ++f) game->Frame(kFrame);
    EXPECT_EQ(replay->step(), held) << "a paused replay stands still";
    replay->TogglePause();
    replay->Skip();
    const int firstFence = RideRecorder::instance->round()->EnteredAt(0);
    const int lead = static_cast<int>(replay->skipLead / RideRecorder::instance->round()->stepSeconds);
    EXPECT_EQ(replay->step(), firstFence - lead - 1);
    replay->Close();
    EXPECT_FALSE(replay->playing());
    EXPECT_TRUE(PanelShown());
    game->Frame(kFrame);
    EXPECT_FALSE(board->highlighted()) << "the ride is over again";
}

TEST_F(Replay, AWonLevelIsRiddenAgainBesideItsGhostWhichTouchesNothing) {
    auto game = game_test::MakeGame(data.path());
    ASSERT_TRUE(game);
    Ride(*game, 1, true);
    for (int f = 0; f < 30; ++f) game->Frame(kFrame);
    ASSERT_TRUE(fs::exists(data.path() / RoundArchive::FileName(1)));

    OpenRide(*game, 1);
    GameObject::Create("Autopilot")->AddComponent<Autopilot>();
    GhostRider* ghost = FindObjectOfType<GhostRider>();
    ASSERT_NE(ghost, nullptr);
    bool rode = false, split = false;
    int penalties = 0;
    for (int f = 0; f < 60 * 200 && !PanelShown(); ++f) {
        game->Frame(kFrame);
        rode = rode || ghost->riding();
        if (ghost->splitLabel && ghost->splitLabel->gameObject()->activeSelf()) {
            split = true;
            const std::string& text = ghost->splitLabel->text;
            EXPECT_TRUE(text.ends_with(" s")) << text;
        }
        if (GameManager::instance) penalties = GameManager::instance->penalties;
    }
    EXPECT_TRUE(rode);
    EXPECT_TRUE(split) << "each fence shows the difference to the ghost";
    EXPECT_EQ(penalties, 0) << "the ghost knocks nothing";
    EXPECT_TRUE(GameUI::instance->levelCompleteUI->gameObject()->activeSelf());
}

TEST_F(Replay, NoGhostWhenTheSettingIsOff) {
    auto game = game_test::MakeGame(data.path());
    ASSERT_TRUE(game);
    Ride(*game, 1, true);
    for (int f = 0; f < 30; ++f) game->Frame(kFrame);
    Store::SetInt(StoredKeys::kGhost, 0);
    Store::Save();
    OpenRide(*game, 1);
    GameObject::Create("Autopilot")->AddComponent<Autopilot>();
    GhostRider* ghost = FindObjectOfType<GhostRider>();
    for (int f = 0; f < 60 * 5; ++f) game->Frame(kFrame);
    EXPECT_FALSE(ghost->riding());
    EXPECT_FALSE(ghost->horse->activeSelf());
}

// Damage to a kept round sets that file aside and nothing else: the progress and the cash stay,
// the level is ridden, and a clean win keeps a sound round in its place.
TEST_F(Replay, ADamagedRoundIsSetAsideAloneAndProgressStays) {
    {
        auto game = game_test::MakeGame(data.path());
        ASSERT_TRUE(game);
        Ride(*game, 1, true);
        for (int f = 0; f < 30; ++f) game->Frame(kFrame);
    }
    const fs::path kept = data.path() / RoundArchive::FileName(1);
    ASSERT_TRUE(fs::exists(kept));
    {
        std::fstream f(kept, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(40);
        f.put('\x5a');
    }
    auto game = game_test::MakeGame(data.path());
    ASSERT_TRUE(game);
    const int progress = Store::GetInt(StoredKeys::kLevelsPlayed, 0);
    const int cash = Store::GetInt(StoredKeys::kCash, 0);
    EXPECT_EQ(progress, 1);
    LogCapture log;
    OpenRide(*game, 1);
    for (int f = 0; f < 10; ++f) game->Frame(kFrame);
    int damageLines = 0;
    for (const LogLine& line : log.lines())
        if (line.text.find("is damaged") != std::string::npos) ++damageLines;
    EXPECT_EQ(damageLines, 1);
    EXPECT_FALSE(fs::exists(kept));
    bool setAside = false;
    for (const auto& entry : fs::directory_iterator(data.path()))
        setAside = setAside || entry.path().filename().string().starts_with(RoundArchive::FileName(1) + ".damaged-");
    EXPECT_TRUE(setAside);
    EXPECT_EQ(Store::GetInt(StoredKeys::kLevelsPlayed, 0), progress);
    EXPECT_EQ(Store::GetInt(StoredKeys::kCash, 0), cash);
    EXPECT_FALSE(FindObjectOfType<GhostRider>()->riding());
}
}  // namespace
