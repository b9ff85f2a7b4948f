#pragma once
// The models the scene art lays on the game's objects, one file each: a model is built once on
// its object (a second call finds it and does nothing) and hides the simple parts it replaces.
class GameObject;
class Locomotion;
class SpriteRenderer;

namespace scene_art {
struct ArtPalette;
struct DressContext;

// A jointed horse with a HorseAnimator; `loco` is null for a horse that only stands (the stable's).
void DressHorse(GameObject* horse, Locomotion* loco, const ArtPalette& palette);
// A rider figure with its pose, sitting, with the reins.
void DressRider(GameObject* rider, const ArtPalette& palette);
// Wing stands, feet and finials where the hurdle's solid boxes are, striped poles on its bars, a
// box of flowers on the landing side and a shadow.
void DressHurdle(GameObject* go, DressContext& art);
// A spinning coin with a halo and a glow on the ground beneath.
void DressPickup(GameObject* go);
// Arrows on the ground along the approach line of the next fence, pointing at it.
void DressApproachMarker(GameObject* go);
// Segments round the jump guide's ring that show how much of it is lit.
void DressJumpIndicator(GameObject* go, SpriteRenderer* ring);
// The meadow: grass into the fog, a wooden rail round the ring, hills, trees and wild flowers.
void DressMeadow(GameObject* env, DressContext& art);
// The arena: a sand floor, a white rail, stands with crowds, sponsor boards, flags, hills and trees.
void DressArena(GameObject* env, DressContext& art);
}  // namespace scene_art
