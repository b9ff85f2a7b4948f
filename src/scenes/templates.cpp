// The templates created by name at run time: the loading screen, the audio manager and the
// pick-up effect; and the button helpers every scene uses.
#include <memory>

#include "levelplay/ride_sounds.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "platform/ui_build.h"
#include "platform/ui_button.h"
#include "platform/ui_canvas.h"
#include "platform/ui_image.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_text.h"
#include "scenes/scene_builders.h"
#include "shell/audio_manager.h"
#include "shell/scene_loader.h"

namespace {
// Mixers outlive every scene: the audio manager that survives scene changes routes through them.
struct Mixers {
    AudioMixer music{"Music"};
    AudioMixer sfx{"SFX"};
    // Members are initialised in the order declared, so the mixers must stay above the groups made
    // from them.
    AudioMixerGroup* musicGroup = music.AddGroup("Master");
    AudioMixerGroup* sfxGroup = sfx.AddGroup("Master");
};
// Built on the first call and kept until the program ends, so the group pointers handed out stay
// valid across scenes.
Mixers& GameMixers() {
    static Mixers mixers;
    return mixers;
}

// Synthesising the music takes a while; every copy of the template shares the same clips.
struct Clips {
    std::shared_ptr<AudioClip> music = SynthesizeClip(SynthKind::Music);
    std::shared_ptr<AudioClip> click = SynthesizeClip(SynthKind::Click);
    std::shared_ptr<AudioClip> ohNo = SynthesizeClip(SynthKind::Dismay);
    std::shared_ptr<AudioClip> claps = SynthesizeClip(SynthKind::Applause);
    std::shared_ptr<AudioClip> hoofbeat = SynthesizeClip(SynthKind::Hoofbeat);
    std::shared_ptr<AudioClip> meadow = SynthesizeClip(SynthKind::MeadowAmbience);
    std::shared_ptr<AudioClip> arena = SynthesizeClip(SynthKind::ArenaAmbience);
    std::shared_ptr<AudioClip> won = SynthesizeClip(SynthKind::WinSting);
    std::shared_ptr<AudioClip> lost = SynthesizeClip(SynthKind::LoseSting);
};
// The first call synthesises all the clips, so either BuildAudioManager or AddRideSounds,
// whichever runs first, bears the wait; later calls return at once.
const Clips& GameClips() {
    static Clips clips;
    return clips;
}
}  // namespace

// The click sound is added before the action, and the audio manager is looked up at the click
// rather than now. A button may therefore be built before the manager exists, but one must exist
// when it is pressed. An empty action is allowed and leaves a button that just clicks, ready for
// listeners added later, such as OpenOnClick's.
Button* ClickButton(const Component* parent, std::string name, UiAnchors anchors, Vector2 pos, Vector2 size,
                    std::string label, std::function<void()> action) {
    Button* b = UiBuild::Button(parent, std::move(name), anchors, pos, size, std::move(label));
    b->onClick.AddListener([] { AudioManager::Instance()->PlayClickSound(); });
    if (action) b->onClick.AddListener(std::move(action));
    return b;
}

// Adds a listener beside those already there, so a button from ClickButton keeps its click sound.
void OpenOnClick(Button* button, GameObject* panel) {
    button->onClick.AddListener(WeakCall(panel, &GameObject::SetActive, true));
}

// Stretch anchors with zero position and size make the panel fill its canvas, and alpha 1 hides
// whatever lies behind it.
Image* ScreenPanel(const Component* canvas, std::string name) {
    return UiBuild::Panel(canvas, std::move(name), UiAnchors::Stretch(), {0, 0}, {0, 0}, Color(0.05f, 0.12f, 0.07f, 1));
}

