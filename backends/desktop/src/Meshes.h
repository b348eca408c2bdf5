#pragma once

#include "rl/Math.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace backends::gfx {

// One corner of a generated mesh. `tint` is a colour of the mesh's own and `fixed` how much of it
// replaces the surface's colour (0: the visual's colour, 1: the mesh's, such as a tyre's black).
struct Vertex {
    float px, py, pz;
    float nx, ny, nz;
    float r, g, b, fixed;
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
};

// The unit shapes, centred on the origin: a 1 m box, a plane of 1 m by 1 m facing up, a cylinder
// and a sphere of 1 m diameter, a capsule of 1 m height whose caps are `diameterToHeight` of it wide.
MeshData makeBox();
MeshData makePlane();
MeshData makeCylinder(int segments = 18);
MeshData makeSphere(int rings = 10, int segments = 16);
MeshData makeCapsule(float diameterToHeight, int segments = 14);

// `data` with corners that are equal in every value made one (a shape's faces each made their own)
// and the triangles left with two corners the same taken out, the others in the same order: the
// same picture with fewer corners to work out and fewer triangles to set up.
MeshData welded(const MeshData& data);

// The meshes the game generates by name (docs/scene-data.md lists them), in a 1 m box centred on the
// origin so that a visual's size stretches them; nullopt for a name that isn't one.
std::optional<MeshData> makeNamedMesh(std::string_view name);
const std::vector<std::string>& namedMeshes();

} // namespace backends::gfx
