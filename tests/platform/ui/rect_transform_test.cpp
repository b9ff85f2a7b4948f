// Layout of rect transforms under a canvas: anchors, pivot, nesting, the canvas scale, and the
// conversion of screen points into a rect's local coordinates.
#include <cmath>
#include <limits>

#include "platform/ui_build.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_rect_transform_utility.h"
#include "ui_fixture.h"

namespace {

// Builds small trees with UiBuild::Rect under the fixture's canvas and reads rect() and
// screenRect() straight back. No test here runs a frame, so each value has to be right as soon as
// a position, size, parent or screen setting changes. The two parameterised suites take their
// expected numbers from tables, while the plain tests work through nesting and the conversion of
// screen points. Screen::SetSize changes state shared between tests, and the fixture's destructor
// puts 1280x720 back.
void ExpectRect(const Rect& r, Rect want) {
    EXPECT_NEAR(r.x, want.x, 1e-3f);
    EXPECT_NEAR(r.y, want.y, 1e-3f);
    EXPECT_NEAR(r.width, want.width, 1e-3f);
    EXPECT_NEAR(r.height, want.height, 1e-3f);
}

struct LayoutCase {
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    // size is added to the span between the anchors. Where both anchors meet it is the plain size;
    // on a stretched axis a negative value is an inset, so -40 across 1280 gives 1240.
    Vector2 anchorMin, anchorMax, pivot, pos, size;
    // local is measured from the pivot, so its corner is minus pivot times size; screen is
    // measured in pixels from the bottom-left corner, y upwards.
    Rect local, screen;
};

// UiFixture is already a ::testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class RectLayout : public UiFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(RectLayout, LocalAndScreenRectOnAUnitCanvas) {
    const LayoutCase& c = GetParam();
    RectTransform* r = UiBuild::Rect(canvas, "r", {c.anchorMin, c.anchorMax, c.pivot}, c.pos, c.size);
    ExpectRect(r->rect(), c.local);
    ExpectRect(r->screenRect(), c.screen);
}

// PivotOffCentreAtCentre, worked through: the pivot lands on the canvas centre (640, 360), the
// local corner is (-.25 * 100, -.75 * 40) = (-25, -30), and so the screen corner is (615, 330).
INSTANTIATE_TEST_SUITE_P(
    Anchors, RectLayout,
    ::testing::Values(
        LayoutCase{"PointAtCentre", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100},
                   {-100, -50, 200, 100}, {540, 310, 200, 100}},
        LayoutCase{"PointTopLeftPivotTopLeft", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50},
                   {0, -50, 100, 50}, {10, 650, 100, 50}},
        LayoutCase{"PointBottomRightPivotBottomRight", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 100},
                   {-100, 0, 100, 100}, {1170, 10, 100, 100}},
        LayoutCase{"PivotOffCentreAtCentre", {.5f, .5f}, {.5f, .5f}, {.25f, .75f}, {0, 0}, {100, 40},
                   {-25, -30, 100, 40}, {615, 330, 100, 40}},
        LayoutCase{"StretchWithInset", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -20},
                   {-620, -350, 1240, 700}, {20, 10, 1240, 700}},
        LayoutCase{"StretchWithOffset", {0, 0}, {1, 1}, {.5f, .5f}, {30, -10}, {0, 0},
                   {-640, -360, 1280, 720}, {30, -10, 1280, 720}},
        LayoutCase{"StretchAcrossTheBottom", {0, 0}, {1, 0}, {.5f, 0}, {0, 30}, {-100, 80},
                   {-590, 0, 1180, 80}, {50, 30, 1180, 80}},
        LayoutCase{"StretchLeftHalf", {0, 0}, {.5f, 1}, {0, .5f}, {0, 0}, {0, 0},
                   {0, -360, 640, 720}, {0, 0, 640, 720}}),
    [](const auto& info) { return std::string(info.param.name); });

// The panel's centre is (640 + 100, 360 + 50) = (740, 410), so its corner is (540, 260). The inset
// loses 10 on each side and ends at (930, 550); the corner rect's top right sits 5 inside that, at
// (925, 545).
TEST_F(UiFixture, NestedRectsCompose) {
    RectTransform* panel = UiBuild::Rect(canvas, "panel", UiAnchors::Center(), {100, 50}, {400, 300});
    RectTransform* inset = UiBuild::Rect(panel, "inset", UiAnchors::Stretch(), {}, {-20, -20});
    RectTransform* corner = UiBuild::Rect(inset, "corner", UiAnchors::TopRight(), {-5, -5}, {50, 50});

    ExpectRect(panel->screenRect(), {540, 260, 400, 300});
    ExpectRect(inset->screenRect(), {550, 270, 380, 280});
    ExpectRect(corner->screenRect(), {875, 495, 50, 50});
    ExpectRect(corner->rect(), {-50, -50, 50, 50});
    EXPECT_EQ(corner->canvas(), canvas);

    // A change to an ancestor, or a move to another parent, shows at once below it.
    panel->SetAnchoredPosition({0, 0});
    ExpectRect(corner->screenRect(), {775, 445, 50, 50});
    // With false the rect keeps its anchored values instead of its place on screen: 5 in from the
    // panel's top right at (840, 510) gives (835, 505), less its size of 50.
    corner->transform().SetParent(&panel->transform(), false);
    ExpectRect(corner->screenRect(), {785, 455, 50, 50});
    corner->transform().SetParent(nullptr, false);
    EXPECT_EQ(corner->canvas(), nullptr);
}

