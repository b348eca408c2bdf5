#include "Renderer.h"

#include "backends/desktop/Font.h"
#include "rl/Facilities.h"
#include "rl/Log.h"
#include "rl/World.h"
#include "rl/render/Visual.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace backends::gfx {

namespace {

// The planes of a view's frustum, to leave out what can't be seen.
struct Frustum {
    std::array<std::array<float, 4>, 6> planes{};

    explicit Frustum(const Mat4& vp) {
        for (int i = 0; i < 3; ++i) {
            for (int s = 0; s < 2; ++s) {
                auto& p = planes[static_cast<std::size_t>(i * 2 + s)];
                const float sign = s == 0 ? 1.0f : -1.0f;
                for (int c = 0; c < 4; ++c) {
                    p[static_cast<std::size_t>(c)] = vp.at(3, c) + sign * vp.at(i, c);
                }
                const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
                for (auto& v : p) {
                    v /= len > 0 ? len : 1;
                }
            }
        }
    }
    bool sees(const rl::Vec3& c, float r) const {
        for (const auto& p : planes) {
            if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) {
                return false;
            }
        }
        return true;
    }
};

// The round shapes' segments at each level of detail (0: as near as can be).
constexpr int kCylinderSegments[3] = {18, 10, 6};
constexpr int kSphereSegments[3] = {16, 10, 6};
constexpr int kSphereRings[3] = {10, 6, 4};

std::string meshKey(const rl::Visual& v, const DrawItem& item, int detail) {
    switch (v.shape) {
    case rl::Visual::Shape::Box:
        return "#box";
    case rl::Visual::Shape::Plane:
        return "#plane";
    case rl::Visual::Shape::Cylinder:
        return detail == 0 ? "#cylinder" : "#cylinder:" + std::to_string(detail);
    case rl::Visual::Shape::Sphere:
        return detail == 0 ? "#sphere" : "#sphere:" + std::to_string(detail);
    case rl::Visual::Shape::Capsule: {
        const float ratio = item.extent.y != 0 ? std::fabs(item.extent.x / item.extent.y) : 1.0f;
        char buf[32];
        std::snprintf(buf, sizeof buf, "#capsule:%.2f", static_cast<double>(std::clamp(ratio, 0.01f, 1.0f)));
        return buf;
    }
    case rl::Visual::Shape::Mesh:
        return v.mesh;
    }
    return "#box";
}

Mat4 inverse(const Mat4& a) {
    // Cofactor expansion; only for the sky's once-a-frame ray directions.
    const auto& m = a.m;
    std::array<float, 16> inv{};
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    det = det != 0 ? 1.0f / det : 0.0f;
    Mat4 r;
    for (std::size_t i = 0; i < 16; ++i) {
        r.m[i] = inv[i] * det;
    }
    return r;
}

