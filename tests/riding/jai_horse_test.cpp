// The waypoint runner in a tiny ride: a level controller with its ride display, a path of waypoints
// and a runner on the horse. The level ending is what a player sees of the runner.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "common/stored_keys.h"
#include "levelplay/game_manager.h"
#include "levelplay/game_ui.h"
#include "levelplay/j_way_point.h"
#include "levelplay/level_complete_ui.h"
#include "platform/runtime.h"
#include "platform/store.h"
#include "platform/ui_text.h"
#include "common/stored_keys.h"
#include "riding/jai_horse.h"

namespace {

// Builds the little of a level that an ending needs: a disabled controller with one level, a ride
// display with its labels, and a hidden level-complete panel. Tests link waypoints with Path,
// attach a JAIHorse with Runner, step frames and read the outcome from isGameOver.
class WaypointRunner : public ::testing::Test {
protected:
    void SetUp() override {
        GameManager::ResetStatics();
        GameUI::ResetStatics();
        // The ending raises this stored count, so it has to start absent for the expected 1 to
        // hold.
        Store::DeleteKey(StoredKeys::kLevelsPlayed);
        GameManager::LevelNo = 1;

        // The controller is kept from setting a course up: only its ending is under test.
        auto* referee = GameObject::Create("GameManager");
        game = referee->AddComponent<GameManager>();
        game->SetEnabled(false);
        game->levelsData.resize(1);
        GameManager::instance = game;

        auto* hud = GameObject::Create("GameUI");
        auto* ui = hud->AddComponent<GameUI>();
        ui->cashLabel = hud->AddComponent<Text>();
        auto label = [&](const char* name) { return GameObject::Create(name, &hud->transform())->AddComponent<Text>(); };
        ui->penaltiesLabel = label("penalties");
        ui->hurdlesLabel = label("hurdles");
        ui->timeLabel = label("time");
        auto* panel = GameObject::Create("LevelComplete", &hud->transform());
        ui->levelCompleteUI = panel->AddComponent<LevelCompleteUI>();
        panel->SetActive(false);
        GameUI::instance = ui;

        horse = GameObject::Create("horse");
    }
    // Runs before the fixture's members are destroyed, so the statics are reset while the runtime
    // still exists.
    void TearDown() override {
        GameManager::ResetStatics();
        GameUI::ResetStatics();
        Store::DeleteKey(StoredKeys::kLevelsPlayed);
    }

    // Waypoints linked in the given order, each with the given radius.
    std::vector<JWayPoint*> Path(std::vector<Vector3> points, float radius = 1.0f) {
        std::vector<JWayPoint*> out;
        for (Vector3 p : points) {
            auto* go = GameObject::Create("waypoint");
            go->transform().SetPosition(p);
            auto* w = go->AddComponent<JWayPoint>();
            w->stopingDistance = radius;
            // The previous point is linked to this one, so the last keeps next unset, which is how
            // a path ends.
            if (!out.empty()) out.back()->next = go;
            out.push_back(w);
        }
        return out;
    }
    JAIHorse* Runner(JWayPoint* first) {
        auto* r = horse->AddComponent<JAIHorse>();
        r->wayPoint = first;
        return r;
    }
    bool Completed() const { return game->isGameOver; }
    bool RunnerGone() const { return horse->GetComponent<JAIHorse>() == nullptr; }

    Runtime rt;
    GameManager* game = nullptr;
    GameObject* horse = nullptr;
};

TEST_F(WaypointRunner, OnePointPathCompletesOnTheFrameAfterItIsReachedAndRemovesTheRunner) {
    auto path = Path({{0.5f, 0, 0}});
    JAIHorse* runner = Runner(path[0]);
    // The horse at the origin is 0.5 from the point, inside the radius of 1. This frame only
    // clears the waypoint; the next one finds none left, completes the level and removes the
    // component but not the horse.
    rt.Frame(0.02);
    EXPECT_FALSE(runner->wayPoint);
    EXPECT_FALSE(Completed());
    EXPECT_FALSE(RunnerGone());

    rt.Frame(0.02);
    EXPECT_TRUE(Completed());
    EXPECT_TRUE(RunnerGone());
    EXPECT_FALSE(horse->destroyed());
    EXPECT_EQ(Store::GetInt(StoredKeys::kLevelsPlayed, 0), 1);
}

struct ReachCase {
    Vector3 horseAt;
    Vector3 waypointAt;
    float radius;
    bool reached;
};
void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.horseAt.x << "," << c.horseAt.y << "," << c.horseAt.z << " to " << c.waypointAt.x << "," << c.waypointAt.y << "," << c.waypointAt.z << " r=" << c.radius; }
class WaypointReach : public WaypointRunner, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(WaypointReach, CountsOnlyStrictlyWithinTheRadiusInThreeDimensions) {
    const ReachCase c = GetParam();
    horse->transform().SetPosition(c.horseAt);
    // The second point is far out of reach, so the runner stops there and three frames can't end
    // the path. Which point it holds tells whether the first one counted.
    auto path = Path({c.waypointAt, {1000, 0, 0}}, c.radius);
    JAIHorse* runner = Runner(path[0]);
    for (int i = 0; i < 3; ++i) rt.Frame(0.02);
    EXPECT_EQ(runner->wayPoint.get(), c.reached ? path[1] : path[0]);
}

