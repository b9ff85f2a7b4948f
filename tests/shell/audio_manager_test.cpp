// The one audio manager: survival across scenes, the stored levels, effects.
#include "shell/audio_manager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "common/stored_keys.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/store.h"
#include "common/stored_keys.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The mixers and clips are asset data: the test supplies its own.
struct Assets {
    // The mixers have to stay declared above the groups: members are initialised in declaration
    // order, and the group pointers below come from calls on these two objects.
    AudioMixer music{"Music"};
    AudioMixer sfx{"SFX"};
    AudioMixerGroup* musicGroup = music.AddGroup("Master");
    AudioMixerGroup* sfxGroup = sfx.AddGroup("Master");
    std::shared_ptr<AudioClip> tune = SynthesizeClip(SynthKind::Music);
    std::shared_ptr<AudioClip> click = SynthesizeClip(SynthKind::Click);
    std::shared_ptr<AudioClip> ohNo = SynthesizeClip(SynthKind::Dismay);
    std::shared_ptr<AudioClip> claps = SynthesizeClip(SynthKind::Applause);

    // Wires a manager the way a scene would. Each call makes new sources but reuses the same clips
    // and groups, so a first manager and a later copy act on the same two mixers. The wiring is
    // done after AddComponent and before the next frame.
    AudioManager* Build(const char* objectName) {
        auto* go = GameObject::Create(objectName);
        auto* am = go->AddComponent<AudioManager>();
        am->bgmSource = std::make_shared<AudioSource>();
        am->bgmSource->clip = tune;
        am->bgmSource->loop = true;
        am->bgmSource->outputAudioMixerGroup = musicGroup;
        am->sfxSource = std::make_shared<AudioSource>();
        am->sfxSource->outputAudioMixerGroup = sfxGroup;
        am->buttonClick = click;
        am->oh_no = ohNo;
        am->claps = claps;
        am->musicMixerGroup = musicGroup;
        am->sfxMixerGroup = sfxGroup;
        return am;
    }
};

float Level(const AudioMixer& m) {
    // A value no test expects, so a missing parameter cannot pass for a real level.
    float v = 1234.0f;
    EXPECT_TRUE(m.GetFloat("volume", v));
    return v;
}

class AudioManagerTest : public ::testing::Test {
protected:
    // Statics from an earlier test are cleared before the new store is installed. The store is
    // opened on a real folder, not in memory, so that a test can open it a second time and see
    // what was written.
    void SetUp() override {
        Log::SetEchoToStderr(false);
        AudioEngine::Get().ResetForTests();
        AudioManager::ResetStatics();
        store = SettingsStore::Open(folder);
        Store::Install(store.get());
        // The first build gets a different object name from later ones, which lets a test tell the
        // surviving manager from a copy.
        SceneManager::RegisterScene("Home", [this](Scene&) {
            ++homeBuilds;
            assets.Build(homeBuilds == 1 ? "AudioManager first" : "AudioManager copy");
        });
        SceneManager::RegisterScene("PlayScene", [](Scene&) { GameObject::Create("ride"); });
        // Builds the manager that Instance() falls back on when no scene has supplied one.
        Templates::Register("AudioManager", [this](Scene&) {
            auto* am = assets.Build("AudioManager template");
            return am->gameObject();
        });
    }
    // The store is uninstalled before it is destroyed, so Store does not keep a pointer to a dead
    // object.
    void TearDown() override {
        AudioManager::ResetStatics();
        Store::Install(nullptr);
        store.reset();
        AudioEngine::Get().ResetForTests();
        Log::SetEchoToStderr(true);
    }
    // Runs at most five frames, so a load that never finishes fails the later checks instead of
    // hanging. The extra frame at the end gives the new scene's objects a frame of their own.
    void Load(const char* name) {
        auto op = SceneManager::LoadSceneAsync(name);
        op->allowSceneActivation = true;
        for (int i = 0; i < 5 && !op->isDone(); ++i) rt.Frame(0.02);
        rt.Frame(0.02);
    }
    // Looks in both the active and the persistent scene, since a surviving manager may be in
    // either, and skips objects already marked destroyed.
    int CountManagers() const {
        int n = 0;
        for (Scene* s : {SceneManager::activeScene(), rt.persistentScene()})
            if (s)
                for (auto& o : s->objects())
                    if (!o->destroyed() && o->GetComponent<AudioManager>()) ++n;
        return n;
    }

    // Has to stay above `folder`, which is initialised from its path.
    TempFolder temp_{"cr-audio"};
    const fs::path folder = temp_.path();
    std::unique_ptr<SettingsStore> store;
    Assets assets;  // outlives the runtime, whose sources route through these mixers
    Runtime rt;
    int homeBuilds = 0;
};