// Where on the screen a lamp's light can fall, in pixels from the bottom left (x0, y0, x1, y1): the
// projection of a box round its reach (for a spot light, round its cone), a little larger all round
// so that a pixel outside it is beyond the lamp's reach by a margin. Only the part of the box beyond
// the near plane counts, nothing nearer being drawn.
std::array<int, 4> reachOnScreen(const Lamp& lamp, const Mat4& viewProj, float nearClip, int width,
                                 int height) {
    const float r = lamp.range * 1.02f + 0.05f;
    rl::Vec3 centre = lamp.position;
    rl::Vec3 axes[3] = {{r, 0, 0}, {0, r, 0}, {0, 0, r}};
    if (lamp.cosHalfAngle > 0.05f && lamp.direction.sqrLength() > 0.5f) {
        // The cone: from the lamp out to its range along its direction, as wide as its angle there.
        const rl::Vec3 along = lamp.direction.normalized();
        const rl::Vec3 helper = std::fabs(along.y) < 0.9f ? rl::Vec3{0, 1, 0} : rl::Vec3{1, 0, 0};
        const rl::Vec3 side = rl::cross(along, helper).normalized();
        const rl::Vec3 up = rl::cross(side, along);
        const float cosCut = lamp.cosHalfAngle;
        const float wide = r * std::sqrt(std::max(1 - cosCut * cosCut, 0.0f)) * 1.02f + 0.05f;
        centre = lamp.position + along * (r * 0.5f);
        axes[0] = along * (r * 0.5f + 0.05f);
        axes[1] = side * std::min(wide, r);
        axes[2] = up * std::min(wide, r);
    }
    std::array<std::array<float, 4>, 8> clip{};
    for (int i = 0; i < 8; ++i) {
        const rl::Vec3 p = centre + axes[0] * ((i & 1) ? 1.0f : -1.0f) + axes[1] * ((i & 2) ? 1.0f : -1.0f) +
                           axes[2] * ((i & 4) ? 1.0f : -1.0f);
        for (int row = 0; row < 4; ++row) {
            clip[static_cast<std::size_t>(i)][static_cast<std::size_t>(row)] =
                viewProj.at(row, 0) * p.x + viewProj.at(row, 1) * p.y + viewProj.at(row, 2) * p.z +
                viewProj.at(row, 3);
        }
    }
    const float nearW = nearClip * 0.99f;
    float x0 = 2, y0 = 2, x1 = -2, y1 = -2;
    bool any = false;
    auto include = [&](const std::array<float, 4>& c) {
        x0 = std::min(x0, c[0] / c[3]);
        x1 = std::max(x1, c[0] / c[3]);
        y0 = std::min(y0, c[1] / c[3]);
        y1 = std::max(y1, c[1] / c[3]);
        any = true;
    };
    for (int i = 0; i < 8; ++i) {
        const auto& a = clip[static_cast<std::size_t>(i)];
        if (a[3] >= nearW) {
            include(a);
        }
        // Where the box's edges cross the near plane.
        for (int bit = 1; bit < 8; bit <<= 1) {
            if (i & bit) {
                continue;
            }
            const auto& b = clip[static_cast<std::size_t>(i | bit)];
            if ((a[3] < nearW) != (b[3] < nearW)) {
                const float t = (nearW - a[3]) / (b[3] - a[3]);
                std::array<float, 4> m{};
                for (std::size_t k = 0; k < 4; ++k) {
                    m[k] = a[k] + (b[k] - a[k]) * t;
                }
                m[3] = nearW;
                include(m);
            }
        }
    }
    if (!any) {
        return {0, 0, 0, 0}; // wholly behind the camera
    }
    auto pixel = [](float ndc, int size) {
        return std::clamp((ndc * 0.5f + 0.5f) * static_cast<float>(size), -4.0f,
                          static_cast<float>(size) + 4);
    };
    return {std::clamp(static_cast<int>(std::floor(pixel(x0, width))) - 2, 0, width),
            std::clamp(static_cast<int>(std::floor(pixel(y0, height))) - 2, 0, height),
            std::clamp(static_cast<int>(std::ceil(pixel(x1, width))) + 2, 0, width),
            std::clamp(static_cast<int>(std::ceil(pixel(y1, height))) + 2, 0, height)};
}

// The ground layer's shading is drawn in these many columns and rows of the screen, each with the
// lamps whose light can reach it.
constexpr int kLampColumns = 6;
// The bit of a surface program's variant that lights it.
constexpr int kLitVariant = 1 << 4;
constexpr int kLampRows = 4;

void setColor(GLint loc, const rl::Color& c, float k = 1) {
    glUniform3f(loc, c.r * k, c.g * k, c.b * k);
}

} // namespace

QualityProfile qualityProfile(int level, int count) {
    // Seven levels from "Very Low" to "Max"; a list of another length is spread over the same range.
    static const QualityProfile kProfiles[7] = {
        {0, 0, false, 2},   {512, 1, false, 4}, {1024, 1, true, 4}, {1024, 4, true, 8},
        {2048, 4, true, 8}, {2048, 4, true, 8}, {4096, 4, true, 8},
    };
    if (count <= 1) {
        return kProfiles[6];
    }
    const int i =
        std::clamp(static_cast<int>(std::lround(static_cast<double>(level) * 6.0 / (count - 1))), 0, 6);
    return kProfiles[i];
}

std::unique_ptr<Renderer> Renderer::create(std::string& error) {
    std::unique_ptr<Renderer> r(new Renderer());
    if (!r->init(error)) {
        return nullptr;
    }
    return r;
}

bool Renderer::init(std::string& error) {
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed; this context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return false;
    }
    const struct {
        Program* p;
        const char* vs;
        const char* fs;
        const char* name;
    } programs[] = {
        {&shadow_, shaders::kShadowVertex, shaders::kShadowFragment, "shadow"},
        {&depth_, shaders::kSurfaceVertex, shaders::kShadowFragment, "depth"},
        {&sky_, shaders::kSkyVertex, shaders::kSkyFragment, "sky"},
        {&line_, shaders::kLineVertex, shaders::kLineFragment, "line"},
        {&bright_, shaders::kFullscreenVertex, shaders::kBrightFragment, "bloom threshold"},
        {&blur_, shaders::kFullscreenVertex, shaders::kBlurFragment, "bloom blur"},
        {&composite_, shaders::kFullscreenVertex, shaders::kCompositeFragment, "composite"},
    };
    for (const auto& p : programs) {
        p.p->buildWhenUsed(p.vs, p.fs, p.name);
    }
    glGenBuffers(1, &surfaceInstances_);
    glGenBuffers(1, &shadowInstances_);
    MeshData quad;
    quad.vertices = {{-1, -1, 0, 0, 0, 1, 1, 1, 1, 0},
                     {1, -1, 0, 0, 0, 1, 1, 1, 1, 0},
                     {1, 1, 0, 0, 0, 1, 1, 1, 1, 0},
                     {-1, 1, 0, 0, 0, 1, 1, 1, 1, 0}};
    quad.indices = {0, 1, 2, 0, 2, 3};
    quad_ = upload(quad, false);
    // The plainest surface, built now so that a context that can't run it is told at once.
    if (!surfaceProgram(surfaceVariant(rl::Visual{}, false, 0, false, 0))) {
        error = "the surface program does not build";
        return false;
    }
    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, r)));
    glBindVertexArray(0);
    const unsigned char white = 0;
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
    std::string why;
    font_ = Font::load(Font::defaultFile(true), why);
    if (!font_) {
        rl::logWarning("labels are not printed: " + why);
    }
    return true;
}

