// "PlayScene": the ride. Every course of the data file is built (its hurdles inactive until the
// level controller activates the selected one), with the stable's horses and riders, the jump
// guide, the camera, the ride display with its panels, the steering controls and the audio manager.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "levelplay/approach_marker.h"
#include "levelplay/game_manager.h"
#include "levelplay/course_plan.h"
#include "levelplay/fence_number.h"
#include "levelplay/game_ui.h"
#include "levelplay/ghost_rider.h"
#include "levelplay/ground_track.h"
#include "levelplay/hurdle.h"
#include "levelplay/hurdle_pipe.h"
#include "levelplay/j_way_point.h"
#include "levelplay/level.h"
#include "levelplay/navigation_guide.h"
#include "levelplay/power_up.h"
#include "levelplay/ride_recorder.h"
#include "levelplay/ride_replay.h"
#include "levelplay/take_off_cue.h"
#include "platform/horse.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/screen_view.h"
#include "platform/sprite_library.h"
#include "platform/ui_build.h"
#include "platform/ui_button.h"
#include "platform/ui_canvas.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_sprite_renderer.h"
#include "progression/home_camera.h"
#include "progression/rider_selection.h"
#include "riding/camera_clearance.h"
#include "riding/camera_target.h"
#include "riding/jai_horse.h"
#include "riding/smooth_follow.h"
#include "riding/steering_help.h"
#include "riding/steering_joystick.h"
#include "scenes/game_scenes.h"
#include "scenes/key_shortcuts.h"
#include "scenes/play/chapter_unlocked_panel.h"
#include "scenes/play/level_complete_panel.h"
#include "scenes/play/level_fail_panel.h"
#include "scenes/play/pause_panel.h"
#include "scenes/play/replay_panel.h"
#include "scenes/play/ride_display_panel.h"
#include "scenes/play/riding_controls_panel.h"
#include "scenes/play/start_button.h"
#include "scenes/play/steering_panel.h"
#include "scenes/ring_area.h"
#include "scenes/scene_builders.h"
#include "scenes/settings_panel.h"

