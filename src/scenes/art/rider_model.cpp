/*
 * Builds a seated rider from primitive parts and gives a RiderFigure the objects it poses. The
 * jacket colour comes from the plain Jacket part, then the palette, then a fixed blue.
 */
#include "scenes/art/models.h"

#include "platform/objects.h"
#include "platform/render.h"
#include "scenes/art/art_palette.h"
#include "scenes/art/art_parts.h"
#include "scenes/rider_figure.h"

namespace scene_art {

void DressRider(GameObject* rider, const ArtPalette& palette) {
    // The "Figure" child marks a rider as dressed; a second call would otherwise add another
    // RiderFigure.
    if (rider->transform().Find("Figure")) return;
    const Color jacket = HidePlainParts(rider, {"Jacket", "Helmet"}, "Jacket",
                                        ArtPalette::Pick(palette.jackets, rider->name(), {0.1f, 0.15f, 0.4f, 1}));
    GameObject* fig = Pivot(rider, "Figure", {0, 0.04f, 0});
    // The limbs are built at the figure's origin and put in their places by the pose.
    auto* figure = rider->AddComponent<RiderFigure>();
    // Jacket, head, arms and hands hang under the torso and move with it. Thighs and boots hang
    // under the figure, so a lean of the torso leaves the legs where they are.
    GameObject* torso = Pivot(fig, "Torso", {});
    figure->torso = torso;
    Part(torso, "Jacket", PrimitiveShape::Capsule, {0, 0.3f, 0}, {0.34f, 0.2f, 0.22f}, jacket);
    Part(torso, "Collar", PrimitiveShape::Cylinder, {0, 0.55f, 0}, {0.12f, 0.06f, 0.12f}, kWhite);
    Part(torso, "Head", PrimitiveShape::Sphere, {0, 0.68f, 0.01f}, {0.2f, 0.22f, 0.21f}, kSkin);
    Part(torso, "Helmet", PrimitiveShape::Sphere, {0, 0.73f, -0.005f}, {0.23f, 0.18f, 0.24f}, {0.08f, 0.08f, 0.1f, 1});
    Part(torso, "Peak", PrimitiveShape::Box, {0, 0.7f, 0.12f}, {0.16f, 0.02f, 0.08f}, {0.08f, 0.08f, 0.1f, 1});
    for (int i = 0; i < 2; ++i) {
        // The same index in all four arrays belongs to one side of the body.
        figure->arms[i] = Part(torso, "Arm", PrimitiveShape::Capsule, {}, {0.08f, 0.17f, 0.08f}, jacket)->gameObject();
        figure->hands[i] = Part(torso, "Hand", PrimitiveShape::Sphere, {}, {0.07f, 0.07f, 0.07f}, kSkin)->gameObject();
        figure->thighs[i] = Part(fig, "Thigh", PrimitiveShape::Capsule, {}, {0.12f, 0.2f, 0.13f}, kWhite)->gameObject();
        figure->boots[i] = Part(fig, "Boot", PrimitiveShape::Capsule, {}, {0.1f, 0.18f, 0.11f}, kBoot)->gameObject();
    }
    // Attached to the rider rather than the figure, so the reins do not follow when the figure or
    // torso moves.
    figure->reins = Part(rider, "Reins", PrimitiveShape::Box, {0, 0.12f, 0.62f}, {0.22f, 0.015f, 0.5f}, kTack, {-25, 0, 0})
                        ->gameObject();
    // Comes last, when every limb is in its field: until this call the arms, hands, thighs and
    // boots all lie at their parent's origin.
    figure->SetStanding(false);
}

}  // namespace scene_art