Renderer::~Renderer() {
    for (auto& [key, m] : meshes_) {
        releaseMesh(m);
    }
    releaseMesh(quad_);
    glDeleteBuffers(1, &surfaceInstances_);
    glDeleteBuffers(1, &shadowInstances_);
    glDeleteVertexArrays(1, &lineVao_);
    glDeleteBuffers(1, &lineVbo_);
    for (auto& [text, l] : labels_) {
        glDeleteTextures(1, &l.texture);
    }
    glDeleteTextures(1, &whiteTexture_);
    if (shadowFbo_) {
        glDeleteFramebuffers(1, &shadowFbo_);
        glDeleteTextures(1, &shadowTexture_);
    }
    releaseTarget(scene_);
    releaseTarget(bloomA_);
    releaseTarget(bloomB_);
}

void Renderer::releaseMesh(GlMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    if (m.shadowVao) {
        glDeleteVertexArrays(1, &m.shadowVao);
    }
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    m = {};
}

void Renderer::pointInstances(GLuint vbo, std::size_t stride, std::size_t first, int columns) const {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    for (int i = 0; i < columns; ++i) {
        const auto loc = static_cast<GLuint>(3 + i);
        glVertexAttribPointer(
            loc, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
            reinterpret_cast<const void*>(first * stride + static_cast<std::size_t>(i) * 16));
    }
}

Renderer::GlMesh Renderer::upload(const MeshData& data, bool instanced) {
    GlMesh m;
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    auto meshAttributes = [&](bool all) {
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        if (!all) {
            return;
        }
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, nx)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, r)));
    };
    auto instanceAttributes = [&](GLuint vbo, std::size_t stride, int columns) {
        for (int i = 0; i < columns; ++i) {
            glEnableVertexAttribArray(static_cast<GLuint>(3 + i));
            glVertexAttribDivisor(static_cast<GLuint>(3 + i), 1);
        }
        pointInstances(vbo, stride, 0, columns);
    };
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    meshAttributes(true);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    if (instanced) {
        instanceAttributes(surfaceInstances_, sizeof(SurfaceInstance), 8);
        glGenVertexArrays(1, &m.shadowVao);
        glBindVertexArray(m.shadowVao);
        meshAttributes(false);
        instanceAttributes(shadowInstances_, sizeof(ShadowInstance), 3);
    }
    glBindVertexArray(0);
    m.count = static_cast<GLsizei>(data.indices.size());
    return m;
}

Renderer::Faces Renderer::facesOf(const DrawItem& item) {
    // A plane is seen from both sides; a shape stretched by a negative scale is its own mirror
    // image, its corners going round the other way.
    if (item.visual->shape == rl::Visual::Shape::Plane) {
        return Faces::Both;
    }
    return item.extent.x * item.extent.y * item.extent.z < 0 ? Faces::FrontMirrored : Faces::Front;
}

void Renderer::cullFaces(Faces faces) {
    if (faces == Faces::Both) {
        glDisable(GL_CULL_FACE);
        return;
    }
    // The generated meshes' corners go anticlockwise seen from outside in the game's left-handed
    // world; the view's flip of Z makes that clockwise on screen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(faces == Faces::Front ? GL_CW : GL_CCW);
}

int Renderer::detailFor(const DrawItem& item, const rl::Vec3& eye, float focalPixels, bool fromNearSide) {
    const rl::Visual::Shape shape = item.visual->shape;
    if (shape != rl::Visual::Shape::Cylinder && shape != rl::Visual::Shape::Sphere) {
        return 0;
    }
    // The radius on screen, in pixels, of the shape's round outline (its widest axis across the
    // view). Fewer segments are taken while their outline stays within about half a pixel of a circle.
    const float across = std::max(std::fabs(item.extent.x), std::fabs(item.extent.z)) * 0.5f;
    const float distance =
        std::max((item.centre - eye).length() - (fromNearSide ? item.radius : 0.0f), 0.01f);
    const float pixels = across / distance * focalPixels;
    return pixels > 8 ? 0 : (pixels > 2 ? 1 : 2);
}

