// The renderer on a real GL context: a small scene of primitive meshes with widgets on top.
#include <gtest/gtest.h>

#include "gl_fixture.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/sprite_library.h"
#include "platform/sprite_pen.h"
#include "platform/ui_build.h"
#include "platform/ui_button.h"
#include "platform/ui_canvas.h"
#include "platform/ui_event_system.h"
#include "platform/ui_image.h"
#include "platform/ui_input.h"
#include "platform/ui_input_field.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_text.h"
#include "platform/ui_toggle.h"

namespace {
using gl_test::Distance;

// Gives each test its own runtime, input and event system around the one renderer that the whole
// process shares.
class RendererScene : public ::testing::Test {
protected:
    void SetUp() override {
        renderer_ = gl_test::Renderer(why_);
        // The skip leaves SetUp at once, but TearDown still runs, which is why it checks renderer_
        // before removing it.
        if (!renderer_) GTEST_SKIP() << "no OpenGL to be had: " << why_;
        runtime_.AddService(&input_);
        runtime_.AddService(&events_);
        runtime_.AddService(renderer_);
        input_.SetScreenSize(1280, 720);
        renderer_->SetDrawableSize(1280, 720);
        // The renderer keeps its quality level from test to test, and the quality test leaves it
        // at 2, so every test starts again from 1.
        renderer_->ApplyQuality(1);
    }
    void TearDown() override {
        // The renderer outlives this runtime and must not stay registered with it.
        if (renderer_) runtime_.RemoveService(renderer_);
    }
    // Loads the scene and runs one frame, so a test can capture a picture straight after. A failed
    // assertion here leaves only this helper, not the calling test.
    void Build(std::function<void(Scene&)> builder) {
        runtime_.RegisterScene("Test", std::move(builder));
        ASSERT_TRUE(runtime_.LoadSceneNow("Test"));
        runtime_.Frame(1.0 / 60);
    }
    std::string why_;
    GlRenderer* renderer_ = nullptr;
    Runtime runtime_;
    InputSystem input_;
    // Holds the address of input_, so it is declared after it: members are built in order of
    // declaration and destroyed in reverse.
    EventSystem events_{&input_};
};

// To be called from within a scene builder. The camera made here is the one the tests fetch with
// Camera::main after the load.
void CameraAndSun(Vector3 eye, Vector3 target) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->transform().SetPosition(eye);
    cam->transform().LookAt(target);
    cam->AddComponent<Camera>();
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetRotation(Quaternion::Euler({50, 20, 0}));  // from behind the camera
    sun->AddComponent<Light>();
}

