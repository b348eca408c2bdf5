/*
 * Works out where interface objects lie on the screen, in which order they are drawn, and which of
 * them a point hits. Placements are not stored: each query starts from the whole screen at the
 * canvas's scale and applies place() once per level down to the object. screenCanvases() gives the
 * canvases from back to front and forEachDrawn() visits a parent before its children, so what is
 * visited later lies on top. raycast() relies on that order.
 */
#include "rl/ui/Layout.h"

#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/World.h"
#include "rl/ui/Button.h"
#include "rl/ui/Canvas.h"
#include "rl/ui/CanvasScaler.h"
#include "rl/ui/Image.h"
#include "rl/ui/PointerTrigger.h"
#include "rl/ui/RectTransform.h"
#include "rl/ui/Slider.h"
#include "rl/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace rl::ui {

namespace {

bool finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// The object's placement inside its parent's. A widget without a rectangle fills its parent; one
// whose numbers are not numbers is drawn as its parent would be rather than nowhere.
Placement place(const GameObject& object, const Placement& parent) {
    Placement out = parent;
    if (const RectTransform* rt = object.GetComponent<RectTransform>()) {
        if (finite(rt->anchorMin) && finite(rt->anchorMax) && finite(rt->pivot) && finite(rt->sizeDelta) &&
            finite(rt->anchoredPosition)) {
            const Rect& p = parent.rect;
            const float s = parent.scale;
            // Anchors are shares of the parent's rectangle, while sizes and offsets are canvas
            // units times the scale. In an 800x600 parent at scale 2, anchors of 0.5, a pivot of
            // 0.5, a size of 100x50 and an offset of (10, 0) give a 200x100 rectangle at (320,
            // 250).
            const float ax0 = p.x + p.w * rt->anchorMin.x, ay0 = p.y + p.h * rt->anchorMin.y;
            const float ax1 = p.x + p.w * rt->anchorMax.x, ay1 = p.y + p.h * rt->anchorMax.y;
            // With anchors apart, the size is added to the span between them, so a negative one
            // makes a margin; the floor at zero stops it from turning the rectangle inside out.
            const float w = std::max(0.0f, ax1 - ax0 + rt->sizeDelta.x * s);
            const float h = std::max(0.0f, ay1 - ay0 + rt->sizeDelta.y * s);
            const float px = ax0 + (ax1 - ax0) * rt->pivot.x + rt->anchoredPosition.x * s;
            const float py = ay0 + (ay1 - ay0) * rt->pivot.y + rt->anchoredPosition.y * s;
            out.rect = {px - w * rt->pivot.x, py - h * rt->pivot.y, w, h};
        }
        // The object's own scale (a pulsing level button) grows it round its pivot, children and all.
        const Vec3& ls = object.transform().localScale();
        if (std::isfinite(ls.x) && std::isfinite(ls.y) && (ls.x != 1.0f || ls.y != 1.0f)) {
            // The sign is dropped, so a mirrored object keeps a rectangle of positive size.
            const float sx = std::fabs(ls.x), sy = std::fabs(ls.y);
            const float pvx = out.rect.x + out.rect.w * rt->pivot.x,
                        pvy = out.rect.y + out.rect.h * rt->pivot.y;
            out.rect = {pvx - (pvx - out.rect.x) * sx, pvy - (pvy - out.rect.y) * sy, out.rect.w * sx,
                        out.rect.h * sy};
            // Children have one scale for both axes, so they get the geometric mean: 4 by 1 counts
            // as 2.
            out.scale *= std::sqrt(sx * sy);
        }
    }
    return out;
}

// The canvas covers the whole screen whatever its own rectangle or scale says.
Placement rootPlacement(const Canvas& canvas) {
    const Screen& screen = canvas.gameObject()->world().facilities().screen;
    return {{0.0f, 0.0f, static_cast<float>(screen.width), static_cast<float>(screen.height)},
            canvasScale(canvas)};
}

template <class T> bool on(const GameObject& o) {
    for (T* c : o.GetComponents<T>()) {
        if (c->isActiveAndEnabled()) {
            return true;
        }
    }
    return false;
}

void visitTree(GameObject& object, const Placement& parent,
               const std::function<bool(GameObject&, const Placement&)>& visit) {
    if (!object.activeInHierarchy()) {
        return;
    }
    const Placement mine = place(object, parent);
    // False from the visitor leaves out this object's children only; its siblings are still
    // visited.
    if (!visit(object, mine)) {
        return;
    }
    // A copy: a visitor may change the tree (a click destroys or adds objects).
    const std::vector<GameObject*> children = object.children();
    for (GameObject* child : children) {
        visitTree(*child, mine, visit);
    }
}

} // namespace

