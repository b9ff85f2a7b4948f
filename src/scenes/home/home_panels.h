#pragma once
// The panels of the home scene, one builder each in this folder. Each places its widgets, wires
// its buttons into the components it is given and returns what the scene still connects: the
// panel's object and the buttons its keys press.
#include <functional>
#include <string>
#include <vector>

#include "platform/objects.h"
#include "scenes/stable_data.h"

class Button;
class Image;
class Text;
class HomeCamera;
class Home;

// Opens one panel in place of another.
std::function<void()> SwitchPanels(GameObject* from, GameObject* to);

struct MainMenuPanel {
    GameObject* panel = nullptr;
    GameObject* backKey = nullptr;  // carries the Quit component
    Home* home = nullptr;
    Button* play = nullptr;
    Button* settings = nullptr;
    Button* rate = nullptr;         // opens the rating panel
    Button* leaderboard = nullptr;  // opens the leaderboard panel
};
MainMenuPanel BuildMainMenuPanel(const Component* canvas);

struct PagedPanel {
    GameObject* panel = nullptr;
    Button* previous = nullptr;
    Button* next = nullptr;  // pages on
    Button* back = nullptr;
    Button* forward = nullptr;  // goes on to the next panel
    Button* buy = nullptr;
};
// The horse panel: hidden; paging drives the camera's horse selection.
PagedPanel BuildHorsePanel(const Component* canvas, HomeCamera* camera, const StableData& stable,
                           const std::vector<GameObject*>& riders);
// The rider panel: shown, so that its first frame runs with the scene and puts the selected rider
// in the saddle; it hides itself after that frame. `noCash` is the not-enough-cash dialog.
PagedPanel BuildRiderPanel(const Component* canvas, const StableData& stable, const std::vector<GameObject*>& riders,
                           const std::vector<GameObject*>& horses, GameObject* noCash);
// The chapter cards; hidden.
PagedPanel BuildChapterPanel(const Component* canvas);
// "Chapter 2: The Arena" for 2; empty for a number without a chapter.
const char* ChapterTitle(int chapterNumber);
// Ten level buttons; hidden. `forward` plays the selected level.
PagedPanel BuildLevelPanel(const Component* canvas);

// One card per horse with its name and its line from the stable data, all hidden.
std::vector<GameObject*> BuildHorseInfoPanels(const Component* canvas, const StableData& stable);

struct DialogPanel {
    GameObject* panel = nullptr;
    Button* close = nullptr;
};
DialogPanel BuildTutorialPanel(const Component* canvas);
DialogPanel BuildNotEnoughCashDialog(const Component* canvas);

// The start-up overlay with its bar, on a canvas of its own above everything.
GameObject* BuildStartupOverlay();
// The title picture that fades out after the overlay has gone, on a canvas of its own.
GameObject* BuildTitlePicture();
// The balance with a coin, top right of a panel.
Text* BuildCashLabel(const Component* parent);
// A card of the stable right of the horse: a name and a line or two about it. The horses' cards and
// the rider's share the place, so the rider's covers the horse's. Its labels are named
// `labelPrefix` + "Name" and + "About".
struct StableCard {
    Image* card = nullptr;
    Text* name = nullptr;
    Text* about = nullptr;
};
StableCard BuildStableCard(const Component* parent, const std::string& objectName, const std::string& labelPrefix,
                           Color colour, const std::string& name, const std::string& about);
// Adds the click sound to a button made without it (picture buttons, cards).
Button* WithClick(Button* button);
