#pragma once
// Geometry of the primitive shapes of platform/render.h, in the unit sizes documented there.
#include <cstdint>
#include <vector>

#include "platform/render.h"

struct MeshVertex {
    float position[3];
    float normal[3];
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;  // triangles, counter-clockwise seen from outside
};

// `coarse`: the form with fewer sides, for a round shape that covers only a few pixels.
MeshData BuildPrimitive(PrimitiveShape shape, bool coarse = false);
// The round shapes, which have a coarse form apart from their full one.
bool HasCoarseForm(PrimitiveShape shape);
// Radius of the sphere around the origin that holds the unit shape.
float PrimitiveBoundingRadius(PrimitiveShape shape);