TEST_F(RendererScene, MeshesLandWhereTheCameraProjectsThemAndWidgetsDrawOnTop) {
    Button* button = nullptr;
    Camera* camera = nullptr;
    // The lambda writes to locals of the test by reference. It runs while Build loads the scene,
    // when those locals are alive, and the scene must not be loaded again after the test body
    // ends.
    Build([&](Scene&) {
        CameraAndSun({0, 3, -8}, {0, 0.5f, 0});
        GameObject* ground = GameObject::Create("Ground");
        ground->transform().SetLocalScale({60, 1, 60});
        ground->AddComponent<MeshRenderer>()->shape = PrimitiveShape::Plane;
        ground->GetComponent<MeshRenderer>()->color = {0.2f, 0.6f, 0.2f, 1};
        GameObject* box = GameObject::Create("Red box");
        box->transform().SetPosition({0, 0.5f, 0});
        auto* m = box->AddComponent<MeshRenderer>();
        m->color = {0.9f, 0.1f, 0.1f, 1};
        GameObject* blue = GameObject::Create("Blue ball");
        blue->transform().SetPosition({3, 1, 2});
        auto* b = blue->AddComponent<MeshRenderer>();
        b->shape = PrimitiveShape::Sphere;
        b->color = {0.1f, 0.2f, 0.95f, 1};
        // Unlit, so its colour on screen can be compared closely, whereas the lit red box only
        // gets loose bounds.
        b->unlit = true;
        ::Canvas* canvas = UiBuild::Canvas("HUD");
        button = UiBuild::Button(canvas, "Go", UiAnchors::BottomLeft(), {40, 40}, {240, 90}, "GO");
        button->GetComponent<Image>()->color = {0.95f, 0.75f, 0.1f, 1};
    });
    camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    const auto pic = gl_test::Capture(*renderer_);
    gl_test::Keep(*renderer_, "renderer_basic");

    // The projection is given the same 1280 by 720 as the drawable, so its result can be used
    // directly as a point in the picture.
    const Vector3 boxOnScreen = camera->WorldToScreenPoint({0, 0.5f, 0}, 1280, 720);
    const Color box = pic.MeanAround({boxOnScreen.x, boxOnScreen.y}, 3);
    // Light changes the brightness of the box, so the checks ask for clear red and for green at
    // less than half of it, not for an exact colour.
    EXPECT_GT(box.r, 0.35f);
    EXPECT_LT(box.g, box.r * 0.5f) << "the red box is not where the camera puts it";

    const Vector3 ball = camera->WorldToScreenPoint({3, 1, 2}, 1280, 720);
    EXPECT_LT(Distance(pic.MeanAround({ball.x, ball.y}, 2), {0.1f, 0.2f, 0.95f, 1}), 0.12f) << "unlit keeps its colour";

    // Above the horizon: sky, bluer than it is red.
    const Color sky = pic.At(640, 700);
    EXPECT_GT(sky.b, sky.r);

    // The button's face is its colour; just outside the rect is the scene.
    const Rect r = button->GetComponent<RectTransform>()->screenRect();
    // Twelve pixels in from the corner is past the edge of the face and clear of the label in the
    // middle.
    const Color face = pic.At(r.x + 12, r.y + 12);
    EXPECT_LT(Distance(face, {0.95f, 0.75f, 0.1f, 1}), 0.15f);
    EXPECT_GT(Distance(pic.At(r.xMax() + 20, r.y + 12), {0.95f, 0.75f, 0.1f, 1}), 0.2f);
    // Its label is drawn across the middle: dark or light glyph pixels differ from the face.
    int differing = 0;
    // Scans the middle 40 percent of the width along the centre line, where the glyphs lie, and
    // leaves out the button's ends.
    for (float x = r.x + r.width * 0.3f; x < r.x + r.width * 0.7f; x += 1)
        if (Distance(pic.At(x, r.center().y), face) > 0.25f) ++differing;
    EXPECT_GT(differing, 4) << "no label on the button";
}

TEST_F(RendererScene, BlendedBlobDarkensTheGroundAndPressedButtonsShade) {
    Button* button = nullptr;
    Build([&](Scene&) {
        CameraAndSun({0, 6, -6}, {0, 0, 0});
        GameObject* ground = GameObject::Create("Ground");
        ground->transform().SetLocalScale({60, 1, 60});
        auto* g = ground->AddComponent<MeshRenderer>();
        g->shape = PrimitiveShape::Plane;
        g->color = {0.8f, 0.7f, 0.5f, 1};
        GameObject* blob = GameObject::Create("Shadow");
        blob->transform().SetLocalScale({3, 1, 3});
        auto* s = blob->AddComponent<MeshRenderer>();
        s->shape = PrimitiveShape::Disc;
        s->unlit = true;
        s->texture = SurfaceTexture::Blob;
        // Black at half opacity: it can darken the ground only if it is blended, and would hide it
        // if drawn as solid.
        s->color = {0, 0, 0, 0.5f};
        ::Canvas* canvas = UiBuild::Canvas("HUD");
        // A red rail behind the button, as the ring's rails lie behind the ride's buttons.
        UiBuild::Panel(canvas, "Rail", UiAnchors::Center(), {0, -250}, {600, 30}, {0.9f, 0.1f, 0.1f, 1});
        // The rail is 30 units high and the button 80 on the same centre, so the rail runs behind
        // the middle of the button and leaves its upper and lower parts clear.
        button = UiBuild::Button(canvas, "B", UiAnchors::Center(), {0, -250}, {200, 80});
    });
    Camera* cam = Camera::main();
    const Vector3 centre = cam->WorldToScreenPoint({0, 0, 0}, 1280, 720);
    // Open ground beside the blob. Comparing the two spots keeps the check independent of how
    // bright the sun makes the ground.
    const Vector3 aside = cam->WorldToScreenPoint({4, 0, 0}, 1280, 720);
    auto pic = gl_test::Capture(*renderer_);
    const Color under = pic.MeanAround({centre.x, centre.y}, 2);
    const Color open = pic.MeanAround({aside.x, aside.y}, 2);
    EXPECT_LT(under.r, open.r * 0.8f) << "the blob shadow does not darken the ground";

    const Rect r = button->GetComponent<RectTransform>()->screenRect();
    const Color normal = pic.At(r.x + 20, r.y + 20);
    UiInput::Press(input_, r.center());
    // The press is only queued input until a frame handles it and draws the button in its new
    // state.
    runtime_.Frame(1.0 / 60);
    pic = gl_test::Capture(*renderer_);
    const Color pressed = pic.At(r.x + 20, r.y + 20);
    EXPECT_LT(pressed.r, normal.r - 0.1f) << "a pressed button looks the same as a resting one";
    // Disabled while still held down, then released, so the next picture must show the disabled
    // look and not a leftover pressed one.
    button->interactable = false;
    UiInput::Release(input_, r.center());
    runtime_.Frame(1.0 / 60);
    pic = gl_test::Capture(*renderer_);
    const Color disabled = pic.At(r.x + 20, r.y + 20);
    EXPECT_GT(Distance(disabled, normal), 0.1f) << "a disabled button looks enabled";
    const Color overRail = pic.At(r.x + 20, r.center().y);
    // The rail is 0.9 red and 0.1 green. If even a tenth of it came through a grey face, red would
    // lead green by about 0.08 and break the 0.05 bound.
    EXPECT_LT(overRail.r - overRail.g, 0.05f) << "the rail shows through the disabled button";
    EXPECT_LT(Distance(overRail, disabled), 0.06f) << "the disabled button is not one even grey";
}

