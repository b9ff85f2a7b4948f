/*
 * Draws the course as a small square plan, with a mark for each fence and an arrow for the horse.
 * LateUpdate drives it: it moves the plan clear of another element, tries Lay until the ride is
 * ready, then colours the next fence and moves the arrow. Lay fixes the origin and span that
 * PlanPoint uses to turn world positions into fractions of the plan, so nothing can be placed
 * before it has succeeded.
 */
#include "levelplay/course_plan.h"

#include <algorithm>

#include "common/stored_keys.h"
#include "levelplay/game_manager.h"
#include "levelplay/navigation_guide.h"
#include "platform/physics.h"
#include "platform/screen_view.h"
#include "platform/store.h"
#include "platform/ui_image.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_text.h"
#include "common/stored_keys.h"

namespace {
// Room round the course on the plan, in world units, so the horse near the rail stays on it.
constexpr float kMargin = 8.0f;
// Half the lane of a fence: the hurdle's trigger is as wide as the lane.
float HalfLane(const GameObject& fence) {
    // Used when the fence has no trigger box: a lane 3 wide, so 1.5 to each side.
    float width = 3.0f;
    for (const auto* c : fence.GetComponents<BoxCollider>())
        if (c->isTrigger) width = c->size.z;
    return width * 0.5f;
}
}  // namespace

void CoursePlan::Start() {
    instance = this;
    // With the plan switched off in the settings the whole object is made inactive, so LateUpdate
    // does not run and nothing is laid.
    if (Store::GetInt(StoredKeys::kCoursePlan, StoredKeys::kOnDefault) == 0) gameObject()->SetActive(false);
}

void CoursePlan::OnDestroy() {
    // A newer plan may already have taken the place, so only its own entry is cleared.
    if (instance == this) instance = nullptr;
}

Vector2 CoursePlan::PlanPoint(Vector3 world) const {
    // Plan x follows world x and plan y follows world z; origin_.y therefore holds a world z.
    // Points on the square come out between 0 and 1.
    return {(world.x - origin_.x) / span_, (world.z - origin_.y) / span_};
}

Vector2 CoursePlan::ScreenPoint(Vector3 world) const {
    const Vector2 p = PlanPoint(world);
    const Image* image = picture.get();
    // Without a picture the plan fraction itself is returned, not a screen position.
    if (!image) return p;
    const Rect r = image->rectTransform()->screenRect();
    return {r.x + p.x * r.width, r.y + p.y * r.height};
}

