#pragma once

#include "GlMath.h"
#include "rl/Math.h"
#include "rl/render/RenderSettings.h"

#include <optional>
#include <string>
#include <vector>

namespace rl {
class World;
class Visual;
} // namespace rl

namespace backends::gfx {

// One visual to draw this frame, its place worked out.
struct DrawItem {
    const rl::Visual* visual = nullptr;
    Mat4 model;        // unit mesh to world
    rl::Vec3 extent;   // the shape's size in metres in its own frame (size times the object's scale)
    rl::Quat rotation; // the object's rotation in the world
    rl::Vec3 centre;   // the shape's centre in the world
    float radius = 0;  // of a sphere around it
    int labelAxis = 2; // the axis the two faces that carry the label look along
};

struct SunLight {
    bool on = false;
    rl::Vec3 direction{0.3f, -0.8f, 0.5f}; // where its light goes
    rl::Color color = rl::Color::white();
    float intensity = 1;
};

struct Lamp {
    rl::Vec3 position;
    rl::Vec3 direction; // spot lights
    rl::Color color;
    float intensity = 1;
    float range = 10;
    float cosHalfAngle = -2; // below -1: a point light
};

struct CameraView {
    rl::Vec3 position;
    rl::Quat rotation;
    float fieldOfView = 60;
    float nearClip = 0.3f;
    float farClip = 1000;
    rl::Color background;
    int depth = 0;
    bool bloom = false;
    float bloomIntensity = 1;
    float bloomThreshold = 1;
};

struct LineItem {
    std::vector<rl::Vec3> points; // in the world
    float startWidth = 1, endWidth = 1;
    rl::Color startColor, endColor;
};

// What one frame draws, read from the world's active objects: its cameras in drawing order (lowest
// depth first), the visuals, the sun, the lamps, the lines and the render settings.
struct DrawList {
    std::vector<CameraView> cameras;
    std::vector<DrawItem> items;
    SunLight sun;
    std::vector<Lamp> lamps;
    std::vector<LineItem> lines;
    rl::RenderSettings render;
    rl::Color sky; // the sky material's colour, when the render settings name one
    bool hasSky = false;
};

// Fills `out` afresh; its lists keep their memory from one frame to the next, so that a frame of
// thousands of visuals doesn't give it back to the system and ask for it again.
void collectDrawList(const rl::World& world, DrawList& out);

} // namespace backends::gfx
