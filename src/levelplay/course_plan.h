#pragma once
#include <array>
#include <vector>

#include "platform/math.h"
#include "platform/objects.h"

class Image;
class RectTransform;

// The course plan in a corner of the ride display, as a rider studies it before a round: the
// ridden course from above (+z up, +x right), the fences as numbered bars across their lanes, the
// order as a thin track from fence to fence, the next fence marked, and the horse as an arrow that
// turns with it. This component works out what the plan shows, in the plan's own frame (0..1 of
// its picture, x right, y up). Its picture paints the ground and the track; the fences and the
// horse are widgets on it, placed here: one mark a fence (a picture that draws its bar at the
// fence's angle, with the number as a label beside it) and the horse's arrow. Shown unless the
// settings screen switched it off ("course_plan").
class CoursePlan : public Component {
public:
    static constexpr int kMaxFences = 32;

    struct Fence {
        Vector2 at;      // the middle of the lane
        Vector2 across;  // half the lane, across it
        int number = 0;
    };

    // The ride's plan, while its object is shown.
    static inline CoursePlan* instance = nullptr;

    Ref<Image> picture;
    // Children of the picture, anchored at its lower-left corner with the pivot in their middle:
    // up to kMaxFences marks (mark k draws the picture "plan_fence_k"), each with a Text child
    // for its number, and the horse's arrow. Marks beyond the course's fences stay hidden.
    std::vector<Ref<Image>> marks;
    Ref<Image> horseMark;
    // A control in the same corner (the left steering button): while it is shown, the plan sits
    // just above it, else in the corner.
    Ref<RectTransform> clearOf;
    Color markColor = Color::white();
    Color nextColor{1.0f, 0.55f, 0.08f, 1};

    int fenceCount() const { return count_; }
    const Fence& fence(int i) const { return fences_[static_cast<size_t>(i)]; }
    int next() const { return next_; }  // index of the next fence, or -1
    Vector2 horse() const { return horse_; }
    Vector2 heading() const { return heading_; }  // unit, in the plan's frame
    bool ready() const { return count_ > 0; }
    // Where a world point lies on the plan, 0..1 of its picture (x right, y up).
    Vector2 PlanPoint(Vector3 world) const;
    // The same point in screen pixels (origin bottom-left), through the picture's rect.
    Vector2 ScreenPoint(Vector3 world) const;

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    static void ResetStatics() { instance = nullptr; }

private:
    void Lay();
    void Mark(int next);
    void KeepClear();
    int marked_ = -2;
    int raised_ = -1;
    float cornerY_ = 0;
    std::array<Fence, kMaxFences> fences_{};
    int count_ = 0;
    int next_ = -1;
    Vector2 horse_{0.5f, 0.5f}, heading_{0, 1};
    // World x, z of the plan's lower-left corner and world units per plan unit.
    Vector2 origin_{0, 0};
    float span_ = 1;
};