// Gives music and effects separate sources and mixer groups, so each can be controlled without the
// other. The music source gets its clip and loops; the effects source gets no clip here, as the
// manager holds the click, dismay and applause clips itself.
GameObject* BuildAudioManager(Scene&) {
    Mixers& mixers = GameMixers();
    const Clips& clips = GameClips();
    GameObject* go = GameObject::Create(scene_names::kAudioManagerTemplate);
    auto* am = go->AddComponent<AudioManager>();
    am->bgmSource = std::make_shared<AudioSource>();
    am->bgmSource->clip = clips.music;
    am->bgmSource->loop = true;
    am->bgmSource->outputAudioMixerGroup = mixers.musicGroup;
    am->sfxSource = std::make_shared<AudioSource>();
    am->sfxSource->outputAudioMixerGroup = mixers.sfxGroup;
    am->buttonClick = clips.click;
    am->oh_no = clips.ohNo;
    am->claps = clips.claps;
    am->musicMixerGroup = mixers.musicGroup;
    am->sfxMixerGroup = mixers.sfxGroup;
    return go;
}

// Builds the loading screen and puts the SceneLoader on the canvas object itself, with references
// to the two parts it works on: the horse icon's transform and the bar.
GameObject* BuildSceneLoaderTemplate(Scene&) {
    // Drawn above everything else of the scene it covers.
    Canvas* canvas = UiBuild::Canvas(scene_names::kSceneLoaderTemplate, {1280, 720}, 0.5f, 100);
    UiBuild::Panel(canvas, "Background", UiAnchors::Stretch(), {0, 0}, {0, 0}, Color(0.12f, 0.2f, 0.14f, 1),
                   "loading_background");
    Image* icon = UiBuild::Panel(canvas, "HorseIcon", UiAnchors::Center(), {0, 60}, {160, 120}, Color::white(),
                                 "horse_icon");
    UiBuild::Panel(canvas, "BarBack", UiAnchors::Center(), {0, -60}, {600, 28}, Color(0.05f, 0.05f, 0.05f, 1));
    // Has the same place and size as BarBack and is created after it, so the dark strip shows
    // wherever the bar is not filled.
    Image* bar = UiBuild::Panel(canvas, "Bar", UiAnchors::Center(), {0, -60}, {600, 28}, Color(0.95f, 0.75f, 0.2f, 1));
    // Horizontal fill crops the bar by fillAmount instead of resizing it: at 0.5, half of the 600
    // units would show.
    bar->fillMethod = FillMethod::Horizontal;
    bar->fillAmount = 1.0f;
    UiBuild::Label(canvas, "Loading", UiAnchors::Center(), {0, -110}, {600, 40}, "Loading...", 30);
    auto* loader = canvas->gameObject()->AddComponent<SceneLoader>();
    loader->horse = icon->rectTransform();
    loader->image = bar;
    return canvas->gameObject();
}

GameObject* BuildPickupEffectTemplate(Scene&) {
    GameObject* go = GameObject::Create(scene_names::kPickupEffectTemplate);
    MeshRenderer* glow = AddMeshPart(go, "Sparkle", PrimitiveShape::Sphere, {0, 0, 0}, {0.8f, 0.8f, 0.8f},
                                     Color(1.0f, 0.85f, 0.2f, 0.6f));
    // Unlit with full emission, the sphere keeps its colour whatever the scene's lighting, and it
    // casts no shadow, so it reads as a glow rather than a solid ball.
    glow->unlit = true;
    glow->emission = 1.0f;
    glow->castShadows = false;
    return go;
}

// Adds the ride's sounds to an object the caller already has. The clips are shared pointers from
// GameClips, so repeated calls reuse the same audio instead of synthesising it again.
void AddRideSounds(GameObject* go) {
    const Clips& clips = GameClips();
    auto* sounds = go->AddComponent<RideSounds>();
    sounds->hoofbeat = clips.hoofbeat;
    sounds->meadowAmbience = clips.meadow;
    sounds->arenaAmbience = clips.arena;
    sounds->winSting = clips.won;
    sounds->loseSting = clips.lost;
}
