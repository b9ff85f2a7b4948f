#pragma once
// A small ride scene: two chapter environments, two horses and two riders, a course of a few
// hurdles (each with a pick-up and two bars) along +z, a two-point waypoint path, the ride display
// with both result panels, the jump guide and the level controller. The clock is stepped by hand.
#include <gtest/gtest.h>

#include "platform/ui_sprite_renderer.h"
#include "platform/ui_text.h"
#include "scenes/game_scenes.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/stored_keys.h"
#include "levelplay/game_manager.h"
#include "levelplay/game_ui.h"
#include "levelplay/hurdle.h"
#include "levelplay/hurdle_pipe.h"
#include "levelplay/j_way_point.h"
#include "levelplay/level_complete_ui.h"
#include "levelplay/level_fail_ui.h"
#include "levelplay/navigation_guide.h"
#include "levelplay/power_up.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/gameservices.h"
#include "platform/horse.h"
#include "platform/physics.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/store.h"
#include "progression/home_camera.h"
#include "progression/rider_selection.h"
#include "shell/audio_manager.h"
#include "shell/scene_loader.h"

// The selected level's course.
struct Course {
    int hurdles = 3;
    int time = 120;
    int allowedPenalties = 1;
};

class RideFixture : public ::testing::Test {
protected:

    // The sound side of the ride: a live audio manager with its two sources and clips.
    RideFixture() {
        ResetStatics();
        musicGroup = musicMixer.AddGroup("Music");
        sfxGroup = sfxMixer.AddGroup("Sfx");
        GameObject* go = GameObject::Create("AudioManager");
        audio = go->AddComponent<AudioManager>();
        audio->musicMixerGroup = musicGroup;
        audio->sfxMixerGroup = sfxGroup;
        audio->bgmSource = std::make_shared<AudioSource>();
        audio->sfxSource = std::make_shared<AudioSource>();
        audio->bgmSource->clip = SynthesizeClip(SynthKind::Music);
        audio->oh_no = SynthesizeClip(SynthKind::Dismay);
        audio->claps = SynthesizeClip(SynthKind::Applause);
        rt.RegisterScene("Home", [](Scene&) {});
        rt.RegisterScene("PlayScene", [this](Scene&) { BuildObjects(); });
        rt.RegisterTemplate("SceneLoader", [](Scene&) {
            GameObject* loader = GameObject::Create("SceneLoader");
            loader->AddComponent<SceneLoader>();
            return loader;
        });
        rt.RegisterTemplate("Sparkle", [](Scene&) { return GameObject::Create("Sparkle"); });
    }
    ~RideFixture() override { ResetStatics(); }

    static void ResetStatics() {
        ResetGameStatics();
        Store::DeleteKey(StoredKeys::kLevelsPlayed);
        Store::DeleteKey(StoredKeys::kCash);
        Store::Save();
        GameServices::Install(nullptr);
        AudioEngine::Get().ResetForTests();
        Screen::SetSleepTimeout(Screen::SystemSetting);
    }

    // Loads "PlayScene" holding the course; the controller sets it up on the next frame.
    void LoadRide(Course c = {}) {
        course = c;
        ASSERT_TRUE(SceneManager::LoadSceneNow("PlayScene"));
    }
    // Loads the ride and runs its first frame (the set-up).
    void StartRide(Course c = {}) {
        LoadRide(c);
        rt.Frame(kStep);
    }

    // Whole frames of kStep, as many as fit in `seconds`.
    void Run(double seconds) {
        const int frames = static_cast<int>(std::lround(seconds / kStep));
        for (int i = 0; i < frames; ++i) rt.Frame(kStep);
    }

    // What entered is not examined by a hurdle, so any collider of the horse will do.
    void Enter(int hurdle) { hurdles[static_cast<size_t>(hurdle)]->OnTriggerEnter(*horseBody); }
    void TouchBar(int hurdle, int bar = 0) {
        Ref<HurdlePipe>& pipe = bars[static_cast<size_t>(hurdle)][static_cast<size_t>(bar)];
        if (pipe) pipe->OnCollisionEnter(Collision{});
    }
    // Enters every hurdle in riding order, each after the previous one's judgement.
    void JumpAllClean() {
        for (int i = 0; i < course.hurdles; ++i) {
            Enter(i);
            Run(0.5);
        }
    }