// The outermost canvas decides for everything below it, so a nested canvas adds no placement or
// order of its own. Gives null if that canvas is off or stands in the world.
Canvas* screenCanvasOf(const GameObject& object) {
    Canvas* outer = nullptr;
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (Canvas* c = o->GetComponent<Canvas>()) {
            outer = c;
        }
    }
    if (!outer || !outer->isActiveAndEnabled() || outer->renderMode == Canvas::RenderMode::WorldSpace) {
        return nullptr;
    }
    return outer;
}

float canvasScale(const Canvas& canvas) {
    const CanvasScaler* scaler = canvas.GetComponent<CanvasScaler>();
    if (!scaler || !scaler->isActiveAndEnabled()) {
        return 1.0f;
    }
    const Screen& screen = canvas.gameObject()->world().facilities().screen;
    return scaler->scaleFor(screen.width, screen.height);
}

// Gives a placement for an object that is itself switched off too, as long as its canvas is on.
std::optional<Placement> placementOf(const GameObject& object) {
    Canvas* canvas = screenCanvasOf(object);
    if (!canvas) {
        return std::nullopt;
    }
    std::vector<const GameObject*> chain;
    for (const GameObject* o = &object; o != canvas->gameObject(); o = o->parent()) {
        chain.push_back(o);
    }
    Placement p = rootPlacement(*canvas);
    // The chain was gathered from the object upwards; placing needs the parent first, so it is
    // walked backwards. For the canvas's own object it is empty and the root placement is
    // returned.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        p = place(**it, p);
    }
    return p;
}

std::vector<Canvas*> screenCanvases(const World& world) {
    std::vector<Canvas*> out;
    for (GameObject* root : world.allRoots()) {
        // Every outermost canvas: the root itself, or the first canvases down each branch.
        std::vector<GameObject*> stack{root};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (!o->activeInHierarchy()) {
                continue;
            }
            if (o->GetComponent<Canvas>()) {
                if (Canvas* c = screenCanvasOf(*o)) {
                    out.push_back(c);
                }
                // Does not go below a canvas, so nested canvases are not listed and their objects
                // are not visited twice.
                continue;
            }
            const auto& kids = o->children();
            // Pushed in reverse so that the first child is popped first, which keeps the order of
            // the hierarchy.
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
                stack.push_back(*it);
            }
        }
    }
    // Stable, so canvases with equal sorting orders stay in hierarchy order.
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void forEachDrawn(Canvas& canvas, const std::function<bool(GameObject&, const Placement&)>& visit) {
    GameObject& root = *canvas.gameObject();
    if (!root.activeInHierarchy()) {
        return;
    }
    const Placement top = rootPlacement(canvas);
    if (!visit(root, top)) {
        return;
    }
    const std::vector<GameObject*> children = root.children();
    for (GameObject* child : children) {
        visitTree(*child, top, visit);
    }
}

// A control catches the pointer even without an image or text, and a button that is not
// interactable still catches it, so the press does not reach what lies behind.
bool catchesPointer(const GameObject& o) {
    if (!o.activeInHierarchy()) {
        return false;
    }
    for (const Image* i : o.GetComponents<Image>()) {
        if (i->raycastTarget && i->isActiveAndEnabled()) {
            return true;
        }
    }
    for (const Text* t : o.GetComponents<Text>()) {
        if (t->raycastTarget && t->isActiveAndEnabled()) {
            return true;
        }
    }
    return on<Button>(o) || on<Slider>(o) || on<PointerTrigger>(o);
}

GameObject* raycast(World& world, Vec2 at) {
    GameObject* hit = nullptr;
    for (Canvas* canvas : screenCanvases(world)) {
        forEachDrawn(*canvas, [&](GameObject& o, const Placement& p) {
            if (p.rect.contains(at) && catchesPointer(o)) {
                // Each later match replaces the earlier one, leaving the topmost. The walk goes on
                // below objects that miss the point, because a child may reach outside its
                // parent's rectangle.
                hit = &o;
            }
            return true;
        });
    }
    return hit;
}

} // namespace rl::ui
