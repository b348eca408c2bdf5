#include "Meshes.h"

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

namespace backends::gfx {

namespace {

using rl::Vec3;

struct Tint {
    float r = 1, g = 1, b = 1, fixed = 0;
};
constexpr Tint kSurface{};
constexpr Tint fixedColour(float r, float g, float b) {
    return {r, g, b, 1};
}

class Builder {
public:
    MeshData data;

    std::uint32_t vertex(Vec3 p, Vec3 n, Tint t) {
        data.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, t.r, t.g, t.b, t.fixed});
        return static_cast<std::uint32_t>(data.vertices.size() - 1);
    }
    // Corners go round anticlockwise seen from where the normals point (the renderer leaves out the
    // faces turned away from the camera), whichever order the shape gives them in.
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const Vertex& va = data.vertices[a];
        const Vertex& vb = data.vertices[b];
        const Vertex& vc = data.vertices[c];
        const Vec3 e1{vb.px - va.px, vb.py - va.py, vb.pz - va.pz};
        const Vec3 e2{vc.px - va.px, vc.py - va.py, vc.pz - va.pz};
        const Vec3 n{va.nx + vb.nx + vc.nx, va.ny + vb.ny + vc.ny, va.nz + vb.nz + vc.nz};
        if (rl::dot(rl::cross(e1, e2), n) < 0) {
            std::swap(b, c);
        }
        data.indices.insert(data.indices.end(), {a, b, c});
    }
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n, Tint t) {
        const auto i0 = vertex(a, n, t);
        const auto i1 = vertex(b, n, t);
        const auto i2 = vertex(c, n, t);
        const auto i3 = vertex(d, n, t);
        triangle(i0, i1, i2);
        triangle(i0, i2, i3);
    }
    // An axis-aligned box between two corners.
    void box(Vec3 lo, Vec3 hi, Tint t) {
        quad({hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {1, 0, 0}, t);
        quad({lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {lo.x, lo.y, lo.z}, {-1, 0, 0}, t);
        quad({lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {0, 1, 0}, t);
        quad({lo.x, lo.y, hi.z}, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {0, -1, 0}, t);
        quad({hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}, {0, 0, 1}, t);
        quad({lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, {0, 0, -1}, t);
    }
    // A cylinder (or a cone when the radii differ) standing on the Y axis from y0 to y1 around (cx, cz).
    void cylinderY(float cx, float cz, float y0, float y1, float r0, float r1, int segments, Tint t,
                   bool caps = true) {
        const float slope = (r0 - r1) / (y1 - y0);
        for (int i = 0; i < segments; ++i) {
            const float a0 = 2 * rl::kPi * static_cast<float>(i) / static_cast<float>(segments);
            const float a1 = 2 * rl::kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
            const Vec3 d0{std::cos(a0), 0, std::sin(a0)};
            const Vec3 d1{std::cos(a1), 0, std::sin(a1)};
            const Vec3 n0 = Vec3{d0.x, slope, d0.z}.normalized();
            const Vec3 n1 = Vec3{d1.x, slope, d1.z}.normalized();
            const auto a = vertex({cx + d0.x * r0, y0, cz + d0.z * r0}, n0, t);
            const auto b = vertex({cx + d1.x * r0, y0, cz + d1.z * r0}, n1, t);
            const auto c = vertex({cx + d1.x * r1, y1, cz + d1.z * r1}, n1, t);
            const auto d = vertex({cx + d0.x * r1, y1, cz + d0.z * r1}, n0, t);
            triangle(a, b, c);
            triangle(a, c, d);
            if (caps) {
                if (r1 > 0) {
                    triangle(vertex({cx, y1, cz}, {0, 1, 0}, t),
                             vertex({cx + d0.x * r1, y1, cz + d0.z * r1}, {0, 1, 0}, t),
                             vertex({cx + d1.x * r1, y1, cz + d1.z * r1}, {0, 1, 0}, t));
                }
                if (r0 > 0) {
                    triangle(vertex({cx, y0, cz}, {0, -1, 0}, t),
                             vertex({cx + d1.x * r0, y0, cz + d1.z * r0}, {0, -1, 0}, t),
                             vertex({cx + d0.x * r0, y0, cz + d0.z * r0}, {0, -1, 0}, t));
                }
            }
        }
    }
    // A disc-shaped cylinder on the X axis (a wheel) from x0 to x1, centred on (cy, cz).
    void cylinderX(float x0, float x1, float cy, float cz, float r, int segments, Tint t) {
        for (int i = 0; i < segments; ++i) {
            const float a0 = 2 * rl::kPi * static_cast<float>(i) / static_cast<float>(segments);
            const float a1 = 2 * rl::kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
            const Vec3 d0{0, std::cos(a0), std::sin(a0)};
            const Vec3 d1{0, std::cos(a1), std::sin(a1)};
            const auto a = vertex({x0, cy + d0.y * r, cz + d0.z * r}, d0, t);
            const auto b = vertex({x0, cy + d1.y * r, cz + d1.z * r}, d1, t);
            const auto c = vertex({x1, cy + d1.y * r, cz + d1.z * r}, d1, t);
            const auto d = vertex({x1, cy + d0.y * r, cz + d0.z * r}, d0, t);
            triangle(a, b, c);
            triangle(a, c, d);
            triangle(vertex({x1, cy, cz}, {1, 0, 0}, t),
                     vertex({x1, cy + d0.y * r, cz + d0.z * r}, {1, 0, 0}, t),
                     vertex({x1, cy + d1.y * r, cz + d1.z * r}, {1, 0, 0}, t));
            triangle(vertex({x0, cy, cz}, {-1, 0, 0}, t),
                     vertex({x0, cy + d1.y * r, cz + d1.z * r}, {-1, 0, 0}, t),
                     vertex({x0, cy + d0.y * r, cz + d0.z * r}, {-1, 0, 0}, t));
        }
    }
    void sphere(Vec3 c, Vec3 radius, int rings, int segments, Tint t) {
        const auto first = static_cast<std::uint32_t>(data.vertices.size());
        for (int i = 0; i <= rings; ++i) {
            const float v = rl::kPi * static_cast<float>(i) / static_cast<float>(rings);
            for (int j = 0; j <= segments; ++j) {
                const float u = 2 * rl::kPi * static_cast<float>(j) / static_cast<float>(segments);
                const Vec3 n{std::sin(v) * std::cos(u), std::cos(v), std::sin(v) * std::sin(u)};
                vertex({c.x + n.x * radius.x, c.y + n.y * radius.y, c.z + n.z * radius.z}, n, t);
            }
        }
        const auto row = static_cast<std::uint32_t>(segments + 1);
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(rings); ++i) {
            for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
                const std::uint32_t a = first + i * row + j;
                triangle(a, a + row, a + row + 1);
                triangle(a, a + row + 1, a + 1);
            }
        }
    }
};

// A bus of 1 m by 1 m by 1 m: body in the surface colour, a band of glass round it, a darker skirt
// and bumpers, a windscreen that reaches lower at the front and a destination board.
MeshData busBody() {
    Builder b;
    const Tint glass = fixedColour(0.10f, 0.16f, 0.22f);
    const Tint trim = fixedColour(0.12f, 0.12f, 0.13f);
    const Tint board = fixedColour(0.95f, 0.62f, 0.10f);
    const Tint roof = fixedColour(0.85f, 0.87f, 0.88f);
    // Lower body and the pillars of the window band, in the surface colour.
    b.box({-0.5f, -0.42f, -0.5f}, {0.5f, 0.02f, 0.5f}, kSurface);
    b.box({-0.5f, 0.36f, -0.5f}, {0.5f, 0.46f, 0.5f}, kSurface);
    // The window band sits a little inside the body, so the pillars between windows read.
    b.box({-0.49f, 0.02f, -0.49f}, {0.49f, 0.36f, 0.49f}, glass);
    for (int i = 0; i < 7; ++i) {
        const float z = -0.42f + 0.13f * static_cast<float>(i);
        b.box({-0.5f, 0.02f, z}, {0.5f, 0.36f, z + 0.018f}, kSurface);
    }
    // The windscreen comes down lower at the front.
    b.box({-0.47f, -0.12f, 0.49f}, {0.47f, 0.02f, 0.502f}, glass);
    b.box({-0.3f, 0.30f, 0.496f}, {0.3f, 0.35f, 0.506f}, board);
    // Skirt and bumpers.
    b.box({-0.505f, -0.5f, -0.505f}, {0.505f, -0.42f, 0.505f}, trim);
    b.box({-0.49f, -0.48f, 0.5f}, {0.49f, -0.36f, 0.515f}, trim);
    b.box({-0.49f, -0.48f, -0.515f}, {0.49f, -0.36f, -0.5f}, trim);
    // Roof with an air-conditioning box.
    b.box({-0.46f, 0.46f, -0.48f}, {0.46f, 0.48f, 0.48f}, roof);
    b.box({-0.3f, 0.48f, -0.2f}, {0.3f, 0.5f, 0.1f}, roof);
    return b.data;
}

// A wheel turning about X: a dark tyre, a rim in the surface colour and five spokes so that its turning
// shows.
MeshData wheel() {
    Builder b;
    const Tint tyre = fixedColour(0.06f, 0.06f, 0.07f);
    b.cylinderX(-0.5f, 0.5f, 0, 0, 0.5f, 20, tyre);
    b.cylinderX(0.5f, 0.52f, 0, 0, 0.32f, 16, kSurface);
    b.cylinderX(-0.52f, -0.5f, 0, 0, 0.32f, 16, kSurface);
    const Tint hub = fixedColour(0.2f, 0.2f, 0.22f);
    b.cylinderX(0.52f, 0.56f, 0, 0, 0.09f, 10, hub);
    b.cylinderX(-0.56f, -0.52f, 0, 0, 0.09f, 10, hub);
    for (int i = 0; i < 5; ++i) {
        const float a = 2 * rl::kPi * static_cast<float>(i) / 5;
        const float y = std::cos(a) * 0.2f;
        const float z = std::sin(a) * 0.2f;
        b.box({0.52f, y - 0.05f, z - 0.05f}, {0.55f, y + 0.05f, z + 0.05f}, hub);
        b.box({-0.55f, y - 0.05f, z - 0.05f}, {-0.52f, y + 0.05f, z + 0.05f}, hub);
    }
    return b.data;
}

// A tree: a brown trunk and two cones of leaves in the surface colour (the season sets it).
MeshData tree() {
    Builder b;
    b.cylinderY(0, 0, -0.5f, -0.15f, 0.07f, 0.06f, 8, fixedColour(0.36f, 0.25f, 0.16f));
    b.cylinderY(0, 0, -0.25f, 0.2f, 0.5f, 0.0f, 10, kSurface);
    b.cylinderY(0, 0, 0.0f, 0.5f, 0.38f, 0.0f, 10, kSurface);
    return b.data;
}

// A standing person 1 m tall: trousers, a shirt in the surface colour, arms, a head of skin colour.
MeshData passenger() {
    Builder b;
    const Tint legs = fixedColour(0.18f, 0.2f, 0.3f);
    const Tint skin = fixedColour(0.86f, 0.68f, 0.54f);
    const Tint hair = fixedColour(0.2f, 0.13f, 0.08f);
    b.box({-0.2f, -0.5f, -0.08f}, {-0.03f, -0.05f, 0.08f}, legs);
    b.box({0.03f, -0.5f, -0.08f}, {0.2f, -0.05f, 0.08f}, legs);
    b.box({-0.24f, -0.07f, -0.12f}, {0.24f, 0.3f, 0.12f}, kSurface);
    b.box({-0.34f, -0.05f, -0.06f}, {-0.25f, 0.28f, 0.06f}, kSurface);
    b.box({0.25f, -0.05f, -0.06f}, {0.34f, 0.28f, 0.06f}, kSurface);
    b.sphere({0, 0.39f, 0}, {0.11f, 0.11f, 0.11f}, 6, 10, skin);
    b.sphere({0, 0.43f, -0.01f}, {0.115f, 0.08f, 0.115f}, 5, 10, hair);
    return b.data;
}

} // namespace

