// The settings panel: its first frame from the store, and each toggle's handler.
#include <gtest/gtest.h>

#include <memory>

#include "common/stored_keys.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/store.h"
#include "platform/ui_build.h"
#include "platform/ui_canvas.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_toggle.h"
#include "platform/ui_toggle_group.h"
#include "common/stored_keys.h"
#include "scenes/game_scenes.h"
#include "scenes/scene_builders.h"
#include "scenes/settings_panel.h"
#include "shell/audio_manager.h"
#include "shell/settings.h"

namespace {

class SettingsPanel : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        ResetGameStatics();
        AudioEngine::Get().ResetForTests();
        // Level 1 is medium, the level the first-frame test expects to see with an empty store.
        QualitySettings::SetQualityLevel(1);
        store = SettingsStore::InMemory();
        Store::Install(store.get());
        // No scene here holds an audio manager, so the sound handlers get theirs from this
        // template.
        Templates::Register("AudioManager", BuildAudioManager);
        // Home is left empty: each test builds its own panel in it, and loading Home again
        // discards that panel.
        SceneManager::RegisterScene("Home", [](Scene&) {});
        SceneManager::LoadSceneNow("Home");
    }
    void TearDown() override {
        // Comes first, so nothing reaches the store through Store during the rest of the teardown.
        // The store object itself lives until the fixture is destroyed.
        Store::Install(nullptr);
        ResetGameStatics();
        QualitySettings::SetQualityLevel(1);
        Log::SetEchoToStderr(true);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Frame(1.0 / 60);
    }

    // Wired as the home scene wires it: radio groups, and each toggle names itself to the handler.
    Settings* MakePanel(bool reduced = false) {
        Canvas* canvas = UiBuild::Canvas("SettingsCanvas");
        RectTransform* panel = UiBuild::Rect(canvas, "SettingsPanel", UiAnchors::Stretch(), {0, 0}, {0, 0});
        auto* s = panel->gameObject()->AddComponent<Settings>();
        s->musicSlider = UiBuild::Toggle(panel, "Music", UiAnchors::Center(), {0, 0}, {50, 50});
        s->musicSlider->onValueChanged.AddListener([s](bool on) { s->ToggleMusic(on); });
        s->sfxSlider = UiBuild::Toggle(panel, "Effects", UiAnchors::Center(), {0, 0}, {50, 50});
        s->sfxSlider->onValueChanged.AddListener([s](bool on) { s->ToggleSFX(on); });
        // The reduced panel has the two sound toggles alone and leaves the steering and quality
        // toggles unset, so Settings has to work without them.
        if (reduced) return s;
        auto* steering = panel->gameObject()->AddComponent<ToggleGroup>();
        // "Steering " is nine characters long, so name[9] is the first letter of the second word:
        // t, b or s picks the field that receives the toggle.
        for (const char* name : {"Steering tilt", "Steering buttons", "Steering slider"}) {
            Toggle* t = UiBuild::Toggle(panel, name, UiAnchors::Center(), {0, 0}, {50, 50});
            t->SetGroup(steering);
            t->onValueChanged.AddListener([s, t](bool on) {
                // Has to come before ToggleControls, which receives just on or off and depends on
                // this call to know which toggle is meant.
                s->SetControlsToggle(t);
                s->ToggleControls(on);
            });
            (name[9] == 't' ? s->tiltToggle : name[9] == 'b' ? s->buttonsToggle : s->sliderToggle) = t;
        }
        // Quality gets an object of its own for its group, apart from the steering group on the
        // panel, so that choosing a level does not switch a steering toggle off.
        RectTransform* qualityRow = UiBuild::Rect(panel, "Quality", UiAnchors::Center(), {0, 0}, {10, 10});
        auto* quality = qualityRow->gameObject()->AddComponent<ToggleGroup>();
        for (int level = 0; level < 3; ++level) {
            Toggle* t = UiBuild::Toggle(qualityRow, "Quality" + std::to_string(level), UiAnchors::Center(), {0, 0}, {50, 50});
            // The tag carries the level as text, "0" to "2"; switching on the toggle tagged "2" is
            // expected to give level 2.
            t->gameObject()->SetTag(std::to_string(level));
            t->SetGroup(quality);
            t->onValueChanged.AddListener([s, t](bool on) {
                s->SetActiveToggle(t);
                s->ToggleQuality(on);
            });
            (level == 0 ? s->lowToggle : level == 1 ? s->mediumToggle : s->highToggle) = t;
        }
        return s;
    }

    // Declared before the runtime and so destroyed after it, which keeps the store alive while the
    // runtime is torn down.
    std::unique_ptr<SettingsStore> store;
    Runtime rt;
    LogCapture log;
};