const Renderer::GlMesh& Renderer::meshFor(const DrawItem& item, int detail) {
    const rl::Visual& v = *item.visual;
    detail = std::clamp(detail, 0, 2);
    int slot = -1;
    switch (v.shape) {
    case rl::Visual::Shape::Box:
        slot = 0;
        break;
    case rl::Visual::Shape::Plane:
        slot = 1;
        break;
    case rl::Visual::Shape::Cylinder:
        slot = 2 + detail;
        break;
    case rl::Visual::Shape::Sphere:
        slot = 5 + detail;
        break;
    default:
        break;
    }
    if (slot >= 0 && shapeMeshes_[static_cast<std::size_t>(slot)]) {
        return *shapeMeshes_[static_cast<std::size_t>(slot)];
    }
    std::string key = meshKey(v, item, detail);
    auto it = meshes_.find(key);
    if (it != meshes_.end()) {
        return it->second;
    }
    std::optional<MeshData> data;
    switch (v.shape) {
    case rl::Visual::Shape::Box:
        data = makeBox();
        break;
    case rl::Visual::Shape::Plane:
        data = makePlane();
        break;
    case rl::Visual::Shape::Cylinder:
        data = makeCylinder(kCylinderSegments[detail]);
        break;
    case rl::Visual::Shape::Sphere:
        data = makeSphere(kSphereRings[detail], kSphereSegments[detail]);
        break;
    case rl::Visual::Shape::Capsule:
        data = makeCapsule(std::stof(key.substr(9)));
        break;
    case rl::Visual::Shape::Mesh:
        data = makeNamedMesh(v.mesh);
        if (!data) {
            if (unknownMeshes_.insert(v.mesh).second) {
                rl::logFromFrontEnd(v.gameObject()->world(), rl::LogLevel::Warning,
                                    "there is no generated mesh '" + v.mesh + "' (" + v.gameObject()->path() +
                                        "); a box is drawn instead");
            }
            data = makeBox();
        }
        break;
    }
    const GlMesh& mesh = meshes_.emplace(std::move(key), upload(welded(*data), true)).first->second;
    if (slot >= 0) {
        shapeMeshes_[static_cast<std::size_t>(slot)] = &mesh;
    }
    return mesh;
}

