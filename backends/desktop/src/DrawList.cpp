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

namespace backends::gfx {

namespace {

void visit(const rl::GameObject& o, DrawList& out) {
    if (!o.activeInHierarchy()) {
        return;
    }
    for (const auto& c : o.components()) {
        if (c->destroyed() || !c->enabled()) {
            continue;
        }
        const rl::Component* comp = c.get();
        if (const auto* v = dynamic_cast<const rl::Visual*>(comp)) {
            const rl::Transform& t = o.transform();
            const rl::Vec3 lossy = t.lossyScale();
            DrawItem item;
            item.visual = v;
            item.rotation = t.rotation();
            const rl::Vec3 pos = t.position();
            item.extent = rl::scale(v->size, lossy);
            item.model =
                compose(pos, item.rotation, lossy) * compose(v->center, rl::Quat::identity(), v->size);
            item.centre = pos + item.rotation * rl::scale(lossy, v->center);
            item.radius = 0.5f * item.extent.length();
            const rl::Vec3 e{std::fabs(item.extent.x), std::fabs(item.extent.y), std::fabs(item.extent.z)};
            item.labelAxis = e.x <= e.y && e.x <= e.z ? 0 : (e.y <= e.z ? 1 : 2);
            out.items.push_back(item);
        } else if (const auto* cam = dynamic_cast<const rl::Camera*>(comp)) {
            CameraView view;
            view.position = o.transform().position();
            view.rotation = o.transform().rotation();
            view.fieldOfView = std::clamp(cam->fieldOfView, 1.0f, 179.0f);
            view.nearClip = std::max(cam->nearClipPlane, 0.01f);
            view.farClip = std::max(cam->farClipPlane, view.nearClip + 0.1f);
            view.background = cam->backgroundColor;
            view.depth = cam->depth;
            view.bloom = cam->bloomOn();
            if (view.bloom) {
                for (const rl::Bloom* b : o.GetComponents<rl::Bloom>()) {
                    if (b->isActiveAndEnabled()) {
                        view.bloomIntensity = b->intensity;
                        view.bloomThreshold = b->threshold;
                        break;
                    }
                }
            }
            out.cameras.push_back(view);
        } else if (const auto* light = dynamic_cast<const rl::Light*>(comp)) {
            if (light->type == rl::Light::Type::Directional) {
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
                    lamp.cosHalfAngle =
                        std::cos(std::clamp(light->spotAngle, 1.0f, 179.0f) * 0.5f * rl::kDeg2Rad);
                }
                out.lamps.push_back(lamp);
            }
        } else if (const auto* line = dynamic_cast<const rl::LineRenderer*>(comp)) {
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
        visit(*child, out);
    }
}

} // namespace

DrawList collectDrawList(const rl::World& world) {
    DrawList out;
    for (const rl::GameObject* root : world.allRoots()) {
        visit(*root, out);
    }
    // Lowest depth first, so the highest is drawn last, on top; equal depths keep scene order.
    std::stable_sort(out.cameras.begin(), out.cameras.end(),
                     [](const CameraView& a, const CameraView& b) { return a.depth < b.depth; });
    out.render = world.facilities().render;
    if (out.render.skybox) {
        out.hasSky = true;
        out.sky = out.render.skybox->color;
    }
    return out;
}

} // namespace backends::gfx
