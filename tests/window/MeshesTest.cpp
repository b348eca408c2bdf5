// The renderer's meshes welded before they are uploaded: the same triangles, corner for corner and
// in the same order, so that the pictures stay the same pixel for pixel with fewer corners to work out.
#include "Meshes.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using backends::gfx::MeshData;
using backends::gfx::Vertex;

bool same(const Vertex& a, const Vertex& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Shape {
    std::string name;
    MeshData data;
};

std::vector<Shape> shapes() {
    using namespace backends::gfx;
    std::vector<Shape> all = {{"box", makeBox()},
                              {"plane", makePlane()},
                              {"cylinder 18", makeCylinder(18)},
                              {"cylinder 6", makeCylinder(6)},
                              {"sphere 10x16", makeSphere(10, 16)},
                              {"sphere 4x6", makeSphere(4, 6)},
                              {"capsule", makeCapsule(0.4f)}};
    for (const std::string& name : namedMeshes()) {
        all.push_back({name, *makeNamedMesh(name)});
    }
    return all;
}

TEST(WeldedMesh, KeepsEveryTriangleWithAreaCornerForCornerInOrder) {
    for (const Shape& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        const MeshData& in = shape.data;
        const MeshData out = backends::gfx::welded(in);
        std::size_t kept = 0;
        for (std::size_t t = 0; t + 2 < in.indices.size(); t += 3) {
            const Vertex& a = in.vertices[in.indices[t]];
            const Vertex& b = in.vertices[in.indices[t + 1]];
            const Vertex& c = in.vertices[in.indices[t + 2]];
            if (same(a, b) || same(b, c) || same(a, c)) {
                continue; // no area: nothing drawn, so nothing to keep
            }
            ASSERT_LT(kept + 2, out.indices.size());
            EXPECT_TRUE(same(out.vertices[out.indices[kept]], a));
            EXPECT_TRUE(same(out.vertices[out.indices[kept + 1]], b));
            EXPECT_TRUE(same(out.vertices[out.indices[kept + 2]], c));
            kept += 3;
        }
        EXPECT_EQ(kept, out.indices.size());
        for (std::size_t i = 0; i < out.vertices.size(); ++i) {
            for (std::size_t j = i + 1; j < out.vertices.size(); ++j) {
                ASSERT_FALSE(same(out.vertices[i], out.vertices[j])) << i << " and " << j;
            }
        }
    }
}

TEST(WeldedMesh, SharesTheCornersOfRoundShapes) {
    // A cylinder's sides and caps made their own corners for every triangle; a sphere's pole was a
    // row of equal corners with a triangle of no area in each segment.
    const MeshData cylinder = backends::gfx::makeCylinder(18);
    const MeshData weldedCylinder = backends::gfx::welded(cylinder);
    EXPECT_EQ(cylinder.indices.size(), weldedCylinder.indices.size());
    EXPECT_LE(weldedCylinder.vertices.size() * 2, cylinder.vertices.size());
    const MeshData sphere = backends::gfx::makeSphere(10, 16);
    const MeshData weldedSphere = backends::gfx::welded(sphere);
    EXPECT_LT(weldedSphere.indices.size(), sphere.indices.size());
    EXPECT_LT(weldedSphere.vertices.size(), sphere.vertices.size());
}

} // namespace