namespace {
// Where the horse stands at the start: this far before the first hurdle, on its line.
constexpr float kRunUp = 22.0f;
// The pick-up floats on the approach line, this far before its hurdle, at the horse's chest.
constexpr float kPickupDistance = 6.0f;
constexpr float kPickupHeight = 1.0f;
constexpr float kBarThickness = 0.1f;
constexpr float kWingSize = 0.4f;
constexpr float kTriggerHeight = 3.5f;
constexpr float kTriggerDepth = 0.6f;
// The horse's box: its bottom at the root, 1.6 long as the locomotion's jump arc assumes.
constexpr Vector3 kHorseBox{0.7f, 1.6f, 1.6f};

struct Built {
    std::vector<Level> levels;
    std::vector<GameObject*> horses;
    SteeringJoystick* joystick = nullptr;
    Text* ghostSplit = nullptr;
};

// The level that will be ridden: LevelNo, unless the data has fewer courses.
int RiddenCourse(const CourseData& courses) {
    const int n = static_cast<int>(courses.courses.size());
    if (GameManager::LevelNo < 1) {
        Log::Error("ERROR: level " + std::to_string(GameManager::LevelNo) + " does not exist; riding level 1");
        GameManager::LevelNo = 1;
    }
    if (GameManager::LevelNo > n) {
        // The level itself becomes the last one, so that a win stores the progress of the course
        // ridden, not of a level that has none.
        Log::Error("ERROR: " + std::string(CourseData::kFileName) + " has no course for level " +
                   std::to_string(GameManager::LevelNo) + "; riding its last course (" + std::to_string(n) + ")");
        GameManager::LevelNo = n;
    }
    return GameManager::LevelNo - 1;
}

// The fence's number board beside the wing on the rider's right, facing the approach: a board on a
// post with the number in seven-stroke figures, dark on the board's face.
void BuildNumberBoard(GameObject* fence, const HurdleSpec& plan, int number) {
    const Vector3 ride = plan.RideDirection();
    const Vector3 riderRight{ride.z, 0, -ride.x};
    // Which way the fence's local z runs for the rider: figures read left to right along it.
    const float side = Vector3::Dot(fence->transform().TransformDirection({0, 0, 1}), riderRight) >= 0 ? 1.0f : -1.0f;
    GameObject* board = GameObject::Create("NumberBoard", &fence->transform());
    board->transform().SetLocalPosition({0.3f, 0, side * (plan.width / 2 + kWingSize + 0.75f)});
    const Color post{0.35f, 0.25f, 0.15f, 1};
    const Color ink{0.08f, 0.08f, 0.1f, 1};
    AddMeshPart(board, "Post", PrimitiveShape::Box, {0, 0.8f, 0}, {0.1f, 1.6f, 0.1f}, post);
    auto* numberBoard = board->AddComponent<FenceNumber>();
    numberBoard->number = number;
    // Named as the highlighted board first, so that the string holds either name without growing.
    ScreenFigure::Name(board, "next fence board", std::to_string(number))->figure = "fence board";
    numberBoard->fence = fence;
    MeshRenderer* face = AddMeshPart(board, "Face", PrimitiveShape::Box, {0.06f, 1.95f, 0}, {0.06f, 0.8f, 1.1f},
                                     numberBoard->plainColor);
    numberBoard->face = face->gameObject();
    // Strokes on the face, towards the approach (local +x).
    const std::string figures = std::to_string(number);
    constexpr float kHigh = 0.56f, kWide = 0.3f, kStroke = 0.08f, kPitch = 0.42f;
    const float first = -0.5f * kPitch * static_cast<float>(figures.size() - 1);
    for (size_t k = 0; k < figures.size(); ++k) {
        const int strokes = FenceNumber::StrokesOf(figures[k] - '0');
        const float cz = first + kPitch * static_cast<float>(k);
        const float cy = 1.95f;
        // Centre (across, up) and size (across, up) of each stroke, a to g.
        const float hw = kWide / 2, hh = kHigh / 2;
        const Vector2 at[7] = {{0, hh}, {hw, hh / 2}, {hw, -hh / 2}, {0, -hh}, {-hw, -hh / 2}, {-hw, hh / 2}, {0, 0}};
        for (int s = 0; s < 7; ++s) {
            if (!(strokes & (1 << s))) continue;
            const bool across = s == 0 || s == 3 || s == 6;
            const Vector3 size = across ? Vector3{0.02f, kStroke, kWide + kStroke} : Vector3{0.02f, hh + kStroke, kStroke};
            MeshRenderer* m = AddMeshPart(board, "Stroke", PrimitiveShape::Box, {0.1f, cy + at[s].y, side * (cz + at[s].x)}, size, ink);
            m->castShadows = false;
        }
    }
}

// A hurdle: the trigger across the lane and the two wing stands on the object itself (so that
// running into a wing is a knock), five resting bars, and the pick-up on its approach.
GameObject* BuildHurdle(const HurdleSpec& plan, const std::string& name, Transform* parent, bool showPickup, int number) {
    GameObject* go = GameObject::Create(name, parent);
    go->layer = ride_layers::kHurdle;
    go->transform().SetPositionAndRotation(plan.position, plan.Rotation());

    // Local axes: x points back along the approach, z across the lane.
    auto* trigger = go->AddComponent<BoxCollider>();
    trigger->isTrigger = true;
    trigger->size = {kTriggerDepth, kTriggerHeight, plan.width};
    trigger->center = {0, kTriggerHeight / 2, 0};
    const float wingHeight = plan.bars.back() + 0.3f;
    for (float side : {-1.0f, 1.0f}) {
        auto* wing = go->AddComponent<BoxCollider>();
        wing->size = {kWingSize, wingHeight, kWingSize};
        wing->center = {0, wingHeight / 2, side * (plan.width / 2 + kWingSize / 2)};
    }

    auto* hurdle = go->AddComponent<Hurdle>();
    for (size_t i = 0; i < plan.bars.size(); ++i) {
        GameObject* bar = GameObject::Create("Bar " + std::to_string(i + 1), &go->transform());
        bar->layer = ride_layers::kBar;
        bar->transform().SetLocalPosition({0, plan.bars[i], 0});
        // A hair shorter than the lane, so it rests free of the wing stands.
        const Vector3 size{kBarThickness, kBarThickness, plan.width - 0.05f};
        bar->AddComponent<BoxCollider>()->size = size;
        auto* body = bar->AddComponent<Rigidbody>();
        body->mass = 4.0f;
        body->fallOnFirstContact = true;
        // Once down it rolls a little and lies still.
        body->drag = 0.3f;
        body->angularDrag = 0.6f;
        bar->AddComponent<HurdlePipe>();
    }

    GameObject* pickup = GameObject::Create("Pickup", &go->transform());
    pickup->layer = ride_layers::kHurdle;
    pickup->transform().SetLocalPosition({kPickupDistance, kPickupHeight, 0});
    auto* sense = pickup->AddComponent<SphereCollider>();
    sense->isTrigger = true;
    sense->radius = 0.8f;
    pickup->AddComponent<PowerUp>()->pickupEffect = scene_names::kPickupEffectTemplate;
    pickup->SetActive(showPickup);
    hurdle->powerUp = pickup;
    BuildNumberBoard(go, plan, number);

    go->SetActive(false);
    return go;
}

// A course laid out with the chapter's room: every distance from its first hurdle times `room`.
CourseSpec WithRoom(const CourseSpec& plan, float room) {
    CourseSpec laid = plan;
    const Vector3 origin = plan.hurdles.front().position;
    auto place = [&](Vector3 p) { return origin + (p - origin) * room; };
    for (HurdleSpec& h : laid.hurdles) h.position = place(h.position);
    for (WaypointSpec& w : laid.waypoints) w.position = place(w.position);
    return laid;
}

void BuildCourses(const CourseData& data, Built& b, GameObject*& waypointsHolder) {
    GameObject* courses = GameObject::Create("Courses");
    waypointsHolder = GameObject::Create("Waypoints");
    const float room = data.RoomFor(GameManager::ChapterNo);
    for (size_t k = 0; k < data.courses.size(); ++k) {
        const CourseSpec plan = WithRoom(data.courses[k], room);
        const std::string tag = std::to_string(k + 1);
        Level level;
        level.time = plan.time;
        level.allowedPenalties = plan.allowedPenalties;
        GameObject* holder = GameObject::Create("Course " + tag, &courses->transform());
        for (size_t i = 0; i < plan.hurdles.size(); ++i)
            level.hurdles.push_back(BuildHurdle(plan.hurdles[i], "Hurdle " + tag + "." + std::to_string(i + 1),
                                                &holder->transform(), i == 0, static_cast<int>(i + 1)));
        GameObject* path = GameObject::Create("Path " + tag, &waypointsHolder->transform());
        JWayPoint* previous = nullptr;
        for (size_t j = 0; j < plan.waypoints.size(); ++j) {
            GameObject* wp = GameObject::Create("Waypoint " + tag + "." + std::to_string(j + 1), &path->transform());
            wp->transform().SetPosition(plan.waypoints[j].position);
            auto* point = wp->AddComponent<JWayPoint>();
            point->stopingDistance = plan.waypoints[j].stopingDistance;
            if (previous) previous->next = wp;
            previous = point;
            level.waypoints.push_back(wp);
        }
        b.levels.push_back(std::move(level));
    }
}

GameObject* BuildHorse(const HorseSpec& plan, int index, const CourseSpec& course,
                       const std::shared_ptr<SharedVector2>& steering) {
    const HurdleSpec& first = course.hurdles.front();
    GameObject* go = GameObject::Create("Horse " + std::to_string(index) + " " + plan.name);
    go->SetTag("Animal");
    go->transform().SetPositionAndRotation(first.position - first.RideDirection() * kRunUp,
                                           Quaternion::LookRotation(first.RideDirection()));
    auto* body = go->AddComponent<Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    auto* box = go->AddComponent<BoxCollider>();
    box->size = kHorseBox;
    box->center = {0, kHorseBox.y / 2, 0};
    auto* legs = go->AddComponent<Locomotion>();
    legs->steering.UseVariable(steering);
    legs->solidLayers = 1u << ride_layers::kScenery;
    legs->bodyRadius = kHorseBox.z / 2;
    // Keys for the gears and the jump, beside the on-screen riding controls.
    go->AddComponent<HorseKeyboardInput>()->locomotion = legs;
    auto* target = go->AddComponent<CameraTarget>();
    target->lookOffset = {0, 1.4f, 0};
    target->distance = 7.0f;
    target->height = 2.5f;

    GameObject* saddle = GameObject::Create("Saddle", &go->transform());
    saddle->transform().SetLocalPosition({0, 1.45f, -0.1f});
    saddle->AddComponent<Mount>();

    go->SetActive(false);
    return go;
}

// The ring's solid boundary: four tall walls just inside the rail, which stop the horses (they slide
// along them) and the camera. The rail, the boards and the trees beyond are art, laid on outside it.
void BuildRingBoundary(const std::vector<Level>& levels, const std::vector<GameObject*>& horses) {
    std::vector<Vector3> points;
    for (const Level& level : levels)
        for (const Ref<GameObject>& h : level.hurdles) points.push_back(h->transform().position());
    for (const GameObject* h : horses) points.push_back(h->transform().position());
    const RingArea ring = RingArea::Around(points);
    GameObject* boundary = GameObject::Create("RingBoundary");
    boundary->layer = ride_layers::kScenery;
    const float inner = ring.half - RingArea::kBoundaryInset;
    constexpr float kThickness = 2.0f;
    const float length = 2 * (inner + kThickness);
    const float h = RingArea::kBoundaryHeight;
    for (int side = 0; side < 4; ++side) {
        const bool alongX = side % 2 == 0;
        const float offset = (side < 2 ? 1.0f : -1.0f) * (inner + kThickness / 2);
        auto* wall = boundary->AddComponent<BoxCollider>();
        wall->size = alongX ? Vector3{length, h, kThickness} : Vector3{kThickness, h, length};
        wall->center = ring.centre + (alongX ? Vector3{0, h / 2, offset} : Vector3{offset, h / 2, 0});
    }
}

GameObject* BuildRider(const RiderSpec& plan, int index) {
    GameObject* go = GameObject::Create("Rider " + std::to_string(index) + " " + plan.name);
    go->AddComponent<Rider>();
    go->SetActive(false);
    return go;
}

// The take-off bar on the ground and the ring that closes onto the guide's disc, where the disc is.
void BuildTakeOffCue(GameObject* guide, GameObject* indicator) {
    auto* cue = GameObject::Create("TakeOffCue")->AddComponent<TakeOffCue>();
    // Each shown part is an object without children, so showing and hiding it copies no list.
    GameObject* bar = GameObject::Create("TakeOffLine");
    bar->transform().SetLocalScale({0.3f, 0.03f, 4.6f});
    auto* paint = bar->AddComponent<MeshRenderer>();
    paint->color = Color::white();
    paint->unlit = true;
    paint->castShadows = false;
    cue->line = bar;
    ScreenFigure::Name(bar, "take-off line");
    GameObject* ring = GameObject::Create("NowRing", &guide->transform());
    ring->transform().SetLocalPosition(indicator->transform().localPosition());
    ring->transform().SetLocalRotation(indicator->transform().localRotation());
    const SpriteArt* art = SpriteLibrary::Find(indicator->GetComponent<SpriteRenderer>()->sprite);
    const float size = art ? art->worldSize : 1.8f;
    constexpr int kSegments = 24;
    for (int i = 0; i < kSegments; ++i) {
        const float a = 6.2831853f * (static_cast<float>(i) + 0.5f) / kSegments;
        const float r = 0.72f * size;
        // Outside the guide's own halo and a little nearer the camera, in the disc's plane.
        MeshRenderer* m = AddMeshPart(ring, "Segment", PrimitiveShape::Box, {std::sin(a) * r, std::cos(a) * r, -0.05f * size},
                                      {0.16f * size, 0.07f * size, 0.03f * size}, cue->ringColor,
                                      Quaternion::Euler(0, 0, -a * 57.29578f));
        m->unlit = true;
        m->castShadows = false;
    }
    cue->ring = ring;
    ScreenFigure::Name(ring, "now ring");
    cue->disc = indicator->GetComponent<SpriteRenderer>();
}

void BuildGroundTrack() {
    GameObject* holder = GameObject::Create("GroundTrack");
    auto* track = holder->AddComponent<GroundTrack>();
    constexpr int kDashes = 28;
    for (int i = 0; i < kDashes; ++i) {
        MeshRenderer* dash = AddMeshPart(holder, "Dash", PrimitiveShape::Box, {}, {0.24f, 0.02f, 0.75f}, track->color);
        dash->unlit = true;
        dash->castShadows = false;
        ScreenFigure::Name(dash->gameObject(), "track");
        track->dashes.push_back(dash->gameObject());
    }
}

// The ghost: a horse without a collider, inactive until it rides, and its split at each fence,
// under the display's row.
void BuildGhost(GameObject* firstHorse, Text* split) {
    GameObject* horse = GameObject::Create("GhostHorse");
    horse->transform().SetPositionAndRotation(firstHorse->transform().position(), firstHorse->transform().rotation());
    auto* legs = horse->AddComponent<Locomotion>();
    // Driven by nothing the player touches: its poses come from the recorded round.
    legs->steering = Vector2Reference(Vector2{0, 0});
    horse->SetActive(false);
    auto* ghost = GameObject::Create("Ghost")->AddComponent<GhostRider>();
    ghost->horse = horse;
    ghost->splitLabel = split;
}

// The ride display and its panels, in draw order: later ones lie above earlier ones.
void BuildRideDisplay(Built& b, GameManager* manager) {
    Canvas* canvas = UiBuild::Canvas("RideCanvas");
    GameUI* ui = canvas->gameObject()->AddComponent<GameUI>();
    const RideDisplayPanel display = BuildRideDisplayPanel(canvas, ui);
    b.joystick = BuildSteeringPanel(canvas).joystick;
    if (GameObject* left = b.joystick->leftBtn.get()) display.plan->clearOf = left->GetComponent<RectTransform>();
    BuildRidingControlsPanel(canvas, b.joystick);
    Button* start = BuildStartButton(canvas, b.joystick);
    ui->startButton = start->gameObject();
    const PausePanel pause = BuildPausePanel(canvas, ui);
    // Under the pause button, clear of the display's row and of the guide's ring.
    b.ghostSplit = UiBuild::Label(canvas, "GhostSplit", UiAnchors::TopRight(), {-20, -104}, {240, 52}, "", 40);
    b.ghostSplit->raycastTarget = false;
    b.ghostSplit->gameObject()->SetActive(false);
    auto* replay = canvas->gameObject()->AddComponent<RideReplay>();
    const ReplayPanel replayControls = BuildReplayPanel(canvas, replay);
    replay->ridingControls = b.joystick->riderUI;
    const LevelCompletePanel won = BuildLevelCompletePanel(canvas, ui, replay);
    const LevelFailPanel lost = BuildLevelFailPanel(canvas, ui, replay);
    const ChapterUnlockedPanel unlocked = BuildChapterUnlockedPanel(canvas, manager);
    // Music and effects only: its first frame runs with the scene's, then it waits for the pause
    // panel's Sound button, above which it lies.
    const SettingsPanel sound = BuildSettingsPanel(canvas, false, false);
    OpenOnClick(pause.sound, sound.panel);

    // Return goes on (start, OK, next level, try again); Escape or P pauses and resumes.
    auto* keys = canvas->gameObject()->AddComponent<KeyShortcuts>();
    keys->Bind(KeyCode::Return, {unlocked.ok, won.next, lost.retry, start});
    keys->Bind(KeyCode::Escape, {sound.close, replayControls.close, pause.resume, display.pause});
    keys->Bind(KeyCode::P, {pause.resume, display.pause});
}
}  // namespace