MeshData makeBox() {
    Builder b;
    b.box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, kSurface);
    return b.data;
}

MeshData makePlane() {
    Builder b;
    b.quad({-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {0, 1, 0}, kSurface);
    return b.data;
}

MeshData welded(const MeshData& data) {
    // Corners compared by their bits, so that only corners that would be worked out the same are
    // made one.
    auto bits = [](const Vertex& v) {
        std::array<std::uint32_t, 10> b{};
        std::memcpy(b.data(), &v, sizeof v);
        return b;
    };
    static_assert(sizeof(Vertex) == 10 * sizeof(float));
    MeshData out;
    std::map<std::array<std::uint32_t, 10>, std::uint32_t> index;
    std::vector<std::uint32_t> newIndex(data.vertices.size());
    for (std::size_t i = 0; i < data.vertices.size(); ++i) {
        const auto [it, fresh] =
            index.try_emplace(bits(data.vertices[i]), static_cast<std::uint32_t>(out.vertices.size()));
        if (fresh) {
            out.vertices.push_back(data.vertices[i]);
        }
        newIndex[i] = it->second;
    }
    out.indices.reserve(data.indices.size());
    for (std::size_t t = 0; t + 2 < data.indices.size(); t += 3) {
        const std::uint32_t a = newIndex[data.indices[t]];
        const std::uint32_t b = newIndex[data.indices[t + 1]];
        const std::uint32_t c = newIndex[data.indices[t + 2]];
        if (a != b && b != c && a != c) {
            out.indices.insert(out.indices.end(), {a, b, c});
        }
    }
    return out;
}

MeshData makeCylinder(int segments) {
    Builder b;
    b.cylinderY(0, 0, -0.5f, 0.5f, 0.5f, 0.5f, segments, kSurface);
    return b.data;
}

MeshData makeSphere(int rings, int segments) {
    Builder b;
    b.sphere({0, 0, 0}, {0.5f, 0.5f, 0.5f}, rings, segments, kSurface);
    return b.data;
}

MeshData makeCapsule(float diameterToHeight, int segments) {
    Builder b;
    const float r = std::clamp(diameterToHeight, 0.01f, 1.0f) * 0.5f;
    b.cylinderY(0, 0, -0.5f + r, 0.5f - r, 0.5f, 0.5f, segments, kSurface, false);
    // The caps are half spheres, squeezed back to round once the visual's size stretches them.
    const float sy = r;
    b.sphere({0, 0.5f - r, 0}, {0.5f, sy, 0.5f}, 8, segments, kSurface);
    b.sphere({0, -0.5f + r, 0}, {0.5f, sy, 0.5f}, 8, segments, kSurface);
    return b.data;
}

const std::vector<std::string>& namedMeshes() {
    static const std::vector<std::string> names{"bus_body", "wheel", "tree", "passenger"};
    return names;
}

std::optional<MeshData> makeNamedMesh(std::string_view name) {
    if (name == "bus_body") {
        return busBody();
    }
    if (name == "wheel") {
        return wheel();
    }
    if (name == "tree") {
        return tree();
    }
    if (name == "passenger") {
        return passenger();
    }
    return std::nullopt;
}

} // namespace backends::gfx