TEST_F(SettingsPanel, AFreshStoreAtTheFirstFrame) {
    Settings* s = MakePanel();
    // The panel reads the store on its first frame; before that the toggles do not reflect it.
    Frames(1);
    EXPECT_TRUE(store->HasKey(StoredKeys::kUseAccelerometer)) << "tilt is the first-run steering";
    EXPECT_TRUE(s->tiltToggle->isOn());
    EXPECT_FALSE(s->buttonsToggle->isOn());
    EXPECT_FALSE(s->sliderToggle->isOn());
    EXPECT_TRUE(s->musicSlider->isOn());
    EXPECT_TRUE(s->sfxSlider->isOn());
    EXPECT_TRUE(s->mediumToggle->isOn());
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_FALSE(s->gameObject()->activeSelf()) << "the panel hides itself";
    EXPECT_FALSE(log.Contains("Quality: ")) << "showing the stored quality is not a change";
    EXPECT_FALSE(store->HasKey(StoredKeys::kQualityLevel));
    // The fallback 99 separates a stored 0 from a missing key.
    EXPECT_EQ(store->GetFloat(StoredKeys::kVolMusic, 99), 0.0f) << "the music toggle switched on ran its handler";
}

TEST_F(SettingsPanel, ChoosingButtonsBeforeTheTutorialBringsTiltBackAtTheNextFirstFrame) {
    Settings* s = MakePanel();
    Frames(1);
    // SetIsOn runs the listener just as a tap would: the buttons key is written and the tilt key
    // cleared.
    s->buttonsToggle->SetIsOn(true);
    EXPECT_TRUE(store->HasKey(StoredKeys::kUseButtons));
    EXPECT_FALSE(store->HasKey(StoredKeys::kUseAccelerometer));

    // Back in the home scene, still without the tutorial seen: the first-run default is written
    // again, so both keys are there when the toggles are set.
    SceneManager::LoadSceneNow("Home");
    // The first panel went with its scene, so a new one is built and `s` must not be used from
    // here on.
    Settings* again = MakePanel();
    store->SetInt(StoredKeys::kUseButtons, 1);
    Frames(1);
    // The tilt toggle switched on runs its handler, which clears the other key: store and toggles agree.
    EXPECT_TRUE(again->tiltToggle->isOn());
    EXPECT_FALSE(again->buttonsToggle->isOn());
    EXPECT_TRUE(store->HasKey(StoredKeys::kUseAccelerometer));
    EXPECT_FALSE(store->HasKey(StoredKeys::kUseButtons));
}

TEST_F(SettingsPanel, TheSliderClearsBothKeysAndSwitchingOffChangesNothing) {
    // With the tutorial marked as seen, the first-run default is not written and both steering
    // keys stay absent.
    store->SetInt(StoredKeys::kTutorial, 1);
    Settings* s = MakePanel();
    Frames(1);
    EXPECT_TRUE(s->sliderToggle->isOn()) << "neither key: the slider";
    s->tiltToggle->SetIsOn(true);
    EXPECT_TRUE(store->HasKey(StoredKeys::kUseAccelerometer));
    // Calls the handler directly with "off", as happens to the toggle a group switches off. If
    // that cleared keys, the steering just chosen could be lost.
    s->SetControlsToggle(s->buttonsToggle.get());
    s->ToggleControls(false);
    EXPECT_TRUE(store->HasKey(StoredKeys::kUseAccelerometer)) << "a toggle switched off does nothing";
    // The slider has no key of its own: it is stored as the absence of the other two, so choosing
    // it has to remove both.
    s->sliderToggle->SetIsOn(true);
    EXPECT_FALSE(store->HasKey(StoredKeys::kUseAccelerometer));
    EXPECT_FALSE(store->HasKey(StoredKeys::kUseButtons));
}

TEST_F(SettingsPanel, MusicAndEffectsWriteTheirLevelAndSetTheMixer) {
    Settings* s = MakePanel(true);
    Frames(1);
    // Off is stored as -80 and on as 0. The fallbacks in these reads differ from the expected
    // level, so a handler that wrote nothing would fail the check.
    s->musicSlider->SetIsOn(false);
    EXPECT_EQ(store->GetFloat(StoredKeys::kVolMusic, 0), -80.0f);
    float level = 0;
    // Reads the mixer itself, since the stored number alone would not show that the sound changed.
    ASSERT_TRUE(AudioManager::Instance()->musicMixerGroup->audioMixer()->GetFloat("volume", level));
    EXPECT_EQ(level, -80.0f);
    s->musicSlider->SetIsOn(true);
    EXPECT_EQ(store->GetFloat(StoredKeys::kVolMusic, -5), 0.0f);
    s->sfxSlider->SetIsOn(false);
    EXPECT_EQ(store->GetFloat(StoredKeys::kVolSfx, 0), -80.0f);
    EXPECT_FALSE(log.Contains("Quality: "));
}