TEST_F(RendererScene, EveryQualityLevelDrawsTheSceneAndTheWidgetsStaySharp) {
    Text* label = nullptr;
    Build([&](Scene&) {
        CameraAndSun({0, 3, -8}, {0, 0.5f, 0});
        GameObject* box = GameObject::Create("Box");
        box->transform().SetPosition({0, 0.5f, 0});
        box->AddComponent<MeshRenderer>()->color = {0.9f, 0.1f, 0.1f, 1};
        ::Canvas* canvas = UiBuild::Canvas("HUD");
        label = UiBuild::Label(canvas, "Title", UiAnchors::Top(), {0, -20}, {800, 80}, "Clear Round", 48);
    });
    Camera* cam = Camera::main();
    const Vector3 p = cam->WorldToScreenPoint({0, 0.5f, 0}, 1280, 720);
    // The box is checked at the same screen point on every level: a lower render scale may blur
    // the scene but must not shift it.
    for (int level = 0; level <= 2; ++level) {
        SCOPED_TRACE(level);
        renderer_->ApplyQuality(level);
        // The new level is seen only in a frame drawn after it was applied, so each pass draws
        // before it captures.
        runtime_.Frame(1.0 / 60);
        const auto pic = gl_test::Capture(*renderer_);
        gl_test::Keep(*renderer_, "renderer_quality" + std::to_string(level));
        EXPECT_GT(pic.MeanAround({p.x, p.y}, 2).r, 0.35f);
        // Text is drawn at the window's full resolution whatever the scene's render scale: the
        // glyphs' pixels reach nearly pure white.
        const Rect r = label->GetComponent<RectTransform>()->screenRect();
        float brightest = 0;
        // Looks for the brightest green along the label's centre line. Glyphs smeared by upscaling
        // would mix with the background and fall short of the bound.
        for (float x = r.x; x < r.xMax(); x += 1) brightest = std::max(brightest, pic.At(x, r.center().y).g);
        EXPECT_GT(brightest, 0.95f);
    }
    // The lowest level must really be the cheaper one, without a shadow map and with a smaller
    // render scale than the highest.
    EXPECT_FALSE(QualityFor(0).shadowMap);
    EXPECT_TRUE(QualityFor(2).shadowMap);
    EXPECT_LT(QualityFor(0).renderScale, QualityFor(2).renderScale);
}

