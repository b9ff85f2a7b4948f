#include "platform/screen_view.h"

#include <gtest/gtest.h>

#include "platform/render.h"
#include "platform/ui_build.h"
#include "platform/ui_canvas.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"
#include "ui_fixture.h"

namespace {
// A camera at the origin looking along +z, level, on the fixture's 1280x720 screen.
class ScreenViewTest : public UiFixture {
protected:
    ScreenViewTest() {
        GameObject* eye = GameObject::Create("Camera");
        camera = eye->AddComponent<Camera>();
        Step();
    }
    Camera* camera = nullptr;
};

GameObject* Model(const char* figure, Vector3 at) {
    GameObject* go = GameObject::Create(figure);
    go->transform().SetPosition(at);
    ScreenFigure::Name(go, figure);
    return go;
}
}  // namespace

TEST_F(ScreenViewTest, AFigureIsOneItemOfItsPartsInScreenPixels) {
    // A fence straight ahead: a big red bar and a small white board, one figure; a board with a
    // figure of its own beside it; a tree with none; a fence behind the eye.
    GameObject* fence = Model("fence", {0, 0, 10});
    AddMeshPart(fence, "Bar", PrimitiveShape::Box, {0, 0, 0}, {4, 1, 0.2f}, Color::red());
    AddMeshPart(fence, "Stand", PrimitiveShape::Box, {2.2f, 0, 0}, {0.4f, 1, 0.4f}, Color::white());
    GameObject* board = GameObject::Create("Board", &fence->transform());
    board->transform().SetLocalPosition({-3, 0, 0});
    ScreenFigure::Name(board, "fence board", "3");
    AddMeshPart(board, "Face", PrimitiveShape::Box, {0, 0, 0}, {0.5f, 0.5f, 0.05f}, Color::yellow());
    AddMeshPart(GameObject::Create("Tree"), "Crown", PrimitiveShape::Sphere, {0, 0, 20}, {3, 3, 3}, Color::green());
    AddMeshPart(Model("fence", {0, 0, -10}), "Bar", PrimitiveShape::Box, {0, 0, 0}, {4, 1, 0.2f}, Color::red());
    Step();

    const ScreenView view = ScreenView::Take(1280, 720);
    ASSERT_TRUE(view.hasCamera);
    EXPECT_NEAR(view.horizonY, 360, 1);
    ASSERT_EQ(view.FindAll("fence").size(), 1u);
    const ScreenItem& f = *view.Find("fence");
    EXPECT_EQ(f.color, Color::red());  // its largest part
    const Vector3 left = camera->WorldToScreenPoint({-2, 0, 9.9f}, 1280, 720);
    const Vector3 right = camera->WorldToScreenPoint({2.4f, 0, 9.8f}, 1280, 720);
    EXPECT_NEAR(f.rect.xMin(), left.x, 0.5f);
    EXPECT_NEAR(f.rect.xMax(), right.x, 0.5f);
    EXPECT_LT(f.rect.yMin(), 360);
    EXPECT_GT(f.rect.yMax(), 360);
    EXPECT_FALSE(f.clipped);
    // The board is its own item, left of the bar, with the number a player reads on it.
    const ScreenItem* b = view.Find("fence board");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text, "3");
    EXPECT_LT(b->rect.xMax(), f.rect.xMin());
    EXPECT_EQ(view.items.size(), 2u);  // no tree, nothing from behind the eye

    // Turned away from the fence, the eye sees none of it; hidden, it is gone too.
    camera->transform().SetRotation(Quaternion::Euler(0, 180, 0));
    EXPECT_EQ(ScreenView::Take(1280, 720).Find("fence board"), nullptr);
    camera->transform().SetRotation(Quaternion{});
    fence->SetActive(false);
    EXPECT_EQ(ScreenView::Take(1280, 720).Find("fence"), nullptr);
}

TEST_F(ScreenViewTest, PartlyOffScreenIsClippedToTheScreen) {
    AddMeshPart(Model("track", {0, -1, 2}), "Dash", PrimitiveShape::Box, {0, 0, 0}, {0.3f, 0.05f, 6}, Color::blue());
    Step();
    const ScreenView view = ScreenView::Take(1280, 720);  // the item lives in the view
    const ScreenItem* t = view.Find("track");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->clipped);  // it runs under the eye
    EXPECT_GE(t->rect.yMin(), 0);
    EXPECT_LT(t->rect.yMax(), 360);
}

TEST_F(ScreenViewTest, WidgetsAndLabelsAsDrawn) {
    Image* arrow = UiBuild::Panel(canvas, "Arrow", UiAnchors::Left(), {20, 0}, {96, 96}, Color::blue(), "arrow_left");
    ScreenFigure::Name(arrow->gameObject(), "turn arrow", "left");
    UiBuild::Label(canvas, "Gear", UiAnchors::Top(), {0, -40}, {200, 40}, "Canter", 28);
    Image* hidden = UiBuild::Panel(canvas, "Other", UiAnchors::Right(), {-20, 0}, {96, 96}, Color::blue(), "arrow_right");
    ScreenFigure::Name(hidden->gameObject(), "turn arrow", "right");
    hidden->gameObject()->SetActive(false);
    Step();

    const ScreenView view = ScreenView::Take(1280, 720);
    const auto arrows = view.FindAll("turn arrow");
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0]->kind, ScreenItem::Kind::Widget);
    EXPECT_EQ(arrows[0]->text, "left");
    EXPECT_LT(arrows[0]->rect.center().x, 640);
    const ScreenItem* gear = view.Label("Can");
    ASSERT_NE(gear, nullptr);
    EXPECT_EQ(gear->text, "Canter");
    EXPECT_GT(gear->rect.yMin(), 600);  // at the top: y grows upwards
    EXPECT_EQ(view.Label("Gallop"), nullptr);
}

TEST(ScreenViewWithoutCamera, HoldsTheCanvasesOnly) {
    Runtime rt;
    Screen::SetSize(1280, 720);
    Canvas* canvas = UiBuild::Canvas("Canvas", {1280, 720});
    UiBuild::Label(canvas, "Start", UiAnchors::Center(), {0, 0}, {200, 60}, "Start", 28);
    rt.Frame(1.0 / 60);
    const ScreenView view = ScreenView::Take(1280, 720);
    EXPECT_FALSE(view.hasCamera);
    EXPECT_NE(view.Label("Start"), nullptr);
}