void BuildPlayScene(Scene& scene, const GameData& data) {
    (void)scene;
    const CourseData& courses = data.courses;
    const int ridden = RiddenCourse(courses);
    const CourseSpec& course = courses.courses[static_cast<size_t>(ridden)];
    if (PhysicsWorld* world = PhysicsWorld::current()) world->IgnoreLayerCollision(ride_layers::kHurdle, ride_layers::kBar);

    BuildAudioManager(scene);
    Built b;

    // The two chapter environments; their scenery is art, laid on by name.
    GameObject* meadow = GameObject::Create("Meadow");
    GameObject* arena = GameObject::Create("Arena");
    // Just below the horses' feet, so that standing is not a contact.
    GameObject* ground = GameObject::Create("GroundCollider");
    ground->transform().SetPosition({20, -0.51f, 40});
    ground->AddComponent<BoxCollider>()->size = {400, 1, 400};

    GameObject* waypoints = nullptr;
    BuildCourses(courses, b, waypoints);

    auto steering = std::make_shared<SharedVector2>();
    for (size_t i = 0; i < data.stable.horses.size(); ++i)
        b.horses.push_back(BuildHorse(data.stable.horses[i], static_cast<int>(i), course, steering));
    BuildRingBoundary(b.levels, b.horses);
    std::vector<GameObject*> riders;
    for (size_t i = 0; i < data.stable.riders.size(); ++i)
        riders.push_back(BuildRider(data.stable.riders[i], static_cast<int>(i)));
    HomeCamera::horseIndex = std::clamp(HomeCamera::horseIndex, 0, static_cast<int>(b.horses.size()) - 1);
    RiderSelection::riderIndex = std::clamp(RiderSelection::riderIndex, 0, static_cast<int>(riders.size()) - 1);

    GameObject* managerObject = GameObject::Create("GameManager");
    auto* manager = managerObject->AddComponent<GameManager>();
    AddRideSounds(managerObject);
    managerObject->AddComponent<RideRecorder>();
    manager->chapters = {meadow, arena};
    for (GameObject* h : b.horses) manager->horses.push_back(h);
    for (GameObject* r : riders) manager->riders.push_back(r);
    manager->waypoints = waypoints;

    BuildRideDisplay(b, manager);
    BuildGhost(b.horses.front(), b.ghostSplit);
    b.joystick->axisValue.UseVariable(steering);
    b.joystick->pressed.UseVariable(std::make_shared<SharedBool>());

    // The runner on every horse, so whichever is ridden walks the ridden course's path.
    const Level& riddenLevel = b.levels[static_cast<size_t>(ridden)];
    const Ref<GameObject> firstHurdle = riddenLevel.hurdles.front();
    for (GameObject* h : b.horses) {
        auto* runner = h->AddComponent<JAIHorse>();
        runner->joystick = b.joystick;
        runner->wayPoint = riddenLevel.waypoints.front()->GetComponent<JWayPoint>();
    }
    manager->levelsData = std::move(b.levels);

    GameObject* guide = GameObject::Create("JumpGuide");
    guide->transform().SetPosition(b.horses.front()->transform().position() + Vector3{0, 0.05f, 0});
    auto* nav = guide->AddComponent<NavigationGuide>();
    // Upright above the horse's head and a little ahead, where the rider and the camera behind
    // see it, facing back at them.
    GameObject* indicator = GameObject::Create("JumpIndicator", &guide->transform());
    indicator->transform().SetLocalPosition({0, 3.1f, 1.0f});
    indicator->transform().SetLocalRotation(Quaternion::Euler(-15, 0, 0));
    auto* sprite = indicator->AddComponent<SpriteRenderer>();
    sprite->sprite = "jump_indicator";
    nav->jumpIndicator = sprite;
    ScreenFigure::Name(indicator, "ring");
    // The guide starts on the first hurdle of whichever course is ridden.
    nav->currentHurdle = firstHurdle;
    BuildTakeOffCue(guide, indicator);

    // The line to the next fence, marked on the ground, and the way onto it while the fence is
    // out of the picture: the cues are part of the ride, so they are there without the art too.
    GameObject::Create("ApproachMarker")->AddComponent<ApproachMarker>();
    BuildGroundTrack();
    GameObject::Create("SteeringHelp")->AddComponent<SteeringHelp>();

    GameObject* camera = GameObject::Create("MainCamera");
    camera->transform().SetPosition(b.horses.front()->transform().position() + Vector3{0, 3, -7});
    camera->AddComponent<SmoothFollow>();
    camera->AddComponent<CameraClearance>()->sceneryLayers = 1u << ride_layers::kScenery;
    camera->AddComponent<Camera>();
}
