/*
 * Flattens the world's object tree into one frame's draw records. collectDrawList() empties the
 * list and sends visit() down from each root; visit() works out an object's place from its
 * parent's, appends records for the enabled components it recognises, then recurses into the
 * children. Cameras are sorted only once the whole walk is done, and the render settings are
 * copied last. Draw items borrow their visuals by pointer, so the list must be used while those
 * components still exist.
 */
#include "DrawList.h"

#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/World.h"
#include "rl/render/Bloom.h"
#include "rl/render/Camera.h"
#include "rl/render/Light.h"
#include "rl/render/LineRenderer.h"
#include "rl/render/Visual.h"

#include <algorithm>
#include <typeinfo>

namespace backends::gfx {

namespace {

// An object's place in the world, worked out from its parent's on the way down the tree: the same
// sums the transform does walking up from each object, done once per object instead of once per
// object and ancestor.
struct WorldPlace {
    rl::Vec3 position;
    rl::Quat rotation;
    rl::Vec3 lossyScale;
};

// The child's offset is stretched by the parent's scale, then turned, then added: a parent at (10,
// 0, 0) with scale 2 and no rotation puts a child at local (1, 0, 0) at (12, 0, 0). Scales
// multiply axis by axis, so the skew of a turned child under an uneven scale isn't represented.
// The rotation is normalised at each level to keep rounding from building up down the tree.
WorldPlace placeOf(const rl::Transform& t, const WorldPlace* parent) {
    if (!parent) {
        return {t.localPosition(), t.localRotation(), t.localScale()};
    }
    return {parent->position + parent->rotation * rl::scale(parent->lossyScale, t.localPosition()),
            (parent->rotation * t.localRotation()).normalized(),
            rl::scale(parent->lossyScale, t.localScale())};
}

void visit(const rl::GameObject& o, const WorldPlace* parent, DrawList& out) {
    // Returning here leaves out the whole subtree as well.
    if (!o.activeInHierarchy()) {
        return;
    }
    const WorldPlace place = placeOf(o.transform(), parent);
    for (const auto& c : o.components()) {
        if (c->destroyed() || !c->enabled()) {
            continue;
        }
        const rl::Component* comp = c.get();
        // The drawn classes are final, so their exact type tells them apart without a cast search.
        const std::type_info& type = typeid(*comp);
        if (type == typeid(rl::Visual)) {
            const auto* v = static_cast<const rl::Visual*>(comp);
            const rl::Vec3 lossy = place.lossyScale;
            DrawItem item;
            item.visual = v;
            item.rotation = place.rotation;
            const rl::Vec3 pos = place.position;
            item.extent = rl::scale(v->size, lossy);
            // Read right to left: the inner matrix sizes the unit mesh and shifts it to the
            // visual's centre, then the outer one applies the object's scale, rotation and
            // position.
            item.model =
                compose(pos, item.rotation, lossy) * compose(v->center, rl::Quat::identity(), v->size);
            item.centre = pos + item.rotation * rl::scale(lossy, v->center);
            // Half the box's diagonal, so the sphere reaches its corners: an extent of (2, 1, 2)
            // has length 3 and gives 1.5.
            item.radius = 0.5f * item.extent.length();
            const rl::Vec3 e{std::fabs(item.extent.x), std::fabs(item.extent.y), std::fabs(item.extent.z)};
            // Picks the thinnest axis, ties going to x, then y: (2, 1, 0.1) gives 2 and a cube
            // gives 0. Absolute values are compared because a mirrored object has negative
            // extents.
            item.labelAxis = e.x <= e.y && e.x <= e.z ? 0 : (e.y <= e.z ? 1 : 2);
            out.items.push_back(item);
        } else if (type == typeid(rl::Camera)) {
            const auto* cam = static_cast<const rl::Camera*>(comp);
            CameraView view;
            view.position = o.transform().position();
            view.rotation = o.transform().rotation();
            // Keeps perspective() finite: its tangent would be 0 at 0 degrees and run away near
            // 180.
            view.fieldOfView = std::clamp(cam->fieldOfView, 1.0f, 179.0f);
            view.nearClip = std::max(cam->nearClipPlane, 0.01f);
            // Held beyond the near plane, since perspective() divides by their difference: near -1
            // and far 0 become 0.01 and 0.11.
            view.farClip = std::max(cam->farClipPlane, view.nearClip + 0.1f);
            view.background = cam->backgroundColor;
            view.depth = cam->depth;
            view.bloom = cam->bloomOn();
            if (view.bloom) {
                // The first active one wins; without any, the view keeps its default intensity and
                // threshold.
                for (const rl::Bloom* b : o.GetComponents<rl::Bloom>()) {
                    if (b->isActiveAndEnabled()) {
                        view.bloomIntensity = b->intensity;
                        view.bloomThreshold = b->threshold;
                        break;
                    }
                }
            }
            out.cameras.push_back(view);
        } else if (type == typeid(rl::Light)) {
            const auto* light = static_cast<const rl::Light*>(comp);
            if (light->type == rl::Light::Type::Directional) {
                // The first enabled directional light met in the walk becomes the sun; later ones
                // are ignored.
                if (!out.sun.on) {
                    out.sun.on = true;
                    out.sun.direction = o.transform().forward().normalized();
                    out.sun.color = light->color;
                    out.sun.intensity = light->intensity;
                }
            } else {
                Lamp lamp;
                lamp.position = o.transform().position();
                lamp.direction = o.transform().forward().normalized();
                lamp.color = light->color;
                lamp.intensity = light->intensity;
                lamp.range = std::max(light->range, 0.01f);
                if (light->type == rl::Light::Type::Spot) {
                    // The angle spans the full cone, hence the half: 60 degrees gives cos 30,
                    // about 0.87. Other lamps keep -2, which no cosine can reach.
                    lamp.cosHalfAngle =
                        std::cos(std::clamp(light->spotAngle, 1.0f, 179.0f) * 0.5f * rl::kDeg2Rad);
                }
                out.lamps.push_back(lamp);
            }
        } else if (type == typeid(rl::LineRenderer)) {
            const auto* line = static_cast<const rl::LineRenderer*>(comp);
            if (line->positionCount() >= 2) {
                LineItem item;
                for (const rl::Vec3& p : line->positions()) {
                    item.points.push_back(line->useWorldSpace ? p : o.transform().transformPoint(p));
                }
                item.startWidth = line->startWidth;
                item.endWidth = line->endWidth;
                item.startColor = line->material ? line->material->color : line->startColor;
                item.endColor = line->material ? line->material->color : line->endColor;
                if (line->material) {
                    // A line's own colours tint its material, as a line shader does.
                    auto tint = [](rl::Color a, rl::Color b) {
                        return rl::Color{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
                    };
                    item.startColor = tint(item.startColor, line->startColor);
                    item.endColor = tint(item.endColor, line->endColor);
                }
                out.lines.push_back(std::move(item));
            }
        }
    }
    for (const rl::GameObject* child : o.children()) {
        // `place` lives on this call's stack, so the child may read it only during the call.
        visit(*child, &place, out);
    }
}

} // namespace

void collectDrawList(const rl::World& world, DrawList& out) {
    out.cameras.clear();
    out.items.clear();
    out.sun = {};
    out.lamps.clear();
    out.lines.clear();
    out.hasSky = false;
    out.sky = {};
    for (const rl::GameObject* root : world.allRoots()) {
        visit(*root, nullptr, out);
    }
    // Lowest depth first, so the highest is drawn last, on top; equal depths keep scene order.
    std::stable_sort(out.cameras.begin(), out.cameras.end(),
                     [](const CameraView& a, const CameraView& b) { return a.depth < b.depth; });
    out.render = world.facilities().render;
    if (out.render.skybox) {
        out.hasSky = true;
        out.sky = out.render.skybox->color;
    }
}

} // namespace backends::gfx
