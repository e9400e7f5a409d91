/*
 * Generates the built-in meshes in code, once, on the first request. The flat shapes and the box
 * are put together from AddFace calls, while the sphere is a grid of rings and segments. Each
 * maker also sets the local bounds, which renderers transform to world space for culling, so a
 * change of shape needs a matching change of bounds.
 */
#include "engine/render/Mesh.h"

#include <cmath>

namespace engine {
namespace {

// One face with outward normal n spanned by u and v (u x v = n); winding matches the
// renderer's front-face setting.
void AddFace(MeshData& m, Vector3 c, Vector3 u, Vector3 v, Vector3 n, float tileU = 1, float tileV = 1) {
  const auto base = static_cast<std::uint16_t>(m.vertices.size());
  // u and v are half edges, so a face measures twice their length: the plane's 5 gives a side of
  // 10.
  const Vector3 corners[4] = {c - u - v, c + u - v, c + u + v, c - u + v};
  const float uv[4][2] = {{0, 0}, {tileU, 0}, {tileU, tileV}, {0, tileV}};
  for (int i = 0; i < 4; ++i) {
    m.vertices.push_back({corners[i].x, corners[i].y, corners[i].z, n.x, n.y, n.z, uv[i][0], uv[i][1]});
  }
  // Two triangles share the diagonal from corner 0 to corner 2. The base offset makes the indices
  // point at this face's own four vertices.
  for (std::uint16_t i : {0, 1, 2, 0, 2, 3}) m.indices.push_back(static_cast<std::uint16_t>(base + i));
}

MeshData MakeBox() {
  MeshData m;
  const float h = 0.5f;
  // The sign of u differs between opposite faces so that u x v keeps pointing outward; changing
  // one sign alone would reverse that face's winding.
  AddFace(m, {0, 0, -h}, {-h, 0, 0}, {0, h, 0}, {0, 0, -1});
  AddFace(m, {0, 0, h}, {h, 0, 0}, {0, h, 0}, {0, 0, 1});
  AddFace(m, {-h, 0, 0}, {0, 0, h}, {0, h, 0}, {-1, 0, 0});
  AddFace(m, {h, 0, 0}, {0, 0, -h}, {0, h, 0}, {1, 0, 0});
  AddFace(m, {0, h, 0}, {-h, 0, 0}, {0, 0, h}, {0, 1, 0});
  AddFace(m, {0, -h, 0}, {h, 0, 0}, {0, 0, h}, {0, -1, 0});
  m.bounds = {{0, 0, 0}, {h, h, h}};
  return m;
}

MeshData MakeQuad() {
  MeshData m;
  AddFace(m, {0, 0, 0}, {-0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
  // Texture reads left to right when seen from the front.
  for (auto& vtx : m.vertices) vtx.u = 1 - vtx.u;
  // A small depth keeps the box of this flat mesh from having zero thickness.
  m.bounds = {{0, 0, 0}, {0.5f, 0.5f, 0.01f}};
  return m;
}

MeshData MakePlane() {
  MeshData m;
  AddFace(m, {0, 0, 0}, {-5, 0, 0}, {0, 0, 5}, {0, 1, 0});
  m.bounds = {{0, 0, 0}, {5, 0.01f, 5}};
  return m;
}

MeshData MakeSphere() {
  MeshData m;
  const int rings = 16, segments = 24;
  for (int r = 0; r <= rings; ++r) {
    const float phi = static_cast<float>(r) / rings * 3.14159265f;
    // The last segment repeats the first one's positions with u = 1, so the texture closes at the
    // seam instead of running backwards across it. That makes 17 x 25 = 425 vertices, well within
    // 16-bit indices.
    for (int s = 0; s <= segments; ++s) {
      const float theta = static_cast<float>(s) / segments * 6.2831853f;
      const Vector3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
      m.vertices.push_back({n.x * 0.5f, n.y * 0.5f, n.z * 0.5f, n.x, n.y, n.z, static_cast<float>(s) / segments,
                            1 - static_cast<float>(r) / rings});
    }
  }
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      // a lies on this ring and b directly below it on the next. Ring 1, segment 2 gives a = 27
      // and b = 52, hence triangles 27, 28, 52 and 28, 53, 52. At each pole one triangle of the
      // pair has no area.
      const auto a = static_cast<std::uint16_t>(r * (segments + 1) + s);
      const auto b = static_cast<std::uint16_t>(a + segments + 1);
      for (std::uint16_t i : {a, static_cast<std::uint16_t>(a + 1), b, static_cast<std::uint16_t>(a + 1),
                              static_cast<std::uint16_t>(b + 1), b}) {
        m.indices.push_back(i);
      }
    }
  }
  m.bounds = {{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
  return m;
}

}  // namespace

// Matching is exact and case-sensitive.
MeshKind MeshKindFromName(std::string_view name) {
  if (name == "Quad") return MeshKind::Quad;
  if (name == "Plane") return MeshKind::Plane;
  if (name == "Sphere") return MeshKind::Sphere;
  return MeshKind::Box;
}

const MeshData& BuiltinMesh(MeshKind kind) {
  // The order must follow MeshKind, whose value is the index; Count is not a valid argument.
  static const MeshData meshes[] = {MakeBox(), MakeQuad(), MakePlane(), MakeSphere()};
  return meshes[static_cast<int>(kind)];
}

}  // namespace engine
