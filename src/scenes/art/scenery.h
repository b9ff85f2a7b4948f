#pragma once
// The scenery both environments are made of, placed round the context's ring.
#include "platform/math.h"
#include "platform/render.h"

class GameObject;

namespace scene_art {
struct DressContext;

// A broad-leaved or conifer tree: a decoration.
void Tree(DressContext& art, GameObject* parent, Vector3 at, bool conifer);
// Posts and two rails round the ring.
void FenceAndPosts(DressContext& art, GameObject* env, Color fence);
// A plane beyond the ring's floor, out to the fog.
void FarGround(DressContext& art, GameObject* env, Color ground);
// The ring's floor, unless the scene already gave the environment one; gives the floor's colour.
Color GroundColour(DressContext& art, GameObject* env, Color colour, SurfacePattern pattern, SurfaceTexture texture,
                   float size);
// A ring of hills far round the ring.
void Hills(DressContext& art, GameObject* env, Color ground);
// A stand of five tiers, each with its crowd (a decoration), a back, a roof and pillars.
void Stand(DressContext& art, GameObject* parent, Vector3 at, float yawDegrees, float length);
}  // namespace scene_art