    // The horse package's side of the ride.
    void SetGear(int gear) { horse->GetComponent<Locomotion>()->SetGear(gear); }
    static Rider* RiderOf(GameObject* rider) { return rider->GetComponent<Rider>(); }

    static std::string TextOf(const Ref<Text>& label) { return label->text; }
    int Balance() const { return Store::GetInt(StoredKeys::kCash, 0); }
    int StoredProgress() const { return Store::GetInt(StoredKeys::kLevelsPlayed, -1); }
    bool CompleteShown() const { return completePanel->activeSelf(); }
    bool FailShown() const { return failPanel->activeSelf(); }
    std::vector<std::string> PlayedClips() const {
        std::vector<std::string> names;
        for (const PlayEvent& e : AudioEngine::Get().events()) names.push_back(e.clip);
        return names;
    }

    // A physics world for the tests that ride through real contacts; made before the scene loads.
    void UsePhysics() {
        physics = std::make_unique<PhysicsWorld>();
        rt.AddService(physics.get());
    }

    static constexpr double kStep = 0.02;

    // Outlives the runtime, whose objects leave the world as they go.
    std::unique_ptr<PhysicsWorld> physics;
    AudioMixer musicMixer{"MusicMixer"};
    AudioMixer sfxMixer{"SfxMixer"};
    AudioMixerGroup* musicGroup = nullptr;
    AudioMixerGroup* sfxGroup = nullptr;
    Runtime rt;
    AudioManager* audio = nullptr;
    Course course;

    // Ride scene, rebuilt with every load of "PlayScene".
    std::vector<GameObject*> environments;
    std::vector<GameObject*> horses;
    std::vector<GameObject*> riders;
    GameObject* horse = nullptr;  // the horse every test rides: horses[HomeCamera::horseIndex]
    Ref<BoxCollider> horseBody;
    std::vector<GameObject*> hurdleObjects;
    std::vector<Ref<Hurdle>> hurdles;
    std::vector<std::vector<Ref<HurdlePipe>>> bars;
    std::vector<Ref<GameObject>> pickUps;
    GameObject* decoyHurdle = nullptr;  // on another level's course
    Ref<GameObject> waypointPath;
    std::vector<JWayPoint*> waypoints;
    GameObject* chapterUnlocked = nullptr;
    GameObject* pausePanel = nullptr;
    GameObject* completePanel = nullptr;
    GameObject* failPanel = nullptr;
    Ref<Text> cashLabel, penaltiesLabel, hurdlesLabel, timeLabel;
    Ref<Text> completeCash, completeTime, completePenalties;
    Ref<Text> failAllowed, failYours;
    GameUI* ui = nullptr;
    NavigationGuide* guide = nullptr;
    GameObject* guideObject = nullptr;
    SpriteRenderer* indicator = nullptr;
    GameManager* game = nullptr;

private:
    static Ref<Text> Label(const char* name, GameObject* parent = nullptr) {
        GameObject* go = parent ? GameObject::Create(name, &parent->transform()) : GameObject::Create(name);
        return go->AddComponent<Text>();
    }