struct ScaleCase {
    int width, height;
    // 0 follows the width ratio, 1 the height ratio, and values between blend the two.
    float match;
    float scale;
};
class CanvasScale : public UiFixture, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(CanvasScale, ScalesTheTreeToTheScreen) {
    const ScaleCase& c = GetParam();
    Screen::SetSize(c.width, c.height);
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);

    // The canvas covers the screen; a centred 200x100 panel keeps its reference size times the scale.
    auto* root = canvas->GetComponent<RectTransform>();
    ExpectRect(root->screenRect(), {0, 0, static_cast<float>(c.width), static_cast<float>(c.height)});
    RectTransform* panel = UiBuild::Rect(canvas, "panel", UiAnchors::Center(), {0, 0}, {200, 100});
    const Rect s = panel->screenRect();
    EXPECT_NEAR(s.center().x, c.width / 2.0f, 1e-3f);
    EXPECT_NEAR(s.center().y, c.height / 2.0f, 1e-3f);
    EXPECT_NEAR(s.width, 200 * c.scale, 1e-3f);
    EXPECT_NEAR(s.height, 100 * c.scale, 1e-3f);
    // Anchored to the top-right corner, it stays in that corner whatever the screen's shape.
    RectTransform* corner = UiBuild::Rect(canvas, "corner", UiAnchors::TopRight(), {0, 0}, {10, 10});
    EXPECT_NEAR(corner->screenRect().xMax(), static_cast<float>(c.width), 1e-3f);
    EXPECT_NEAR(corner->screenRect().yMax(), static_cast<float>(c.height), 1e-3f);
}

// On 1280x1440 the width ratio is 1 and the height ratio 2; halfway gives the square root of 1 *
// 2, not the average 1.5. The floor is 0.75, so 1024x576 at 0.8 is just above it and stays as
// computed.
INSTANTIATE_TEST_SUITE_P(Screens, CanvasScale,
                         ::testing::Values(ScaleCase{1280, 720, 0.5f, 1}, ScaleCase{2560, 1440, 0.5f, 2},
                                           ScaleCase{1920, 1080, 0, 1.5f}, ScaleCase{1280, 1440, 0, 1},
                                           ScaleCase{1280, 1440, 1, 2}, ScaleCase{1280, 1440, 0.5f, std::sqrt(2.0f)},
                                           // A phone-sized screen keeps the smallest scale (0.6 unclamped).
                                           ScaleCase{844, 390, 0.5f, 0.75f}, ScaleCase{640, 360, 1, 0.75f},
                                           ScaleCase{960, 540, 0.5f, 0.75f}, ScaleCase{1024, 576, 0.5f, 0.8f}));

TEST_F(UiFixture, ScreenPointToLocalIsRelativeToThePivotInReferenceUnits) {
    Screen::SetSize(2560, 1440);  // scale 2
    RectTransform* bg = UiBuild::Rect(canvas, "bg", UiAnchors::Bottom(), {0, 100}, {600, 100});  // pivot bottom centre
    Vector2 local;
    // At scale 2 the pivot is at pixel (1280, 200), since the offset of 100 units is doubled. The
    // point is (200, 50) pixels from it, which is (100, 25) units.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*bg, {1280 + 200, 200 + 50}, local));
    EXPECT_NEAR(local.x, 100, 1e-3f);
    EXPECT_NEAR(local.y, 25, 1e-3f);
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*bg, {1280 + 200, 250}));
    // Half the width is 300 units or 600 pixels, so 700 pixels from the middle is outside.
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*bg, {1280 + 700, 250}));
    // A point outside still converts: the caller decides what it means.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*bg, {0, 0}, local));
    EXPECT_NEAR(local.x, -640, 1e-3f);
    EXPECT_NEAR(local.y, -100, 1e-3f);
}

TEST_F(UiFixture, ScreenPointToLocalFailsWithoutAUsableCanvas) {
    RectTransform* bg = UiBuild::Rect(canvas, "bg", UiAnchors::Center(), {}, {100, 100});
    const Vector2 untouched{7, 7};
    // Each call starts from a known value, so a failed conversion that still wrote to its output
    // would show up here.
    auto convert = [&](const RectTransform& r, Vector2 p) {
        Vector2 out = untouched;
        const bool ok = RectTransformUtility::ScreenPointToLocalPointInRectangle(r, p, out);
        if (!ok) {
            EXPECT_EQ(out, untouched);
        }
        return ok;
    };
    EXPECT_TRUE(convert(*bg, {640, 360}));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(convert(*bg, {nan, 360}));

    Screen::SetSize(0, 0);  // a minimised window: the canvas scale is 0
    EXPECT_FALSE(convert(*bg, {640, 360}));
    Screen::SetSize(1280, 720);
    // A reference width of 0 leaves no usable scale even though the screen itself is valid; the
    // rect then collapses to zero width.
    canvas->referenceResolution = {0, 720};
    EXPECT_FALSE(convert(*bg, {640, 360}));
    EXPECT_EQ(bg->screenRect().width, 0);
    // Put back so that the last conversion below can only depend on the rect's size.
    canvas->referenceResolution = {1280, 720};

    // The cast gives the null parent a type. With no canvas above it the rect has no scale to
    // convert by.
    RectTransform* loose = UiBuild::Rect(static_cast<GameObject*>(nullptr), "loose", UiAnchors::Center(), {}, {10, 10});
    EXPECT_FALSE(convert(*loose, {0, 0}));

    // A zero-size rect converts like any other.
    bg->SetSizeDelta({0, 0});
    EXPECT_TRUE(convert(*bg, {650, 360}));
}

}  // namespace