// Returns with count_ still 0 when the ride is not ready or has no fences, and LateUpdate then
// tries again on the next frame.
void CoursePlan::Lay() {
    GameManager* game = GameManager::instance;
    // Laid once the ride is set up, with its horse at the start.
    if (!game || game->levelsData.empty() || !game->rider) return;
    const Level& level = game->currentLevel();
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    int n = 0;
    for (const Ref<GameObject>& h : level.hurdles) {
        if (!h || n >= kMaxFences) continue;
        const Vector3 p = h->transform().position();
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
        ++n;
    }
    if (n == 0) return;
    // The horse's starting place is included, so it is on the plan even when it lies outside the
    // ring of fences.
    if (game->rider) {
        const Vector3 p = game->rider->transform().position();
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    // Square, so that angles on the plan are the angles on the ground.
    span_ = std::max(maxX - minX, maxZ - minZ) + 2 * kMargin;
    // Centres the course in the square. Fences from x 0 to 40 and z 0 to 24 give a span of 40 + 16
    // = 56 and an origin of (-8, -16). Both values must be set before the first PlanPoint call
    // below.
    origin_ = {(minX + maxX) * 0.5f - span_ * 0.5f, (minZ + maxZ) * 0.5f - span_ * 0.5f};
    count_ = 0;
    for (const Ref<GameObject>& h : level.hurdles) {
        if (!h || count_ >= kMaxFences) continue;
        const Transform& t = h->transform();
        Fence& f = fences_[static_cast<size_t>(count_)];
        f.at = PlanPoint(t.position());
        // The fence's local z runs across its lane.
        const Vector3 across = t.TransformDirection({0, 0, 1}) * HalfLane(*h);
        f.across = {across.x / span_, across.z / span_};
        // Numbers start at 1, while the fence's place in fences_ is the count before the increase.
        f.number = ++count_;
    }
    const Image* frame = picture.get();
    const Vector2 size = frame ? frame->rectTransform()->size() : Vector2{1, 1};
    for (int i = 0; i < static_cast<int>(marks.size()); ++i) {
        Image* mark = marks[static_cast<size_t>(i)].get();
        if (!mark) continue;
        // Marks left over from a longer course are hidden.
        const bool used = i < count_;
        mark->gameObject()->SetActive(used);
        if (!used) continue;
        const Fence& f = fences_[static_cast<size_t>(i)];
        // The fraction is scaled by the picture's size, so the marks are taken to be anchored at
        // its lower left corner.
        mark->rectTransform()->SetAnchoredPosition({f.at.x * size.x, f.at.y * size.y});
        const std::string number = std::to_string(f.number);
        if (mark->transform().childCount() > 0)
            if (auto* label = mark->transform().GetChild(0)->gameObject()->GetComponent<Text>()) label->text = number;
        ScreenFigure::Name(mark->gameObject(), "plan fence", number);
    }
}

// Recolours only the mark that was next and the one that is now; the early return makes it cheap
// to call every frame. -1 means no next fence and puts the old mark back to its plain colour.
void CoursePlan::Mark(int next) {
    if (next == marked_) return;
    for (int i = 0; i < count_ && i < static_cast<int>(marks.size()); ++i) {
        Image* mark = marks[static_cast<size_t>(i)].get();
        if (!mark) continue;
        const bool isNext = i == next;
        if (i != marked_ && !isNext) continue;
        mark->color = isNext ? nextColor : markColor;
        if (mark->transform().childCount() > 0)
            if (auto* label = mark->transform().GetChild(0)->gameObject()->GetComponent<Text>())
                label->color = mark->color;
        if (auto* figure = mark->gameObject()->GetComponent<ScreenFigure>()) figure->figure = isNext ? "plan next" : "plan fence";
    }
    marked_ = next;
}

void CoursePlan::KeepClear() {
    Image* frame = picture.get();
    if (!frame) return;
    RectTransform* rect = frame->rectTransform();
    // Before the first placement raised_ is negative, and the plan's own height is remembered
    // then, to go back to later.
    if (raised_ < 0) cornerY_ = rect->anchoredPosition().y;
    const RectTransform* other = clearOf.get();
    const int raise = other && other->gameObject()->activeInHierarchy() ? 1 : 0;
    // Moves the plan only when the other element appears or goes away.
    if (raise == raised_) return;
    raised_ = raise;
    const Vector2 at = rect->anchoredPosition();
    // Raised, it sits 14 above the other element: one at y 20 and 60 high puts the plan at 94.
    const float y = raise ? other->anchoredPosition().y + other->size().y + 14.0f : cornerY_;
    rect->SetAnchoredPosition({at.x, y});
}

void CoursePlan::LateUpdate() {
    KeepClear();
    if (count_ == 0) Lay();
    if (count_ == 0) return;
    const GameManager* game = GameManager::instance;
    const NavigationGuide* guide = NavigationGuide::Instance;
    // Stays -1 after the ride has ended or without a current hurdle, so Mark clears the highlight.
    next_ = -1;
    if (game && guide && guide->currentHurdle && !game->isGameOver) {
        const Level& level = GameManager::instance->currentLevel();
        for (int i = 0; i < count_ && i < static_cast<int>(level.hurdles.size()); ++i)
            if (level.hurdles[static_cast<size_t>(i)].get() == guide->currentHurdle.get()) next_ = i;
    }
    Mark(next_);
    if (game && game->rider) {
        const Transform& h = game->rider->transform();
        horse_ = PlanPoint(h.position());
        const Vector3 f = h.forward();
        const Vector2 flat{f.x, f.z};
        // A horse facing straight up or down has no flat heading, so the last one is kept.
        if (flat.sqrMagnitude() > 1e-8f) heading_ = flat.normalized();
        if (Image* arrow = horseMark.get()) {
            const Vector2 size = picture ? picture->rectTransform()->size() : Vector2{1, 1};
            // Kept on the plan when the horse rides out past the margin round the fences.
            const Vector2 on{Mathf::Clamp(horse_.x, 0.05f, 0.95f), Mathf::Clamp(horse_.y, 0.05f, 0.95f)};
            arrow->rectTransform()->SetAnchoredPosition({on.x * size.x, on.y * size.y});
        }
    }
}
