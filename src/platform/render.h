#pragma once
// What the 3D renderer draws: cameras, a sun, and meshes made of primitive shapes. Scene code builds
// models from these in code; the window backend reads them every frame. Nothing here draws.
//
// Shapes are unit-sized around their object's origin and take its world transform:
//   Box       1 x 1 x 1
//   Sphere    diameter 1
//   Cylinder  diameter 1, height 1 along y
//   Capsule   diameter 1, height 2 along y (hemispherical ends)
//   Cone      base diameter 1 at y = -0.5, tip at y = +0.5
//   Plane     1 x 1 in x and z, facing +y
//   Disc      diameter 1 in x and z, facing +y
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/objects.h"

enum class PrimitiveShape { Box, Sphere, Cylinder, Capsule, Cone, Plane, Disc };

// A pattern painted over the base colour in the shape's own coordinates.
enum class SurfacePattern {
    Plain,
    Stripes,  // bands across the object's local x axis (jump bars, wing stands)
    Checker,  // squares on x and z (arena sand, flower boxes)
    Mottled,  // soft noise (grass, foliage, coats)
};

// A texture the renderer makes itself, over the shape's colour.
enum class SurfaceTexture {
    None,
    Blob,   // a soft round fade to transparent (blob shadows); drawn blended
    Glow,   // a bright centre fading out (pick-up glows); drawn blended
    Grass,  // fine blades of noise for meadow ground
};

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 600;
    Color skyColor{0.42f, 0.65f, 0.92f, 1};      // zenith
    Color horizonColor{0.80f, 0.88f, 0.95f, 1};  // also the fog colour
    float fogStart = 60;
    float fogEnd = 260;
    int depth = 0;  // the highest depth of the enabled cameras draws

    Matrix4x4 ViewMatrix() const;
    Matrix4x4 ProjectionMatrix(float aspect) const;
    // Where a world point lands on a screen of the given size, in pixels with the origin at the
    // bottom-left corner (as input.h); z is the distance in front of the camera (negative: behind).
    Vector3 WorldToScreenPoint(Vector3 world, int screenWidth, int screenHeight) const;

    // The enabled camera with the highest depth (the first enabled of those), or null.
    static Camera* main();

    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;
};

// The sun: shines along its object's forward axis.
class Light : public Component {
public:
    Color color{1.0f, 0.96f, 0.88f, 1};
    float intensity = 1.0f;
    Color ambient{0.42f, 0.46f, 0.52f, 1};

    static Light* main();  // the first enabled light, or null

    void OnEnable() override;
    void OnDisable() override;
    ~Light() override;
};

class MeshRenderer : public Component {
public:
    PrimitiveShape shape = PrimitiveShape::Box;
    Color color = Color::white();  // alpha below 1 draws blended, after the opaque meshes
    SurfacePattern pattern = SurfacePattern::Plain;
    Color patternColor = Color::white();
    float patternScale = 4;  // stripes or squares per unit of the shape
    SurfaceTexture texture = SurfaceTexture::None;
    bool castShadows = true;
    bool unlit = false;     // drawn in its colour alone (blob shadows, glows)
    float emission = 0;     // 0..1: how much of the colour shines regardless of light

    void OnEnable() override;
    void OnDisable() override;
    ~MeshRenderer() override;
};

namespace RenderScene {
// Every active and enabled MeshRenderer, in the order they were enabled (replaces `out`).
void CollectMeshes(std::vector<const MeshRenderer*>& out);
size_t meshCount();
}  // namespace RenderScene

// Adds a child object carrying a MeshRenderer: the building block of models made in code.
MeshRenderer* AddMeshPart(GameObject* parent, std::string name, PrimitiveShape shape, Vector3 localPosition,
                          Vector3 localScale, Color color, Quaternion localRotation = Quaternion{});