const Renderer::LabelTexture* Renderer::labelFor(const std::string& text) {
    if (!font_ || text.empty()) {
        return nullptr;
    }
    auto it = labels_.find(text);
    if (it != labels_.end()) {
        return &it->second;
    }
    const Font::Bitmap bm = font_->render(text, 64, 4);
    LabelTexture l;
    glGenTextures(1, &l.texture);
    glBindTexture(GL_TEXTURE_2D, l.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, bm.width, bm.height, 0, GL_RED, GL_UNSIGNED_BYTE, bm.alpha.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    l.aspect = static_cast<float>(bm.width) / static_cast<float>(std::max(bm.height, 1));
    return &labels_.emplace(text, l).first->second;
}

void Renderer::fullscreen() const {
    glBindVertexArray(quad_.vao);
    glDrawElements(GL_TRIANGLES, quad_.count, GL_UNSIGNED_INT, nullptr);
}

void Renderer::drawWorld(const rl::World& world, int width, int height) {
    stats_ = {};
    collectDrawList(world, list_);
    const DrawList& list = list_;
    const rl::QualitySettings& qs = world.facilities().quality;
    const QualityProfile q = qualityProfile(qs.GetQualityLevel(), qs.levelCount());
    glViewport(0, 0, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    if (list.cameras.empty()) {
        glClearColor(0.05f, 0.05f, 0.06f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    // Every camera clears the whole screen before it draws, so the one of highest depth is the
    // picture: only that one is drawn.
    const CameraView& camera = list.cameras.back();
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    const Mat4 projection = perspective(camera.fieldOfView, aspect, camera.nearClip, camera.farClip);
    const Mat4 viewProj = projection * viewMatrix(camera.position, camera.rotation);
    focalPixels_ = 0.5f * static_cast<float>(height) * projection.at(1, 1);

    Mat4 lightViewProj;
    if (list.sun.on && q.shadowSize > 0) {
        drawShadowMap(list, camera, q, lightViewProj);
        stats_.shadows = true;
    }
    const bool bloom = camera.bloom && q.bloom;
    stats_.bloom = bloom;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    glClearColor(camera.background.r, camera.background.g, camera.background.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Nearest first, so the depth test spares the shading of what is hidden; the sky last, only
    // where nothing was drawn.
    drawItems(list, camera, viewProj, lightViewProj, q, width, height);
    drawLines(list, viewProj);
    drawSky(list, viewProj, camera.background);
    if (bloom) {
        bloomPass(camera, width, height);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::drawSky(const DrawList& list, const Mat4& viewProj, const rl::Color& background) {
    const rl::Color sky = list.hasSky ? list.sky : background;
    const rl::Color horizon =
        list.render.fog ? list.render.fogColor
                        : rl::Color{sky.r * 0.6f + 0.4f, sky.g * 0.6f + 0.4f, sky.b * 0.6f + 0.4f, 1};
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    sky_.use();
    glUniformMatrix4fv(sky_.uniform("uInvViewProj"), 1, GL_FALSE, inverse(viewProj).data());
    setColor(sky_.uniform("uSky"), sky);
    setColor(sky_.uniform("uHorizon"), horizon);
    fullscreen();
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

Program* Renderer::surfaceProgram(int variant) {
    auto it = surfacePrograms_.find(variant);
    if (it != surfacePrograms_.end()) {
        return it->second.get();
    }
    const int taps[] = {0, 1, 4};
    const int lampCounts[] = {0, 1, 2, 4, 8, 8, 8, 8};
    const std::string fragment =
        "#version 330 core\n#define PATTERN " + std::to_string(variant & 7) + "\n#define LABEL " +
        std::to_string((variant >> 3) & 1) + "\n#define LIT " + std::to_string((variant >> 4) & 1) +
        "\n#define SHADOW_TAPS " + std::to_string(taps[(variant >> 5) & 3]) + "\n#define FOG " +
        std::to_string((variant >> 7) & 1) + "\n#define LAMPS " +
        std::to_string(lampCounts[(variant >> 8) & 7]) + "\n" + shaders::kSurfaceFragment;
    auto program = std::make_unique<Program>();
    std::string why;
    if (!program->build(shaders::kSurfaceVertex, fragment.c_str(), why)) {
        rl::logWarning("a surface program could not be built, its visuals are not drawn: " + why);
        program.reset();
    }
    return surfacePrograms_.emplace(variant, std::move(program)).first->second.get();
}

int Renderer::surfaceVariant(const rl::Visual& v, bool label, int shadowTaps, bool fog, int lamps) {
    const int pattern = std::clamp(static_cast<int>(v.pattern), 0, 4);
    const bool lit = v.surfaceLit();
    const int taps = !lit || shadowTaps <= 0 ? 0 : (shadowTaps == 1 ? 1 : 2);
    // Lamps are counted 0, 1, 2, 4 or 8, so that a night street needs few programs.
    const int lampSteps = !lit || lamps <= 0 ? 0 : (lamps == 1 ? 1 : (lamps == 2 ? 2 : (lamps <= 4 ? 3 : 4)));
    return pattern | (label ? 1 << 3 : 0) | (lit ? kLitVariant : 0) | taps << 5 | (fog ? 1 << 7 : 0) |
           lampSteps << 8;
}

int Renderer::withLamps(int variant, int lamps) {
    const int steps = lamps <= 0 ? 0 : (lamps == 1 ? 1 : (lamps == 2 ? 2 : (lamps <= 4 ? 3 : 4)));
    return (variant & ~(7 << 8)) | std::min((variant >> 8) & 7, steps) << 8;
}

void Renderer::drawItems(const DrawList& list, const CameraView& camera, const Mat4& viewProj,
                         const Mat4& lightViewProj, const QualityProfile& q, int width, int height) {
    const Frustum frustum(viewProj);
    const rl::RenderSettings& rs = list.render;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, stats_.shadows ? shadowTexture_ : 0);
    glActiveTexture(GL_TEXTURE0);

    // The lamps nearest the camera light the scene.
    std::vector<const Lamp*> lamps;
    for (const Lamp& l : list.lamps) {
        if (frustum.sees(l.position, l.range)) {
            lamps.push_back(&l);
        }
    }
    std::sort(lamps.begin(), lamps.end(), [&](const Lamp* a, const Lamp* b) {
        return (a->position - camera.position).sqrLength() < (b->position - camera.position).sqrLength();
    });
    const int lampCount = std::min(static_cast<int>(lamps.size()), std::min(q.maxLamps, 8));
    std::array<float, 32> pos{}, col{};
    std::array<float, 24> dir{};
    for (int i = 0; i < lampCount; ++i) {
        const Lamp& l = *lamps[static_cast<std::size_t>(i)];
        const auto k = static_cast<std::size_t>(i);
        pos[k * 4] = l.position.x;
        pos[k * 4 + 1] = l.position.y;
        pos[k * 4 + 2] = l.position.z;
        pos[k * 4 + 3] = l.range;
        col[k * 4] = l.color.r * l.intensity;
        col[k * 4 + 1] = l.color.g * l.intensity;
        col[k * 4 + 2] = l.color.b * l.intensity;
        col[k * 4 + 3] = l.cosHalfAngle;
        dir[k * 3] = l.direction.x;
        dir[k * 3 + 1] = l.direction.y;
        dir[k * 3 + 2] = l.direction.z;
    }
    // What every surface program reads this frame, given to each the first time it draws.
    auto frameUniforms = [&](Program& p) {
        glUniformMatrix4fv(p.uniform("uViewProj"), 1, GL_FALSE, viewProj.data());
        glUniformMatrix4fv(p.uniform("uLightViewProj"), 1, GL_FALSE, lightViewProj.data());
        setColor(p.uniform("uAmbient"), rs.ambientLight);
        // Light from the sky itself: what keeps the shaded sides of a sunny street from going black.
        setColor(p.uniform("uSkyFill"), list.hasSky ? list.sky : camera.background,
                 list.sun.on ? 0.3f : 0.12f);
        if (list.sun.on) {
            glUniform3f(p.uniform("uSunDir"), list.sun.direction.x, list.sun.direction.y,
                        list.sun.direction.z);
            setColor(p.uniform("uSunColor"), list.sun.color, list.sun.intensity);
        } else {
            glUniform3f(p.uniform("uSunDir"), 0, -1, 0);
            glUniform3f(p.uniform("uSunColor"), 0, 0, 0);
        }
        glUniform1f(p.uniform("uShadowTexel"),
                    shadowSize_ > 0 ? 1.0f / static_cast<float>(shadowSize_) : 0.0f);
        glUniform3f(p.uniform("uCameraPos"), camera.position.x, camera.position.y, camera.position.z);
        setColor(p.uniform("uFogColor"), rs.fogColor);
        glUniform1f(p.uniform("uFogDensity"), rs.fogDensity);
        glUniform1i(p.uniform("uLabel"), 0);
        glUniform1i(p.uniform("uShadowMap"), 1);
        glUniform4fv(p.uniform("uLampPos"), 8, pos.data());
        glUniform4fv(p.uniform("uLampColor"), 8, col.data());
        glUniform3fv(p.uniform("uLampDir"), 8, dir.data());
    };

    std::vector<std::pair<float, const DrawItem*>> order;
    order.reserve(list.items.size());
    for (const DrawItem& item : list.items) {
        if (!frustum.sees(item.centre, item.radius)) {
            ++stats_.itemsCulled;
            continue;
        }
        // Big shapes (the ground, a road) count from their near side.
        const float d = std::max((item.centre - camera.position).length() - item.radius, 0.0f);
        order.emplace_back(d, &item);
    }
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // One draw per program, mesh and label: the visuals' own places and surfaces are instance
    // attributes.
    const int shadowTaps = stats_.shadows ? q.shadowTaps : 0;
    surfaceBatches_.clear();
    batchTargets_.clear();
    for (const auto& [distance, itemPtr] : order) {
        const DrawItem& item = *itemPtr;
        // Round shapes small on the screen take fewer segments, as their shadows already did: the
        // city's 300-odd poles and trunks and 120 spheres were three quarters of the pass's
        // triangles, most of them a few pixels across, and the window's thread works out every
        // corner and sets up every triangle itself, however few pixels it covers. Their size is
        // taken at their near side, where they are widest on the screen.
        const GlMesh& mesh = meshFor(item, detailFor(item, camera.position, focalPixels_, true));
        const LabelTexture* label = labelFor(item.visual->label);
        const GLuint tex = label ? label->texture : whiteTexture_;
        // The lamps whose light can reach the visual: within their range and, for a spot light, not
        // wholly behind it. Only those are counted in its shading.
        int reaching = 0;
        for (int l = 0; l < lampCount; ++l) {
            const Lamp& lamp = *lamps[static_cast<std::size_t>(l)];
            const rl::Vec3 d = item.centre - lamp.position;
            const float r = lamp.range + item.radius;
            if (d.sqrLength() < r * r &&
                (lamp.cosHalfAngle < -1.5f || rl::dot(d, lamp.direction) > -item.radius)) {
                reaching = l + 1;
            }
        }
        const int variant = surfaceVariant(*item.visual, label != nullptr, shadowTaps, rs.fog, reaching);
        const Faces faces = facesOf(item);
        const std::uint64_t key = static_cast<std::uint64_t>(variant) << 48 ^
                                  static_cast<std::uint64_t>(faces) << 44 ^
                                  static_cast<std::uint64_t>(mesh.vao) << 24 ^ tex;
        const int b =
            surfaceBatches_.add(key, surfaceInstance(item, label != nullptr, label ? label->aspect : 0));
        if (static_cast<std::size_t>(b) == batchTargets_.size()) {
            batchTargets_.push_back({&mesh, tex, variant, faces, distance <= 0.0f});
        }
    }
    surfaceBatches_.finish();
    const auto& instances = surfaceBatches_.instances();
    const auto& batches = surfaceBatches_.batches();

    // The ground layer: the leading batches that begin with a visual whose bounding sphere holds the
    // camera (the ground, the long roads, the pavements). Their near side is the camera itself, so
    // they can't be sorted among the rest and were drawn first, shaded again wherever a road lay on
    // the ground or anything stood on either: over a million pixels a frame for a 1280x720 picture.
    // Their depth is laid down first without colour, everything else drawn as before, and then they
    // are shaded only where the depth test finds them still the nearest (GL_EQUAL). That second draw
    // goes in reverse order, batches and instances, so that where two of them lie at exactly the
    // same depth the one drawn first before still wins, being drawn last: the picture is the same
    // as drawing them first, pixel for pixel.
    // Unlit batches at its end (the road markings) are cheap to shade and stay where they were: drawn
    // after the layer's depth, they meet the same depths as before.
    std::size_t layer = 0;
    for (std::size_t i = 0; i < batchTargets_.size() && batchTargets_[i].aroundEye; ++i) {
        if (batchTargets_[i].variant & kLitVariant) {
            layer = i + 1;
        }
    }
    const std::size_t layerEnd =
        layer > 0 ? static_cast<std::size_t>(batches[layer - 1].first + batches[layer - 1].count) : 0;
    drawnInstances_.assign(instances.begin(), instances.end());
    drawnInstances_.insert(
        drawnInstances_.end(),
        std::make_reverse_iterator(instances.begin() + static_cast<std::ptrdiff_t>(layerEnd)),
        instances.rend());
    glBindBuffer(GL_ARRAY_BUFFER, surfaceInstances_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(drawnInstances_.size() * sizeof(SurfaceInstance)),
                 drawnInstances_.data(), GL_STREAM_DRAW);
    auto drawBatch = [&](std::size_t i, std::size_t first) {
        const BatchTarget& target = batchTargets_[i];
        cullFaces(target.faces);
        glBindVertexArray(target.mesh->vao);
        pointInstances(surfaceInstances_, sizeof(SurfaceInstance), first, 8);
        glDrawElementsInstanced(GL_TRIANGLES, target.mesh->count, GL_UNSIGNED_INT, nullptr, batches[i].count);
        ++stats_.drawCalls;
        stats_.triangles += static_cast<long>(target.mesh->count / 3) * batches[i].count;
    };
    if (layer > 0 && depth_.ready()) {
        depth_.use();
        glUniformMatrix4fv(depth_.uniform("uViewProj"), 1, GL_FALSE, viewProj.data());
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        for (std::size_t i = 0; i < layer; ++i) {
            drawBatch(i, static_cast<std::size_t>(batches[i].first));
        }
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    } else {
        layer = 0; // without the depth program, drawn first as they come
    }

    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    GLuint boundLabel = whiteTexture_;
    Program* bound = nullptr;
    std::vector<Program*> prepared;
    // Binds a batch's program (or `variant` of it) and label; false when its program didn't build.
    auto prepare = [&](std::size_t i, int variant) {
        const BatchTarget& target = batchTargets_[i];
        Program* program = surfaceProgram(variant);
        if (!program) {
            return false;
        }
        if (program != bound) {
            program->use();
            bound = program;
            if (std::find(prepared.begin(), prepared.end(), program) == prepared.end()) {
                frameUniforms(*program);
                prepared.push_back(program);
            }
        }
        if (target.texture != boundLabel) {
            glBindTexture(GL_TEXTURE_2D, target.texture);
            boundLabel = target.texture;
        }
        return true;
    };
    for (std::size_t i = layer; i < batches.size(); ++i) {
        if (prepare(i, batchTargets_[i].variant)) {
            drawBatch(i, static_cast<std::size_t>(batches[i].first));
        }
    }
    if (layer > 0) {
        // The ground layer spans the view, so every lamp reaches it somewhere, and its shading would
        // work out every lamp's light over all of it. It is drawn in parts of the screen instead,
        // each part with only the lamps whose reach falls on it: a lamp whose reach misses a part
        // would add exactly nothing to its pixels.
        std::array<int, kLampColumns * kLampRows> reachingPart{};
        for (int l = 0; l < lampCount; ++l) {
            const auto rect =
                reachOnScreen(*lamps[static_cast<std::size_t>(l)], viewProj, camera.nearClip, width, height);
            for (int r = 0; r < kLampRows; ++r) {
                for (int c = 0; c < kLampColumns; ++c) {
                    if (rect[0] < (c + 1) * width / kLampColumns && rect[2] > c * width / kLampColumns &&
                        rect[1] < (r + 1) * height / kLampRows && rect[3] > r * height / kLampRows) {
                        reachingPart[static_cast<std::size_t>(r * kLampColumns + c)] = l + 1;
                    }
                }
            }
        }
        glDepthFunc(GL_EQUAL);
        glDepthMask(GL_FALSE);
        for (std::size_t i = layer; i-- > 0;) {
            // Batch i's instances reversed sit after the batches, from the end of the layer backwards.
            const auto first = static_cast<std::size_t>(batches[i].first);
            const std::size_t reversed =
                instances.size() + layerEnd - first - static_cast<std::size_t>(batches[i].count);
            const int variant = batchTargets_[i].variant;
            if (withLamps(variant, 0) == variant) {
                if (prepare(i, variant)) {
                    drawBatch(i, reversed);
                }
                continue;
            }
            // Each row of parts, runs of parts that need the same lamps drawn together.
            glEnable(GL_SCISSOR_TEST);
            for (int r = 0; r < kLampRows; ++r) {
                for (int c = 0; c < kLampColumns;) {
                    const int v =
                        withLamps(variant, reachingPart[static_cast<std::size_t>(r * kLampColumns + c)]);
                    int end = c + 1;
                    while (end < kLampColumns &&
                           withLamps(variant,
                                     reachingPart[static_cast<std::size_t>(r * kLampColumns + end)]) == v) {
                        ++end;
                    }
                    const int x0 = c * width / kLampColumns;
                    const int y0 = r * height / kLampRows;
                    glScissor(x0, y0, end * width / kLampColumns - x0, (r + 1) * height / kLampRows - y0);
                    if (prepare(i, v)) {
                        drawBatch(i, reversed);
                    }
                    c = end;
                }
            }
            glDisable(GL_SCISSOR_TEST);
        }
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
    }
    stats_.itemsDrawn = static_cast<int>(instances.size());
    glBindVertexArray(0);
    cullFaces(Faces::Both);
}

void Renderer::drawLines(const DrawList& list, const Mat4& viewProj) {
    if (list.lines.empty()) {
        return;
    }
    // Each line is a flat ribbon lying across the up direction, a little above what it runs on.
    std::vector<Vertex> verts;
    for (const LineItem& line : list.lines) {
        const std::size_t n = line.points.size();
        std::vector<Vertex> strip;
        for (std::size_t i = 0; i < n; ++i) {
            const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
            const rl::Vec3 prev = line.points[i > 0 ? i - 1 : i];
            const rl::Vec3 next = line.points[i + 1 < n ? i + 1 : i];
            rl::Vec3 dir = next - prev;
            dir.y = 0;
            dir = dir.normalized();
            const rl::Vec3 side = rl::Vec3{dir.z, 0, -dir.x} *
                                  (0.5f * (line.startWidth + (line.endWidth - line.startWidth) * t));
            const rl::Color c{line.startColor.r + (line.endColor.r - line.startColor.r) * t,
                              line.startColor.g + (line.endColor.g - line.startColor.g) * t,
                              line.startColor.b + (line.endColor.b - line.startColor.b) * t, 1};
            const rl::Vec3 p = line.points[i] + rl::Vec3{0, 0.03f, 0};
            const rl::Vec3 a = p - side;
            const rl::Vec3 b = p + side;
            strip.push_back({a.x, a.y, a.z, 0, 1, 0, c.r, c.g, c.b, 1});
            strip.push_back({b.x, b.y, b.z, 0, 1, 0, c.r, c.g, c.b, 1});
        }
        for (std::size_t i = 0; i + 3 < strip.size(); i += 2) {
            verts.insert(verts.end(),
                         {strip[i], strip[i + 1], strip[i + 2], strip[i + 1], strip[i + 3], strip[i + 2]});
        }
    }
    line_.use();
    glUniformMatrix4fv(line_.uniform("uViewProj"), 1, GL_FALSE, viewProj.data());
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(),
                 GL_STREAM_DRAW);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -1);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

Image Renderer::readPixels(int width, int height) const {
    Image img;
    img.width = width;
    img.height = height;
    img.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> raw(img.rgba.size());
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::copy_n(raw.data() + static_cast<std::size_t>(height - 1 - y) * row, row,
                    img.rgba.data() + static_cast<std::size_t>(y) * row);
    }
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) {
        img.rgba[i] = 255;
    }
    return img;
}

void Renderer::prepareOverlay(int width, int height) const {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

} // namespace backends::gfx
