// Level play on its own: what a frame of a ride costs in the level controller, the jump guide and
// the hurdles, with no physics and no drawing, for courses of 3, 10 and 30 hurdles. Figures are
// read by people, never asserted.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "levelplay/game_manager.h"
#include "levelplay/game_ui.h"
#include "levelplay/hurdle.h"
#include "levelplay/level_complete_ui.h"
#include "levelplay/level_fail_ui.h"
#include "levelplay/j_way_point.h"
#include "levelplay/navigation_guide.h"
#include "levelplay/power_up.h"
#include "platform/audio.h"
#include "platform/horse.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/ui_sprite_renderer.h"
#include "platform/ui_text.h"
#include "shell/audio_manager.h"

namespace {

// Builds by hand a small scene that holds the level controller, guide, hurdles, HUD and audio, so
// that the benchmark can time whole frames of it. The constructor creates the objects, wires them
// together, runs two frames and starts the timer; after that the loop only moves the horse and
// calls Frame. Members are destroyed in reverse order, so the mixer outlives the runtime, and the
// audio manager's pointers to its group stay valid until then.
struct Ride {
    AudioMixer mixer{"Mixer"};
    Runtime rt;
    GameManager* game = nullptr;
    NavigationGuide* guide = nullptr;
    GameObject* horse = nullptr;
    std::vector<Hurdle*> hurdles;

    explicit Ride(int hurdleCount) {
        // The echo setting is process-wide, so the destructor turns it back on; left on here,
        // writing to stderr could end up in the timings.
        Log::SetEchoToStderr(false);
        AudioMixerGroup* group = mixer.AddGroup("Master");
        AudioManager* audio = GameObject::Create("AudioManager")->AddComponent<AudioManager>();
        audio->musicMixerGroup = audio->sfxMixerGroup = group;
        audio->bgmSource = std::make_shared<AudioSource>();
        audio->sfxSource = std::make_shared<AudioSource>();

        GameObject* scenery[2] = {GameObject::Create("Chapter1"), GameObject::Create("Chapter2")};
        horse = GameObject::Create("Horse");
        horse->SetTag("Animal");
        horse->AddComponent<Locomotion>()->SetGear(3);
        GameObject::Create("Saddle", &horse->transform())->AddComponent<Mount>();
        horse->SetActive(false);
        GameObject* rider = GameObject::Create("Rider");
        rider->AddComponent<Rider>();
        rider->SetActive(false);

        Level level;
        // A large limit keeps the countdown running over a great many frames; a short one could
        // end the ride and change what is being timed.
        level.time = 100000;
        for (int i = 0; i < hurdleCount; ++i) {
            GameObject* h = GameObject::Create("Hurdle" + std::to_string(i));
            // Hurdles stand 20 units apart starting at z = 20, so a course of 3 has them at 20, 40
            // and 60.
            h->transform().SetPosition({0, 0, 20.0f * static_cast<float>(i + 1)});
            Hurdle* hurdle = h->AddComponent<Hurdle>();
            GameObject* pickUp = GameObject::Create("PowerUp", &h->transform());
            pickUp->AddComponent<PowerUp>();
            hurdle->powerUp = pickUp;
            h->SetActive(false);
            hurdles.push_back(hurdle);
            level.hurdles.push_back(h);
        }
        GameObject* path = GameObject::Create("Waypoints");
        level.waypoints.push_back(GameObject::Create("Waypoint", &path->transform()));
        level.waypoints.back()->AddComponent<JWayPoint>();

        GameObject* completePanel = GameObject::Create("LevelComplete");
        completePanel->SetActive(false);
        GameObject* failPanel = GameObject::Create("LevelFail");
        failPanel->SetActive(false);
        GameUI* ui = GameObject::Create("HUD")->AddComponent<GameUI>();
        ui->cashLabel = GameObject::Create("Cash")->AddComponent<Text>();
        ui->penaltiesLabel = GameObject::Create("Penalties")->AddComponent<Text>();
        ui->hurdlesLabel = GameObject::Create("Hurdles")->AddComponent<Text>();
        ui->timeLabel = GameObject::Create("Time")->AddComponent<Text>();
        ui->levelCompleteUI = completePanel->AddComponent<LevelCompleteUI>();
        ui->levelFailUI = failPanel->AddComponent<LevelFailUI>();
        ui->pauseUI = GameObject::Create("Pause");

        GameObject* guideObject = GameObject::Create("Guide");
        guide = guideObject->AddComponent<NavigationGuide>();
        guide->jumpIndicator = GameObject::Create("Indicator", &guideObject->transform())->AddComponent<SpriteRenderer>();
        // Needs at least one hurdle: front() on an empty vector is undefined, so hurdleCount must
        // be 1 or more.
        guide->currentHurdle = level.hurdles.front();

        game = GameObject::Create("GameManager")->AddComponent<GameManager>();
        game->chapters = {scenery[0], scenery[1]};
        game->horses = {horse};
        game->riders = {rider};
        // The ten entries are copies that hold the same hurdle and waypoint pointers, so whatever
        // one level does to a hurdle object shows in the others.
        game->levelsData.assign(10, level);
        game->waypoints = path;
        game->chapterUnlockedUI = GameObject::Create("ChapterUnlocked");

        rt.Frame(0.02);  // set-up
        rt.Frame(0.02);  // the guide takes the horse
        game->StartTimer();
    }
    // This body runs before the members are destroyed, so the statics are cleared while the
    // runtime still exists, and the next Ride in the same process starts without them.
    ~Ride() {
        GameManager::ResetStatics();
        GameUI::ResetStatics();
        NavigationGuide::ResetStatics();
        AudioManager::ResetStatics();
        Log::SetEchoToStderr(true);
    }
};

// One 60 Hz frame of riding towards the first hurdle: countdown, guide and hurdles.
void BM_RideFrame(benchmark::State& state) {
    // Built outside the timed loop, so neither the scene nor its set-up frames count towards the
    // figure.
    Ride ride(static_cast<int>(state.range(0)));
    float z = 0;
    for (auto _ : state) {
        z += 0.1f;
        // At 0.1 a frame the horse goes back to the start after about 150 frames and stays some 5
        // units short of the first hurdle at z = 20, so the approach repeats without a jump.
        if (z > 15) z = 0;
        ride.horse->transform().SetPosition({0.5f, 0, z});
        ride.rt.Frame(1.0 / 60.0);
    }
}
BENCHMARK(BM_RideFrame)->Arg(3)->Arg(10)->Arg(30);

}  // namespace

BENCHMARK_MAIN();
