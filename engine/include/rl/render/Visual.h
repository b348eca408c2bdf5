#pragma once

#include "rl/Component.h"
#include "rl/Math.h"
#include "rl/render/Material.h"

#include <memory>
#include <string>

namespace rl {

template <class T> class ClassBuilder;

// What the player sees of an object: a shape (or a mesh the game generates, by name) with a surface.
// The renderer draws every active and enabled Visual each frame at its object's place; headless runs
// keep the fields and draw nothing. The shape sits at `center` in the object's own frame and is scaled
// by the object's scale.
//
//   Box       size = full width, height and depth
//   Cylinder  size.x = diameter, size.y = height (along the object's up), size.z = depth diameter
//   Sphere    size = diameters along each axis
//   Capsule   size.x = diameter, size.y = full height (caps included)
//   Plane     size.x by size.z, facing up, size.y unused
//   Mesh      a generated mesh named by `mesh` ("wheel", "tree", ...), scaled by size
class Visual final : public Component {
public:
    enum class Shape { Box, Cylinder, Sphere, Capsule, Plane, Mesh };
    // A pattern the surface shader draws over the colour, so buildings get windows and a finish line
    // its checks without any texture files.
    enum class Pattern { None, Windows, Checker, Stripes, Dashes };

    Shape shape = Shape::Box;
    Vec3 size = Vec3::one();
    Vec3 center = Vec3::zero();
    std::string mesh;
    // When set, the material's surface replaces the fields below (a season swaps it).
    std::shared_ptr<Material> material;
    Color color = Color::white();
    Color emissive{0, 0, 0, 1}; // light the surface gives off by itself (lamps, lit windows)
    bool lit = true;            // false: drawn in its own colour, without sun or shadow
    bool castShadows = true;
    Pattern pattern = Pattern::None;
    Color patternColor{0.15f, 0.18f, 0.22f, 1.0f};
    float patternScale = 1.0f; // pattern cells per metre
    // Text printed on the two large faces of the shape (a speed limit's number, a stop sign's word).
    std::string label;
    Color labelColor{0, 0, 0, 1};

    // The surface in effect: the material's when one is set, else the fields'.
    Color surfaceColor() const { return material ? material->color : color; }
    Color surfaceEmissive() const { return material ? material->emissive : emissive; }
    bool surfaceLit() const { return material ? material->lit : lit; }

    static void describe(ClassBuilder<Visual>& c);
};

} // namespace rl