    void BuildObjects() {
        environments = {GameObject::Create("Chapter1Scenery"), GameObject::Create("Chapter2Scenery")};

        horses.clear();
        riders.clear();
        for (int i = 0; i < 2; ++i) {
            GameObject* h = GameObject::Create("Horse" + std::to_string(i));
            h->SetTag("Animal");
            h->AddComponent<Locomotion>();
            GameObject::Create("Saddle", &h->transform())->AddComponent<Mount>();
            h->SetActive(false);
            horses.push_back(h);
            GameObject* r = GameObject::Create("Rider" + std::to_string(i));
            r->AddComponent<Rider>();
            r->SetActive(false);
            riders.push_back(r);
        }
        horse = horses[static_cast<size_t>(HomeCamera::horseIndex)];
        GameObject* body = GameObject::Create("Body", &horse->transform());
        horseBody = body->AddComponent<BoxCollider>();

        hurdleObjects.clear();
        hurdles.clear();
        bars.clear();
        pickUps.clear();
        Level selected;
        selected.time = course.time;
        selected.allowedPenalties = course.allowedPenalties;
        for (int i = 0; i < course.hurdles; ++i) {
            GameObject* h = GameObject::Create("Hurdle" + std::to_string(i));
            h->transform().SetPosition({0, 0, 20.0f * static_cast<float>(i + 1)});
            Hurdle* hurdle = h->AddComponent<Hurdle>();
            std::vector<Ref<HurdlePipe>> pipes;
            for (int b = 0; b < 2; ++b)
                pipes.push_back(GameObject::Create("Bar" + std::to_string(b), &h->transform())->AddComponent<HurdlePipe>());
            GameObject* pickUp = GameObject::Create("PowerUp", &h->transform());
            pickUp->transform().SetLocalPosition({0, 1.5f, 0});
            pickUp->AddComponent<PowerUp>()->pickupEffect = "Sparkle";
            pickUp->SetActive(i == 0);
            hurdle->powerUp = pickUp;
            h->SetActive(false);
            hurdleObjects.push_back(h);
            hurdles.push_back(hurdle);
            bars.push_back(pipes);
            pickUps.push_back(pickUp);
            selected.hurdles.push_back(h);
        }

        waypointPath = GameObject::Create("Waypoints");
        waypoints.clear();
        for (int i = 0; i < 2; ++i)
            waypoints.push_back(
                GameObject::Create("Waypoint" + std::to_string(i), &waypointPath->transform())->AddComponent<JWayPoint>());
        waypoints[0]->next = waypoints[1]->gameObject();
        // The scene links the last point back to the first; the set-up must end the path there.
        waypoints[1]->next = waypoints[0]->gameObject();
        for (JWayPoint* w : waypoints) selected.waypoints.push_back(w->gameObject());

        decoyHurdle = GameObject::Create("OtherLevelHurdle");
        decoyHurdle->AddComponent<Hurdle>();
        decoyHurdle->SetActive(false);
        Level other;
        other.hurdles.push_back(decoyHurdle);
        other.waypoints.push_back(waypoints[0]->gameObject());

        chapterUnlocked = GameObject::Create("ChapterUnlocked");
        chapterUnlocked->SetActive(false);
        pausePanel = GameObject::Create("Pause");
        pausePanel->SetActive(false);

        completePanel = GameObject::Create("LevelComplete");
        completePanel->SetActive(false);
        LevelCompleteUI* complete = completePanel->AddComponent<LevelCompleteUI>();
        complete->cashLabel = completeCash = Label("Cash", completePanel);
        complete->timeLabel = completeTime = Label("Time", completePanel);
        complete->penaltiesLabel = completePenalties = Label("Penalties", completePanel);

        failPanel = GameObject::Create("LevelFail");
        failPanel->SetActive(false);
        LevelFailUI* fail = failPanel->AddComponent<LevelFailUI>();
        fail->allowedPenaltiesLabel = failAllowed = Label("Allowed", failPanel);
        fail->yourPenaltiesLabel = failYours = Label("Yours", failPanel);

        ui = GameObject::Create("HUD")->AddComponent<GameUI>();
        ui->cashLabel = cashLabel = Label("HudCash");
        ui->penaltiesLabel = penaltiesLabel = Label("HudPenalties");
        ui->hurdlesLabel = hurdlesLabel = Label("HudHurdles");
        ui->timeLabel = timeLabel = Label("HudTime");
        ui->levelCompleteUI = complete;
        ui->levelFailUI = fail;
        ui->pauseUI = pausePanel;

        guideObject = GameObject::Create("Guide");
        indicator = GameObject::Create("JumpIndicator", &guideObject->transform())->AddComponent<SpriteRenderer>();
        guide = guideObject->AddComponent<NavigationGuide>();
        guide->jumpIndicator = indicator;
        if (!hurdleObjects.empty()) guide->currentHurdle = hurdleObjects[0];

        game = GameObject::Create("GameManager")->AddComponent<GameManager>();
        game->chapterUnlockedUI = chapterUnlocked;
        for (GameObject* e : environments) game->chapters.push_back(e);
        for (GameObject* h : horses) game->horses.push_back(h);
        for (GameObject* r : riders) game->riders.push_back(r);
        game->levelsData.resize(10, other);
        game->levelsData[static_cast<size_t>(GameManager::LevelNo - 1)] = selected;
        game->waypoints = waypointPath;
    }
};