TEST_F(RendererScene, TogglesFillAmountsAndTextFieldsDrawTheirState) {
    Toggle *on = nullptr, *off = nullptr;
    Image* bar = nullptr;
    InputField* field = nullptr;
    Build([&](Scene&) {
        ::Canvas* canvas = UiBuild::Canvas("Widgets");
        // A dark backdrop, so that the unfilled part of the bar differs plainly from its yellow.
        UiBuild::Panel(canvas, "Back", UiAnchors::Stretch(), {0, 0}, {0, 0}, {0.1f, 0.1f, 0.15f, 1});
        on = UiBuild::Toggle(canvas, "On", UiAnchors::TopLeft(), {100, -100}, {80, 80}, {}, true);
        off = UiBuild::Toggle(canvas, "Off", UiAnchors::TopLeft(), {250, -100}, {80, 80}, {}, false);
        bar = UiBuild::Panel(canvas, "Bar", UiAnchors::Center(), {0, 0}, {600, 40}, {0.95f, 0.75f, 0.2f, 1});
        bar->fillMethod = FillMethod::Horizontal;
        // A quarter of 600 units is 150. The checks below sample at 60, inside the fill, and at
        // 360, well past it.
        bar->fillAmount = 0.25f;
        field = UiBuild::InputField(canvas, "Name", UiAnchors::Bottom(), {0, 120}, {500, 70}, "Your name");
    });
    // The box colour has only 0.2 red, so the count of white pixels below cannot pick up the box
    // itself and sees just the tick.
    for (Toggle* t : {on, off}) t->GetComponent<Image>()->color = {0.2f, 0.5f, 0.9f, 1};
    on->graphic->color = {1, 1, 1, 1};
    // The name holds a letter outside ASCII, so the field has to cope with a character of more
    // than one byte in UTF-8.
    field->SetText("Zoë");
    // The colours and the text were changed after the frame that Build ran, so another is needed
    // before the capture.
    runtime_.Frame(1.0 / 60);
    const auto pic = gl_test::Capture(*renderer_);
    gl_test::Keep(*renderer_, "widgets");

    // The tick of a toggle that is on: white strokes inside its box; none in the one that is off.
    auto whiteIn = [&](const Rect& r) {
        int n = 0;
        // Each pixel adds 0 or 1. Both red and blue must be near full, which rules out the blue
        // box and the dark backdrop.
        for (float x = r.x; x < r.xMax(); x += 1)
            for (float y = r.y; y < r.yMax(); y += 1) n += pic.At(x, y).b > 0.97f && pic.At(x, y).r > 0.97f;
        return n;
    };
    EXPECT_GT(whiteIn(on->GetComponent<RectTransform>()->screenRect()), 40);
    EXPECT_EQ(whiteIn(off->GetComponent<RectTransform>()->screenRect()), 0);

    // A quarter of the bar is filled, from the left.
    const Rect b = bar->GetComponent<RectTransform>()->screenRect();
    EXPECT_LT(Distance(pic.At(b.x + b.width * 0.1f, b.center().y), bar->color), 0.1f);
    EXPECT_GT(Distance(pic.At(b.x + b.width * 0.6f, b.center().y), bar->color), 0.3f);

    // The field shows its text, not its placeholder: dark glyphs on its face.
    const Rect f = field->GetComponent<RectTransform>()->screenRect();
    int dark = 0;
    // Counts dark pixels along one row only, the middle of the field, where the text is expected
    // to cross.
    for (float x = f.x; x < f.xMax(); x += 1) dark += pic.At(x, f.center().y).g < 0.4f;
    EXPECT_GT(dark, 5);
    EXPECT_FALSE(field->placeholder->isActiveAndEnabled());
}

// The painter knows no picture by name: it draws what the sprite library holds for the name, in the
// image's box, and a plain panel of the image's colour for a name nobody registered.
TEST_F(RendererScene, ImagesDrawTheArtRegisteredForTheirSpriteName) {
    // Filled by the painter below with the box it was given, to be compared with the image's own
    // rectangle.
    SpriteBox seen;
    SpriteLibrary::Register("test_target", {[&seen](SpritePen& pen, const SpriteBox& box, Color c) {
                                                seen = box;
                                                // A white disc on a square of the image's colour.
                                                pen.RectFilled(box.min, box.max, c);
                                                // The radius is a quarter of the width, 50 for a box
                                                // of 200, so the disc covers the centre but stays
                                                // well clear of the sides. One sample in each place
                                                // tells the art from a plain panel.
                                                pen.CircleFilled(box.centre(), box.width() * 0.25f, Color::white());
                                            }});
    Image *drawn = nullptr, *unknown = nullptr;
    Build([&](Scene&) {
        ::Canvas* canvas = UiBuild::Canvas("Pictures");
        UiBuild::Panel(canvas, "Back", UiAnchors::Stretch(), {0, 0}, {0, 0}, {0.1f, 0.1f, 0.15f, 1});
        drawn = UiBuild::Panel(canvas, "Target", UiAnchors::Center(), {-200, 0}, {200, 200}, {0.9f, 0.1f, 0.1f, 1},
                               "test_target");
        unknown = UiBuild::Panel(canvas, "Unknown", UiAnchors::Center(), {200, 0}, {200, 200}, {0.1f, 0.2f, 0.9f, 1},
                                 "no_such_picture");
    });
    runtime_.Frame(1.0 / 60);
    const auto pic = gl_test::Capture(*renderer_);
    // The library outlasts this test and the painter refers to the local variable seen, so the
    // entry is replaced with an empty one before the test ends.
    SpriteLibrary::Register("test_target", {});

    const Rect t = drawn->GetComponent<RectTransform>()->screenRect();
    // The painter must receive the image's size in screen pixels, to within half a pixel.
    EXPECT_NEAR(seen.width(), t.width, 0.5f);
    EXPECT_NEAR(seen.height(), t.height, 0.5f);
    EXPECT_LT(Distance(pic.At(t.center()), Color::white()), 0.1f);
    EXPECT_LT(Distance(pic.At(t.x + 10, t.center().y), drawn->color), 0.1f);
    const Rect u = unknown->GetComponent<RectTransform>()->screenRect();
    // Without registered art the centre shows the panel's own blue, not a white disc or a gap.
    EXPECT_LT(Distance(pic.At(u.center()), unknown->color), 0.1f);
}

