#pragma once

#include "rl/input/Vec2.h"

#include <functional>
#include <optional>
#include <vector>

namespace rl {
class GameObject;
class World;
} // namespace rl

namespace rl::ui {

class Canvas;

// A rectangle on the screen in pixels from the bottom-left corner (as the pointer's positions are).
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;

    float right() const { return x + w; }
    float top() const { return y + h; }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    // Shares more than an edge with the other rectangle.
    bool overlaps(const Rect& o) const {
        return x < o.right() && o.x < right() && y < o.top() && o.y < top();
    }
    // Lies wholly inside the other (edges may touch).
    bool inside(const Rect& o, float slack = 0.5f) const {
        return x >= o.x - slack && y >= o.y - slack && right() <= o.right() + slack &&
               top() <= o.top() + slack;
    }
};

// Where a widget is drawn: its rectangle on the screen and how many screen pixels one of its canvas's
// units is there (the canvas scaler's scale times the scale of the objects above it), which sizes its
// text and borders.
struct Placement {
    Rect rect;
    float scale = 1.0f;
};

// The canvas an object is drawn on: the outermost canvas at or above it, if that canvas is on and
// draws on the screen (a world-space canvas is drawn in the 3D view, not laid out here).
Canvas* screenCanvasOf(const GameObject& object);

// Screen pixels per canvas unit for a canvas on the world's screen (its scaler's, or 1).
float canvasScale(const Canvas& canvas);

// Where an object is drawn, worked out through its parents' rectangles up to its canvas, on the
// world's screen (Facilities::screen). Empty when the object is on no screen canvas.
std::optional<Placement> placementOf(const GameObject& object);

// The screen canvases of the world that are on, in drawing order: by sorting order, then in scene
// order; later ones are drawn over earlier ones.
std::vector<Canvas*> screenCanvases(const World& world);

// Visits every active object of a canvas in drawing order (an object before its children, children in
// their order), with its placement. Returning false from the visitor skips the object's children.
void forEachDrawn(Canvas& canvas, const std::function<bool(GameObject&, const Placement&)>& visit);

// Whether an object catches the pointer where it is drawn: an active object with an Image or Text that
// is a raycast target, or with a Button, Slider or PointerTrigger that is on.
bool catchesPointer(const GameObject& object);

// The object the pointer hits at a screen position: the last drawn object that catches it there, on
// the topmost canvas. Null when nothing catches it.
GameObject* raycast(World& world, Vec2 screenPosition);

} // namespace rl::ui
