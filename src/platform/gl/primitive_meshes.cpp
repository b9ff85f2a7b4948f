/*
 * Builds the unit shapes as indexed triangle lists of positions and normals around the origin.
 * BuildPrimitive fills one Builder through the shape functions, then moves its mesh out. Vertices
 * go in first and triangles refer to them by index; OrientedTriangle settles the winding from the
 * normals, so the shape functions may name corners in either order.
 */
#include "platform/gl/primitive_meshes.h"

#include <cmath>

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr int kSegments = 18;
constexpr int kCoarseSegments = 8;

struct Builder {
    MeshData mesh;
    int segments = kSegments;  // around a round shape
    uint16_t Vertex(Vector3 p, Vector3 n) {
        mesh.vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}});
        // Indices are 16-bit, so they would wrap past 65536 vertices; the full sphere has 13 rings
        // of 19, or 247.
        return static_cast<uint16_t>(mesh.vertices.size() - 1);
    }
    // The world is left-handed, so "counter-clockwise from outside" in GL's right-handed clip space
    // is clockwise here; the renderer sets its front face to match.
    void Triangle(uint16_t a, uint16_t b, uint16_t c) {
        mesh.indices.push_back(a);
        mesh.indices.push_back(b);
        mesh.indices.push_back(c);
    }
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
        const uint16_t i0 = Vertex(a, n), i1 = Vertex(b, n), i2 = Vertex(c, n), i3 = Vertex(d, n);
        Triangle(i0, i1, i2);
        Triangle(i0, i2, i3);
    }
};

// Outward winding: a, b, c counter-clockwise when seen from where the normal points, in a
// left-handed frame (cross(b-a, c-a) points along the normal there).
void OrientedTriangle(Builder& b, uint16_t i0, uint16_t i1, uint16_t i2) {
    const auto& v = b.mesh.vertices;
    const Vector3 p0{v[i0].position[0], v[i0].position[1], v[i0].position[2]};
    const Vector3 p1{v[i1].position[0], v[i1].position[1], v[i1].position[2]};
    const Vector3 p2{v[i2].position[0], v[i2].position[1], v[i2].position[2]};
    const Vector3 n{v[i0].normal[0] + v[i1].normal[0] + v[i2].normal[0],
                    v[i0].normal[1] + v[i1].normal[1] + v[i2].normal[1],
                    v[i0].normal[2] + v[i1].normal[2] + v[i2].normal[2]};
    // Only the sign matters, so the summed normals need no averaging. A triangle with no area
    // gives 0 and keeps its given order.
    if (Vector3::Dot(Vector3::Cross(p1 - p0, p2 - p0), n) >= 0)
        b.Triangle(i0, i1, i2);
    else
        b.Triangle(i0, i2, i1);
}

void Box(Builder& b) {
    const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (int s = -1; s <= 1; s += 2) {
            const Vector3 n = axes[a] * static_cast<float>(s);
            // These do not change with s, so the corners wind the same way on opposite faces and
            // OrientedTriangle flips one of the two. Faces share no vertices, since their normals
            // differ at the edges: 24 in all.
            const Vector3 u = axes[(a + 1) % 3] * 0.5f, v = axes[(a + 2) % 3] * 0.5f;
            const Vector3 c = n * 0.5f;
            const uint16_t i0 = b.Vertex(c - u - v, n), i1 = b.Vertex(c + u - v, n), i2 = b.Vertex(c + u + v, n),
                           i3 = b.Vertex(c - u + v, n);
            OrientedTriangle(b, i0, i1, i2);
            OrientedTriangle(b, i0, i2, i3);
        }
}

// A lathe: rings of (radius, y) with their outward normals in the (r, y) plane.
struct Ring {
    float radius, y, nr, ny;
};
// Sweeps the rings about the y axis and joins each to the next, so they must come in order along
// the profile.
void Lathe(Builder& b, const std::vector<Ring>& rings) {
    const uint16_t first = static_cast<uint16_t>(b.mesh.vertices.size());
    for (const Ring& r : rings)
        for (int s = 0; s <= b.segments; ++s) {
            // The last step lands on the first position again: 18 segments take 19 vertices, and
            // the joining loop never has to wrap round.
            const float a = 2 * kPi * static_cast<float>(s) / b.segments;
            const float c = std::cos(a), sn = std::sin(a);
            b.Vertex({r.radius * c, r.y, r.radius * sn}, Vector3{r.nr * c, r.ny, r.nr * sn}.normalized());
        }
    const int row = b.segments + 1;
    for (size_t r = 0; r + 1 < rings.size(); ++r)
        for (int s = 0; s < b.segments; ++s) {
            // With 18 segments and first = 0, ring 1 at s = 2 gives i0 = 21, i1 = 22 and, one ring
            // further, i2 = 40, i3 = 41.
            const uint16_t i0 = static_cast<uint16_t>(first + r * row + s), i1 = static_cast<uint16_t>(i0 + 1);
            const uint16_t i2 = static_cast<uint16_t>(i0 + row), i3 = static_cast<uint16_t>(i2 + 1);
            // Between two rings that both sit on the axis there is no surface to draw.
            if (rings[r].radius > 1e-4f || rings[r + 1].radius > 1e-4f) {
                OrientedTriangle(b, i0, i2, i1);
                OrientedTriangle(b, i1, i2, i3);
            }
        }
}