// The widgets are drawn again only when they change, and the picture is the same either way; a
// panel that covers the window opaquely hides the scene, which is then not drawn at all, while a
// translucent one lets it show through.
TEST_F(RendererScene, WidgetsRedrawOnlyOnChangeAndAnOpaqueCoverHidesTheScene) {
    Image* cover = nullptr;
    Text* label = nullptr;
    Build([&](Scene&) {
        CameraAndSun({0, 3, -8}, {0, 0, 0});
        GameObject* ground = GameObject::Create("Ground");
        ground->transform().SetLocalScale({60, 1, 60});
        auto* g = ground->AddComponent<MeshRenderer>();
        g->shape = PrimitiveShape::Plane;
        g->color = {0.2f, 0.7f, 0.2f, 1};
        g->unlit = true;
        ::Canvas* canvas = UiBuild::Canvas("Cover");
        // Stretched over the whole window at half opacity. Only its alpha and later its size
        // change, which decides whether the scene beneath is drawn.
        cover = UiBuild::Panel(canvas, "Cover", UiAnchors::Stretch(), {0, 0}, {0, 0}, {0.9f, 0.1f, 0.1f, 0.5f});
        label = UiBuild::Label(canvas, "Label", UiAnchors::Center(), {0, 0}, {400, 80}, "one", 40);
    });
    const Vector2 ground{640, 60};  // below the horizon, clear of the label
    // Plain half-and-half blending of the ground and the cover gives green 0.5 * 0.7 + 0.5 * 0.1 =
    // 0.4 and red 0.5 * 0.2 + 0.5 * 0.9 = 0.55, both above the bounds below.
    const Color half = gl_test::Capture(*renderer_).At(ground);
    EXPECT_TRUE(renderer_->stats().uiLayerDrawn);
    EXPECT_GT(renderer_->stats().meshesDrawn, 0);
    EXPECT_GT(half.g, 0.3f) << "the ground shows through a translucent panel";
    EXPECT_GT(half.r, 0.4f);

    runtime_.Frame(1.0 / 60);
    // The stats describe the latest frame. The widgets must still be visible in it, which the next
    // check confirms by comparing the picture with the earlier one.
    EXPECT_FALSE(renderer_->stats().uiLayerDrawn) << "nothing changed, yet the widgets were drawn again";
    EXPECT_LT(Distance(gl_test::Capture(*renderer_).At(ground), half), 0.02f);

    // Just an assignment, with no request to redraw: the next frame has to notice the change by
    // itself.
    label->text = "two";
    runtime_.Frame(1.0 / 60);
    EXPECT_TRUE(renderer_->stats().uiLayerDrawn) << "a changed label must be drawn";

    cover->color.a = 1;
    runtime_.Frame(1.0 / 60);
    const auto pic = gl_test::Capture(*renderer_);
    // Skipping the scene must not skip the widgets, so the cover's colour and the label on top of
    // it are checked in the same picture.
    EXPECT_EQ(renderer_->stats().meshesDrawn, 0) << "the scene was drawn under an opaque cover";
    EXPECT_LT(Distance(pic.At(ground), cover->color), 0.02f);
    EXPECT_GT(Distance(pic.At(640, 360), cover->color), 0.2f) << "the label over the cover is gone";

    // A cover that does not reach every edge hides nothing.
    cover->rectTransform()->SetSizeDelta({0, -80});
    runtime_.Frame(1.0 / 60);
    EXPECT_GT(renderer_->stats().meshesDrawn, 0);
    // With a centred pivot, 80 units off the height leave 40 free at the top and 40 at the bottom.
    // At one unit to a pixel the cover ends at 680, so row 700 shows sky.
    EXPECT_GT(gl_test::Capture(*renderer_).At(640, 700).b, 0.5f) << "the sky above the shortened cover";
}

}  // namespace