// Distances by case: 3 and 4 give exactly 5, refused; 3 and 3.99 give about 4.99, accepted; 1.5 in
// height against a radius of 2, accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaypointReach,
    ::testing::Values(ReachCase{{0, 0, 0}, {3, 4, 0}, 5, false},       // exactly on the radius
                      ReachCase{{0, 0, 0}, {3, 3.99f, 0}, 5, true},    // just inside
                      ReachCase{{2, 0, 2}, {2, 0, 2}, 0, false},       // a radius of 0 is never reached
                      ReachCase{{0, 0, 0}, {0, 5, 0}, 2, false},       // straight below a high point
                      ReachCase{{0, 3.5f, 0}, {0, 5, 0}, 2, true}));  // within its radius in height

TEST_F(WaypointRunner, RadiusZeroPathNeverCompletes) {
    // The horse stands right on the point, but 0 is not less than 0, so the runner keeps waiting
    // through all 50 frames.
    Runner(Path({{0, 0, 0}}, 0.0f)[0]);
    for (int i = 0; i < 50; ++i) rt.Frame(0.02);
    EXPECT_FALSE(Completed());
    EXPECT_FALSE(RunnerGone());
}

TEST_F(WaypointRunner, PassesOneWaypointPerFrameInChainOrder) {
    // The horse stands on the second and third points; the first is far away.
    auto path = Path({{50, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    JAIHorse* runner = Runner(path[0]);
    // Standing on later points doesn't count while the first is still due, so nothing is skipped.
    for (int i = 0; i < 3; ++i) rt.Frame(0.02);
    EXPECT_EQ(runner->wayPoint.get(), path[0]);

    horse->transform().SetPosition({50, 0, 0});
    rt.Frame(0.02);
    EXPECT_EQ(runner->wayPoint.get(), path[1]);
    horse->transform().SetPosition({0, 0, 0});
    // Points two and three share this spot and still take a frame each; the level ends one frame
    // after the last is passed.
    rt.Frame(0.02);
    EXPECT_EQ(runner->wayPoint.get(), path[2]);
    rt.Frame(0.02);
    EXPECT_FALSE(runner->wayPoint);
    EXPECT_FALSE(Completed());
    rt.Frame(0.02);
    EXPECT_TRUE(Completed());
}

TEST_F(WaypointRunner, UnsetWaypointCompletesOnTheVeryFirstFrame) {
    // No frame is spent reaching a point, so the ending comes one frame sooner than on a one-point
    // path.
    Runner(nullptr);
    rt.Frame(0.02);
    EXPECT_TRUE(Completed());
    EXPECT_TRUE(RunnerGone());
}

TEST_F(WaypointRunner, NextWithoutAWaypointEndsThePath) {
    auto path = Path({{0, 0, 0}});
    // An object without a JWayPoint leaves the runner with no waypoint, just as an unset next
    // does.
    path[0]->next = GameObject::Create("scenery");
    JAIHorse* runner = Runner(path[0]);
    rt.Frame(0.02);
    EXPECT_FALSE(runner->wayPoint);
    rt.Frame(0.02);
    EXPECT_TRUE(Completed());
}

TEST_F(WaypointRunner, DestroyedWaypointCountsAsTheEndOfThePath) {
    auto path = Path({{100, 0, 0}, {200, 0, 0}});
    Runner(path[0]);
    rt.Frame(0.02);
    // The runner is still 100 away and path[1] still exists, but it doesn't jump ahead to it:
    // losing the current point ends the path.
    Object::Destroy(path[0]->gameObject());
    rt.Frame(0.02);
    EXPECT_TRUE(Completed());
    EXPECT_TRUE(RunnerGone());
}

}  // namespace
