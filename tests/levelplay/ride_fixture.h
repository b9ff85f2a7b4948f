#pragma once
// A small ride, built by the game's own ride scene builder from a course and a stable of its own:
// two horses and two riders, the ridden level's course of a few hurdles 20 m apart along +z with a
// two-point waypoint path, and every other level a one-hurdle course. The members the tests read
// are found in the built scene. The clock is stepped by hand.
#include <gtest/gtest.h>

#include "platform/ui_sprite_renderer.h"
#include "platform/ui_text.h"
#include "scenes/game_scenes.h"
#include "scenes/scene_builders.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/scene_names.h"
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

// The selected level's course, which the fixture lays out for the ride scene's builder.
struct Course {
    int hurdles = 3;  // 0: a level without fences
    int time = 120;
    int allowedPenalties = 1;
    // Degrees about y: 270 turns each fence's right axis to +x, its approach coming in along -x.
    float heading = 270;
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
        rt.RegisterScene("PlayScene", [this](Scene& scene) { BuildRide(scene); });
        rt.RegisterTemplate("SceneLoader", [](Scene&) {
            GameObject* loader = GameObject::Create("SceneLoader");
            loader->AddComponent<SceneLoader>();
            return loader;
        });
        // The pick-ups' effect, reduced to an object the tests can find by name.
        rt.RegisterTemplate(scene_names::kPickupEffectTemplate, [](Scene&) { return GameObject::Create("Sparkle"); });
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
    static constexpr float kBarHeights[] = {0.3f, 0.55f, 0.8f, 1.05f, 1.3f};

    // The course ridden: `course.hurdles` fences 20 m apart along +z, turned as `course.heading`
    // says, and a two-point path far beyond the last fence, so that the runner never reaches its
    // end unless a test rides there. A course without fences is built with one, which the level
    // then leaves out (the builder needs a first fence to place the horses at).
    CourseSpec RiddenCourse() const {
        CourseSpec laid;
        laid.name = "Ridden";
        laid.time = course.time;
        laid.allowedPenalties = course.allowedPenalties;
        const int built = std::max(course.hurdles, 1);
        for (int i = 0; i < built; ++i) {
            HurdleSpec h;
            h.position = {0, 0, 20.0f * static_cast<float>(i + 1)};
            h.heading = course.heading;
            h.bars.assign(std::begin(kBarHeights), std::end(kBarHeights));
            laid.hurdles.push_back(h);
        }
        for (int j = 0; j < 2; ++j)
            laid.waypoints.push_back({{0, 0, 20.0f * static_cast<float>(built + 3 + j)}, 1.0f});
        return laid;
    }
    // Every other level's course: one fence behind the start, which must stay down.
    static CourseSpec OtherCourse() {
        CourseSpec laid;
        laid.name = "Other";
        HurdleSpec h;
        h.position = {0, 0, -20};
        h.bars.assign(std::begin(kBarHeights), std::end(kBarHeights));
        laid.hurdles.push_back(h);
        laid.waypoints.push_back({{0, 0, -40}, 1.0f});
        return laid;
    }
    GameData RideData() const {
        GameData data;
        data.courses.courses.assign(static_cast<size_t>(CourseData::kMaxCourses), OtherCourse());
        const int ridden = std::clamp(GameManager::LevelNo, 1, CourseData::kMaxCourses);
        data.courses.courses[static_cast<size_t>(ridden - 1)] = RiddenCourse();
        data.stable.horses = {{"Bramble", Color::white(), ""}, {"Juniper", Color::white(), ""}};
        data.stable.riders = {{"Ada", Color::white(), 0, ""}, {"Bea", Color::white(), 100, ""}};
        return data;
    }

    // The component of the built scene's object of that name.
    template <class T>
    static T* Part(const Scene& scene, const char* name) {
        GameObject* go = scene.Find(name);
        EXPECT_NE(go, nullptr) << name;
        return go ? go->GetComponent<T>() : nullptr;
    }

    // Builds the ride as the game does, then finds what the tests read in it.
    void BuildRide(Scene& scene) {
        BuildPlayScene(scene, RideData());

        game = Part<GameManager>(scene, "GameManager");
        ASSERT_NE(game, nullptr);
        environments.clear();
        for (const Ref<GameObject>& e : game->chapters) environments.push_back(e.get());
        horses.clear();
        for (const Ref<GameObject>& h : game->horses) horses.push_back(h.get());
        riders.clear();
        for (const Ref<GameObject>& r : game->riders) riders.push_back(r.get());
        horse = horses[static_cast<size_t>(HomeCamera::horseIndex)];
        horseBody = horse->GetComponent<BoxCollider>();
        chapterUnlocked = game->chapterUnlockedUI.get();
        waypointPath = game->waypoints;

        Level& ridden = game->levelsData[static_cast<size_t>(GameManager::LevelNo - 1)];
        decoyHurdle = game->levelsData[GameManager::LevelNo == 1 ? 1 : 0].hurdles.front().get();
        guide = Part<NavigationGuide>(scene, "JumpGuide");
        ASSERT_NE(guide, nullptr);
        guideObject = guide->gameObject();
        indicator = guide->jumpIndicator.get();
        if (course.hurdles == 0) {
            ridden.hurdles.clear();
            guide->currentHurdle = nullptr;
        }
        hurdleObjects.clear();
        hurdles.clear();
        bars.clear();
        pickUps.clear();
        for (const Ref<GameObject>& h : ridden.hurdles) {
            hurdleObjects.push_back(h.get());
            Hurdle* hurdle = h->GetComponent<Hurdle>();
            hurdles.push_back(hurdle);
            std::vector<HurdlePipe*> found;
            h->GetComponentsInChildren<HurdlePipe>(found, true);
            bars.emplace_back(found.begin(), found.end());
            pickUps.push_back(hurdle->powerUp);
        }
        waypoints.clear();
        for (const Ref<GameObject>& w : ridden.waypoints) waypoints.push_back(w->GetComponent<JWayPoint>());

        ui = Part<GameUI>(scene, "RideCanvas");
        ASSERT_NE(ui, nullptr);
        cashLabel = ui->cashLabel;
        penaltiesLabel = ui->penaltiesLabel;
        hurdlesLabel = ui->hurdlesLabel;
        timeLabel = ui->timeLabel;
        pausePanel = ui->pauseUI.get();
        LevelCompleteUI* complete = ui->levelCompleteUI.get();
        completePanel = complete->gameObject();
        completeCash = complete->cashLabel;
        completeTime = complete->timeLabel;
        completePenalties = complete->penaltiesLabel;
        LevelFailUI* fail = ui->levelFailUI.get();
        failPanel = fail->gameObject();
        failAllowed = fail->allowedPenaltiesLabel;
        failYours = fail->yourPenaltiesLabel;
    }
};