// One stored music level and the toggle state it should produce.
struct LevelCase {
    float stored;
    bool on;
};
class StoredLevels : public SettingsPanel, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(StoredLevels, ALevelAboveMinusOneCountsAsOn) {
    // Stored before the panel is built, so the first frame has to turn the number into a toggle
    // state.
    store->SetFloat(StoredKeys::kVolMusic, GetParam().stored);
    Settings* s = MakePanel(true);
    Frames(1);
    EXPECT_EQ(s->musicSlider->isOn(), GetParam().on);
}

// The rows close in on the limit: -0.5 still counts as on, while exactly -1 is already off.
INSTANTIATE_TEST_SUITE_P(Table, StoredLevels,
                         ::testing::Values(LevelCase{0, true}, LevelCase{-0.5f, true}, LevelCase{-1, false},
                                           LevelCase{-80, false}));

TEST_F(SettingsPanel, QualityIsLoggedAndStoredOnlyByAToggleSwitchedOn) {
    Settings* s = MakePanel();
    Frames(1);
    // Switching high on makes the group switch medium off, so two handlers run for this one
    // choice.
    s->highToggle->SetIsOn(true);
    EXPECT_TRUE(log.Contains("Quality: 2"));
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_TRUE(QualitySettings::lastApplyExpensiveChanges());
    // The fallback -1 is not a valid level, so a missing key cannot pass.
    EXPECT_EQ(store->GetInt(StoredKeys::kQualityLevel, -1), 2);
    int qualityLines = 0;
    for (const LogLine& l : log.lines())
        if (l.text.rfind("Quality: ", 0) == 0) {
            // Counts lines that begin with the prefix. The level is logged as an error, and that
            // severity is part of what is checked.
            ++qualityLines;
            EXPECT_EQ(l.level, LogLevel::Error);
        }
    EXPECT_EQ(qualityLines, 1) << "the medium toggle switched off by the group says nothing";
}

TEST_F(SettingsPanel, AnUnknownStoredQualityGoesToTheEngineAndShowsAsHigh) {
    // The game has levels 0 to 2, so 5 stands for a damaged or foreign value in the store.
    store->SetInt(StoredKeys::kQualityLevel, 5);
    Settings* s = MakePanel();
    Frames(1);
    // The engine brings 5 down to its highest level, 2, and the panel shows the matching high
    // toggle. Showing it must not run the change handler, hence no log line.
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2) << "the engine keeps to the levels it has";
    EXPECT_TRUE(s->highToggle->isOn());
    EXPECT_FALSE(log.Contains("Quality: "));
}

}  // namespace

namespace {
// The riding aids of the game's own panel: on for a new player, each switch stored at once and
// shown again as stored the next time the panel is built.
TEST_F(SettingsPanel, TheRidingAidsAreOnByDefaultAndEachSwitchIsKept) {
    // Uses the game's own panel builder instead of MakePanel, so the wiring of the two aid toggles
    // is tested as well.
    auto build = [] {
        Canvas* canvas = UiBuild::Canvas("SettingsCanvas");
        return BuildSettingsPanel(canvas, true, true).settings;
    };
    Settings* s = build();
    Frames(1);
    EXPECT_TRUE(s->steeringHelpToggle->isOn());
    EXPECT_TRUE(s->coursePlanToggle->isOn());
    // Read with -1 as the fallback, so a result of 1 means that the default was written to the
    // store by the first frame, not merely shown.
    EXPECT_EQ(Store::GetInt(StoredKeys::kSteeringHelp, -1), 1);
    EXPECT_EQ(Store::GetInt(StoredKeys::kCoursePlan, -1), 1);

    s->coursePlanToggle->SetIsOn(false);
    EXPECT_EQ(Store::GetInt(StoredKeys::kCoursePlan, -1), 0);
    // The two aids are stored apart: switching the course plan off leaves steering help as it was.
    EXPECT_EQ(Store::GetInt(StoredKeys::kSteeringHelp, -1), 1);
    s->steeringHelpToggle->SetIsOn(false);
    EXPECT_EQ(Store::GetInt(StoredKeys::kSteeringHelp, -1), 0);

    // Loading Home again discards the first panel, so `s` is pointed at the new one before it is
    // used again. The store is kept, and the new toggles have to take their state from it.
    SceneManager::LoadSceneNow("Home");
    s = build();
    Frames(1);
    EXPECT_FALSE(s->steeringHelpToggle->isOn());
    EXPECT_FALSE(s->coursePlanToggle->isOn());
    EXPECT_EQ(Store::GetInt(StoredKeys::kCoursePlan, -1), 0) << "showing the stored state writes nothing else";
}
}  // namespace
