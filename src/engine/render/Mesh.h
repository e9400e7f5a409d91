// The built-in mesh kinds a MeshRenderer names ("Box", "Quad", "Plane", "Sphere") and their
// geometry: positions, normals and texture coordinates, shared by every renderer that
// draws them. Box is a unit cube about its centre; Quad a unit square in the x-y plane
// facing -z; Plane a 10 x 10 square in the x-z plane facing up; Sphere a unit-diameter
// sphere, seen from outside and inside (the atmosphere shell).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/render/RenderMath.h"

namespace engine {

enum class MeshKind : std::uint8_t { Box, Quad, Plane, Sphere, Count };

struct MeshVertex {
  float px, py, pz;
  float nx, ny, nz;
  float u, v;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint16_t> indices;  // triangles
  Bounds bounds;
};

// Unknown names fall back to Box.
MeshKind MeshKindFromName(std::string_view name);
const MeshData& BuiltinMesh(MeshKind kind);

}  // namespace engine