TEST_F(AudioManagerTest, ReloadingKeepsTheFirstManagerAndItsMusic) {
    Load("Home");
    AudioManager* first = AudioManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->name(), "AudioManager first");
    first->PlayBGM(true);

    Load("PlayScene");
    Load("Home");
    // Home really was built twice, so a count of one manager below means the copy was removed, not
    // that it was never made.
    EXPECT_EQ(homeBuilds, 2);
    EXPECT_EQ(AudioManager::Instance(), first);
    EXPECT_EQ(CountManagers(), 1);
    // The music was started before two scene changes and has to be playing still, without another
    // PlayBGM call.
    EXPECT_TRUE(first->bgmSource->isPlaying());

    first->PlayBGM(false);
    EXPECT_FALSE(first->bgmSource->isPlaying());
}

TEST_F(AudioManagerTest, StoredLevelsReachTheMixersOnTheFirstFrame) {
    Store::SetFloat(StoredKeys::kVolMusic, -80.0f);
    Store::SetFloat(StoredKeys::kVolSfx, 0.0f);
    // 7 is neither a stored level nor the default, so the expected levels can only come from a
    // write to the mixer.
    assets.music.SetFloat("volume", 7.0f);
    assets.sfx.SetFloat("volume", 7.0f);
    SceneManager::LoadSceneNow("Home");
    rt.Frame(0.02);
    EXPECT_EQ(Level(assets.music), -80.0f);
    EXPECT_EQ(Level(assets.sfx), 0.0f);
}

TEST_F(AudioManagerTest, AFreshStorePlaysAtFullLevelAndWritesNothing) {
    // Starts away from 0, so reading 0 afterwards proves that the default was applied.
    assets.music.SetFloat("volume", -20.0f);
    SceneManager::LoadSceneNow("Home");
    rt.Frame(0.02);
    EXPECT_EQ(Level(assets.music), 0.0f);
    EXPECT_EQ(Level(assets.sfx), 0.0f);
    // The default is used without being saved: the keys stay absent until a volume is set.
    EXPECT_FALSE(Store::HasKey(StoredKeys::kVolMusic));
    EXPECT_FALSE(Store::HasKey(StoredKeys::kVolSfx));
}

TEST_F(AudioManagerTest, VolumeChangesAreOnStorageBeforeTheCallReturns) {
    SceneManager::LoadSceneNow("Home");
    rt.Frame(0.02);
    AudioManager::Instance()->SetMusicVolume(-80.0f);
    AudioManager::Instance()->SetSFXVolume(-12.5f);
    EXPECT_EQ(Level(assets.music), -80.0f);
    EXPECT_EQ(Level(assets.sfx), -12.5f);

    // A second store on the same folder reads what reached the disk, not the first one's memory.
    // The fallback 1.0 differs from both expected levels, so a missing key would fail.
    auto reopened = SettingsStore::Open(folder);  // what a restarted app would read
    EXPECT_EQ(reopened->GetFloat(StoredKeys::kVolMusic, 1.0f), -80.0f);
    EXPECT_EQ(reopened->GetFloat(StoredKeys::kVolSfx, 1.0f), -12.5f);
}

TEST_F(AudioManagerTest, EffectsOverlapOnTheOneEffectsSource) {
    SceneManager::LoadSceneNow("Home");
    rt.Frame(0.02);
    AudioManager* am = AudioManager::Instance();
    am->PlayBGM(true);
    // Drops the event from starting the music, leaving the three effects to be counted.
    AudioEngine::Get().ClearEvents();
    am->PlayOhNoSound();
    am->PlayClapSound();
    am->PlayClickSound();
    EXPECT_EQ(am->sfxSource->activeOneShots(), 3);
    EXPECT_TRUE(am->bgmSource->isPlaying());
    const auto events = AudioEngine::Get().events();
    // Fatal on a mismatch, because the lines below index the events by position.
    ASSERT_EQ(events.size(), 3u);
    for (const auto& e : events) {
        EXPECT_TRUE(e.oneShot);
        EXPECT_EQ(e.source, am->sfxSource.get());
    }
    EXPECT_EQ(events[0].clip, am->oh_no->name());
    EXPECT_EQ(events[1].clip, am->claps->name());
    EXPECT_EQ(events[2].clip, am->buttonClick->name());
}

TEST_F(AudioManagerTest, InstanceBeforeAnySceneManagerUsesTheTemplateAndTheSceneCopyLeaves) {
    // This scene holds no manager, so the Instance() call below has to build one from the
    // template.
    SceneManager::RegisterScene("Empty", [](Scene&) { GameObject::Create("nothing"); });
    SceneManager::LoadSceneNow("Empty");
    AudioManager* fromTemplate = AudioManager::Instance();
    ASSERT_NE(fromTemplate, nullptr);
    EXPECT_EQ(fromTemplate->gameObject()->name(), "AudioManager template");
    EXPECT_EQ(AudioManager::Instance(), fromTemplate);

    // Home brings its own manager while an instance already exists; the existing one has to win
    // even though it came from the template.
    Load("Home");
    EXPECT_EQ(AudioManager::Instance(), fromTemplate);
    EXPECT_EQ(CountManagers(), 0);  // the template is not placed; the scene's copy removed itself
}

}  // namespace
