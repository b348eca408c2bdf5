#pragma once

#include "DrawList.h"
#include "InstanceBatches.h"
#include "Instances.h"
#include "Meshes.h"
#include "Shaders.h"
#include "backends/desktop/Image.h"

#include <epoxy/gl.h>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

namespace rl {
class World;
class Visual;
} // namespace rl

namespace backends {
class Font;
}

namespace backends::gfx {

// What a quality level turns on: the sun's shadow map (0: no shadows) and its filtering taps, the
// bloom pass, and how many lamps light a surface.
struct QualityProfile {
    int shadowSize = 1024;
    int shadowTaps = 4;
    bool bloom = true;
    int maxLamps = 8;
};
// The profile of a level among `count` levels (the lowest has no shadows and no bloom).
QualityProfile qualityProfile(int level, int count);

struct FrameStats {
    int itemsDrawn = 0;
    int drawCalls = 0; // of the visuals, shadow map included
    // The triangles those draws hand over (before back faces are left out), in the 3D pass (the
    // ground layer's depth and shading draws included) and the shadow map.
    long triangles = 0;
    long shadowTriangles = 0;
    int itemsCulled = 0;
    int shadowCasters = 0;
    bool shadows = false;
    bool bloom = false;
};

// Draws the world's 3D view with OpenGL 3.3 into the window's framebuffer. Made and used on the thread
// whose context is current; every GL call of the front end's 3D drawing lives in this class's files.
class Renderer {
public:
    // Null (with `error`) when the context can't run the renderer's programs.
    static std::unique_ptr<Renderer> create(std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the top camera's view of the world into the default framebuffer, `width` by `height`
    // pixels; without a camera the picture is the clear colour.
    void drawWorld(const rl::World& world, int width, int height);
    // Reads the default framebuffer back (rows from the top).
    Image readPixels(int width, int height) const;
    const FrameStats& lastFrame() const { return stats_; }
    void finish() const { glFinish(); }
    // Makes sure later GL state is what a UI pass expects: the default framebuffer bound, the whole
    // window as viewport, no depth test, blending on.
    void prepareOverlay(int width, int height) const;

private:
    // A mesh with two vertex arrays: one that reads the surface instances, one the shadow instances.
    struct GlMesh {
        GLuint vao = 0, shadowVao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };
    struct LabelTexture {
        GLuint texture = 0;
        float aspect = 1;
    };
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };

    Renderer() = default;
    bool init(std::string& error);
    // The mesh of a visual; round shapes come in three levels of detail (0: the finest).
    const GlMesh& meshFor(const DrawItem& item, int detail = 0);
    // The level of detail a round shape needs seen from `eye`, `focalPixels` being the view's
    // focal length in pixels: as far off as its centre, or `fromNearSide`, as its bounding sphere's
    // near side (a tall pole close by is wider on the screen at its foot than at its middle).
    static int detailFor(const DrawItem& item, const rl::Vec3& eye, float focalPixels,
                         bool fromNearSide = false);
    GlMesh upload(const MeshData& data, bool instanced);
    void pointInstances(GLuint vbo, std::size_t stride, std::size_t first, int columns) const;
    void releaseMesh(GlMesh& m);
    const LabelTexture* labelFor(const std::string& text);
    void ensureTarget(Target& t, int width, int height, bool withDepth, GLenum format);
    void releaseTarget(Target& t);
    void ensureShadowMap(int size);
    void drawShadowMap(const DrawList& list, const CameraView& camera, const QualityProfile& q,
                       Mat4& lightViewProj);
    void drawSky(const DrawList& list, const Mat4& viewProj, const rl::Color& background);
    Program* surfaceProgram(int variant);
    static int surfaceVariant(const rl::Visual& v, bool label, int shadowTaps, bool fog, int lamps);
    // `variant` lighting no more than its first `lamps` lamps (never more than it did).
    static int withLamps(int variant, int lamps);
    void drawItems(const DrawList& list, const CameraView& camera, const Mat4& viewProj,
                   const Mat4& lightViewProj, const QualityProfile& q, int width, int height);
    void drawLines(const DrawList& list, const Mat4& viewProj);
    void bloomPass(const CameraView& camera, int width, int height);
    void fullscreen() const;

    // The surface program's variants, built when first drawn with (null: it didn't build).
    std::unordered_map<int, std::unique_ptr<Program>> surfacePrograms_;
    Program shadow_, sky_, line_, bright_, blur_, composite_;
    // The surface vertex program with no colour: the depth of the visuals round the camera, laid
    // down before anything is shaded.
    Program depth_;
    std::unordered_map<std::string, GlMesh> meshes_;
    // The generated shapes' meshes in `meshes_` by shape and detail (box, plane, three cylinders,
    // three spheres), so that the thousands of visuals a frame find theirs without a name to look up.
    std::array<const GlMesh*, 8> shapeMeshes_{};
    std::set<std::string> unknownMeshes_;
    std::unordered_map<std::string, LabelTexture> labels_;
    std::unique_ptr<Font> font_;
    GlMesh quad_;
    GLuint lineVao_ = 0, lineVbo_ = 0;
    GLuint surfaceInstances_ = 0, shadowInstances_ = 0;
    InstanceBatches<SurfaceInstance> surfaceBatches_;
    InstanceBatches<ShadowInstance> shadowBatches_;
    // What each batch draws, by batch index.
    // Which faces of a visual are drawn: the front ones (the back ones are hidden behind them),
    // the front ones of a mirrored shape, or both.
    enum class Faces { Front, FrontMirrored, Both };
    static Faces facesOf(const DrawItem& item);
    static void cullFaces(Faces faces);
    struct BatchTarget {
        const GlMesh* mesh = nullptr;
        GLuint texture = 0;
        int variant = 0;
        Faces faces = Faces::Front;
        bool aroundEye = false; // its first visual's bounding sphere holds the camera
    };
    DrawList list_; // this frame's, kept for its lists' memory
    std::vector<BatchTarget> batchTargets_;
    std::vector<BatchTarget> shadowTargets_;
    std::vector<SurfaceInstance> drawnInstances_; // the batches' instances, then those of the ground
                                                  // layer's batches again in reverse
    GLuint whiteTexture_ = 0;
    GLuint shadowFbo_ = 0, shadowTexture_ = 0;
    int shadowSize_ = 0;
    Target scene_, bloomA_, bloomB_;
    FrameStats stats_;
    float focalPixels_ = 600; // the view's focal length in pixels, for the levels of detail
};

} // namespace backends::gfx