// A flat fan of radius 0.5 facing the way ny points. It has its own vertices, so the rim stays a
// hard edge against the sides from Lathe.
void Cap(Builder& b, float y, float ny) {
    const uint16_t centre = b.Vertex({0, y, 0}, {0, ny, 0});
    const uint16_t first = static_cast<uint16_t>(b.mesh.vertices.size());
    for (int s = 0; s <= b.segments; ++s) {
        const float a = 2 * kPi * static_cast<float>(s) / b.segments;
        b.Vertex({0.5f * std::cos(a), y, 0.5f * std::sin(a)}, {0, ny, 0});
    }
    for (int s = 0; s < b.segments; ++s)
        OrientedTriangle(b, centre, static_cast<uint16_t>(first + s), static_cast<uint16_t>(first + s + 1));
}

void Sphere(Builder& b, float radius, float yLow, float yHigh, int stacks) {
    // Hemispheres placed at yLow (bottom half) and yHigh (top half); equal for a sphere.
    std::vector<Ring> rings;
    for (int i = 0; i <= stacks; ++i) {
        // From the bottom pole to the top: with 12 stacks, i = 9 is 45 degrees, where r and y are
        // both about 0.354 for radius 0.5. The cosine and sine also serve as the normal.
        const float phi = -kPi / 2 + kPi * static_cast<float>(i) / stacks;
        const float r = radius * std::cos(phi), y = radius * std::sin(phi);
        const float centre = phi < 0 ? yLow : yHigh;
        rings.push_back({r, centre + y, std::cos(phi), std::sin(phi)});
        if (yLow != yHigh && i == stacks / 2) rings.push_back({r, yHigh + y, std::cos(phi), std::sin(phi)});
    }
    Lathe(b, rings);
}
}  // namespace

MeshData BuildPrimitive(PrimitiveShape shape, bool coarse) {
    Builder b;
    // The coarse round shapes are for things a few pixels across: 8 sides instead of 18.
    if (coarse) b.segments = kCoarseSegments;
    const int stacks = coarse ? 6 : 12;
    switch (shape) {
        case PrimitiveShape::Box:
            Box(b);
            break;
        case PrimitiveShape::Sphere:
            Sphere(b, 0.5f, 0, 0, stacks);
            break;
        case PrimitiveShape::Capsule:
            Sphere(b, 0.5f, -0.5f, 0.5f, stacks);
            break;
        case PrimitiveShape::Cylinder:
            Lathe(b, {{0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 0}});
            Cap(b, 0.5f, 1);
            Cap(b, -0.5f, -1);
            break;
        case PrimitiveShape::Cone: {
            const float slope = 0.5f;  // radius over height: normals lean up by this much
            // The side runs along (-0.5, 1) in the (r, y) plane, and (1, 0.5) is perpendicular to
            // it: -0.5 + 0.5 = 0. Lathe scales the normal to unit length. The tip is a whole ring
            // of radius 0, so each side keeps its own normal there.
            Lathe(b, {{0.5f, -0.5f, 1, slope}, {0.0f, 0.5f, 1, slope}});
            Cap(b, -0.5f, -1);
            break;
        }
        case PrimitiveShape::Plane:
            b.Quad({-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {0, 1, 0});
            {
                // Re-orient both triangles so they face +y whatever the order above.
                b.mesh.indices.clear();
                // The fixed indices hold because the builder started empty: Quad's four vertices
                // are 0 to 3.
                OrientedTriangle(b, 0, 1, 2);
                OrientedTriangle(b, 0, 2, 3);
            }
            break;
        case PrimitiveShape::Disc:
            Cap(b, 0, 1);
            break;
    }
    // A member is not moved out implicitly on return; without the move both vectors would be
    // copied.
    return std::move(b.mesh);
}

bool HasCoarseForm(PrimitiveShape shape) {
    return shape == PrimitiveShape::Sphere || shape == PrimitiveShape::Capsule || shape == PrimitiveShape::Cylinder ||
           shape == PrimitiveShape::Cone;
}

// Distances to the farthest point, rounded up where irrational: the box corner is at sqrt(0.75) =
// 0.86603, the cylinder's rim at sqrt(0.5) = 0.70711. A shape without a case gets 0.5, so a larger
// one needs its own.
float PrimitiveBoundingRadius(PrimitiveShape shape) {
    switch (shape) {
        case PrimitiveShape::Box:
            return 0.8661f;
        case PrimitiveShape::Capsule:
            return 1.0f;
        case PrimitiveShape::Cylinder:
        case PrimitiveShape::Cone:
            return 0.7072f;
        case PrimitiveShape::Plane:
            return 0.7072f;
        default:
            return 0.5f;
    }
}
