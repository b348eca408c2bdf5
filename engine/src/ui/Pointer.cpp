/*
 * Turns touches, the mouse and presses by name into trigger events, button clicks and slider
 * drags. A press finds the nearest control at or above the hit and remembers it; the release sends
 * its events to that control and clicks only if it ends on the same one. A press by name uses the
 * single slot state.pressed, while presses at a position have an entry per pointer id in
 * state.presses. Event calls can change the objects and that list, so references are taken before
 * the events and looked up again after them.
 */
#include "rl/ui/Pointer.h"

#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/World.h"
#include "rl/ui/Button.h"
#include "rl/ui/Layout.h"
#include "rl/ui/PointerTrigger.h"
#include "rl/ui/Slider.h"

#include <algorithm>

namespace rl::ui {

namespace {

template <class T> bool hasOn(const GameObject& o) {
    for (T* c : o.GetComponents<T>()) {
        if (c->isActiveAndEnabled()) {
            return true;
        }
    }
    return false;
}

// The object that takes pointer events for a hit: the nearest, upwards, with a control on it.
GameObject* handlerOf(GameObject* hit) {
    if (!hit || !hit->activeInHierarchy()) {
        return nullptr;
    }
    for (GameObject* o = hit; o; o = o->parent()) {
        if (hasOn<PointerTrigger>(*o) || hasOn<Button>(*o) || hasOn<Slider>(*o)) {
            return o;
        }
    }
    return nullptr;
}

// Fires one event of every pointer trigger on the object that is still on when its turn comes (an
// earlier call may switch things off).
void fire(GameObject& o, Event PointerTrigger::*which) {
    // Gathered before the first call, so triggers added by a handler do not fire in this round.
    std::vector<Ref<PointerTrigger>> triggers;
    for (PointerTrigger* t : o.GetComponents<PointerTrigger>()) {
        triggers.emplace_back(t);
    }
    for (const auto& t : triggers) {
        if (PointerTrigger* live = t.get(); live && live->isActiveAndEnabled()) {
            (live->*which).invoke();
        }
    }
}

GameObject* press(Ref<GameObject>& slot, GameObject* hit) {
    GameObject* target = handlerOf(hit);
    // Filled before the event fires, so during a press by name isPressed() is already true in a
    // pointerDown handler.
    slot.reset(target);
    if (target) {
        fire(*target, &PointerTrigger::pointerDown);
    }
    return target;
}

// Fires pointerUp wherever the pointer ends, then pointerClick and the buttons if it ends on the
// pressed control. Returns true only if some button's click ran; a trigger alone gives false.
bool release(Ref<GameObject>& slot, GameObject* hit) {
    GameObject* pressed = slot.get();
    // Emptied first, so this slot no longer counts as a press while the handlers run.
    slot.reset();
    if (!pressed || !pressed->activeInHierarchy()) {
        return false;
    }
    fire(*pressed, &PointerTrigger::pointerUp);
    // Compares controls and not hits: a press on a button's label released on the button's
    // background resolves to the same button and clicks.
    if (handlerOf(hit) != pressed) {
        return false;
    }
    Ref<GameObject> keep(pressed); // a click may destroy what was pressed
    fire(*pressed, &PointerTrigger::pointerClick);
    bool clicked = false;
    if (GameObject* live = keep.get()) {
        std::vector<Ref<Button>> buttons;
        for (Button* b : live->GetComponents<Button>()) {
            buttons.emplace_back(b);
        }
        for (const auto& b : buttons) {
            if (Button* button = b.get(); button && button->click()) {
                clicked = true;
            }
        }
    }
    return clicked;
}

// A held slider follows the pointer along its length.
void dragSlider(GameObject* target, Vec2 at) {
    if (!target) {
        return;
    }
    Slider* slider = target->GetComponent<Slider>();
    const auto place = placementOf(*target);
    // A slider without width would divide by zero below, and one off the screen canvases has no
    // placement.
    if (!slider || !place || place->rect.w <= 0.0f) {
        return;
    }
    // With a rectangle from x = 100, 200 wide, a pointer at 150 gives 0.25, which on a range from
    // 0 to 10 is 2.5. Beyond either end the clamp holds the slider at its limit.
    const float t = std::clamp((at.x - place->rect.x) / place->rect.w, 0.0f, 1.0f);
    slider->drag(slider->minValue() + (slider->maxValue() - slider->minValue()) * t);
}

PointerState::Press* findPress(PointerState& state, int id) {
    for (auto& p : state.presses) {
        if (p.pointerId == id) {
            return &p;
        }
    }
    return nullptr;
}

} // namespace

PointerResult pointerDown(GameObject& hit) {
    // A press by name is input of its own (one at a screen position comes through Input already).
    hit.world().facilities().input.tell({InputEvent::Kind::PointerDown, 0, true, 0, 0, 0, hit.path(), {}});
    PointerState& state = hit.world().facilities().pointer;
    press(state.pressed, &hit);
    return {hit.activeInHierarchy(), false};
}

PointerResult pointerUp(GameObject& hit) {
    hit.world().facilities().input.tell({InputEvent::Kind::PointerUp, 0, false, 0, 0, 0, hit.path(), {}});
    PointerState& state = hit.world().facilities().pointer;
    // Read before the release, whose handlers may switch the object off.
    const bool reached = hit.activeInHierarchy();
    return {reached, release(state.pressed, &hit)};
}

// Down and up on one object, so its button clicks unless a handler or its own state prevents it.
PointerResult tap(GameObject& hit) {
    PointerResult down = pointerDown(hit);
    PointerResult up = pointerUp(hit);
    return {down.reached, up.clicked};
}

PointerResult pointerDownAt(World& world, int pointerId, Vec2 at) {
    PointerState& state = world.facilities().pointer;
    // A second press with the same id reuses its entry, so the list holds one entry per id.
    PointerState::Press* p = findPress(state, pointerId);
    if (!p) {
        state.presses.push_back({pointerId, {}, at, at});
        p = &state.presses.back();
    }
    p->position = p->start = at;
    GameObject* hit = raycast(world, at);
    Ref<GameObject> slot;
    GameObject* target = press(slot, hit);
    // The press's events may have changed the list; find the entry again.
    if ((p = findPress(state, pointerId))) {
        p->target = slot;
    }
    // The slider jumps to the pointer at once, without waiting for a move.
    dragSlider(target, at);
    return {hit != nullptr, false};
}

void pointerMoveTo(World& world, int pointerId, Vec2 at) {
    PointerState& state = world.facilities().pointer;
    // A pointer that never came down has no entry, and its moves are ignored.
    if (PointerState::Press* p = findPress(state, pointerId)) {
        p->position = at;
        dragSlider(p->target.get(), at);
    }
}

PointerResult pointerUpAt(World& world, int pointerId, Vec2 at) {
    PointerState& state = world.facilities().pointer;
    Ref<GameObject> slot;
    if (PointerState::Press* p = findPress(state, pointerId)) {
        slot = p->target;
    }
    // The entry goes before the events fire, so handlers no longer find this pointer pressing; the
    // copied slot still names the target. Without an entry the slot is empty and nothing is
    // released.
    state.presses.erase(
        std::remove_if(state.presses.begin(), state.presses.end(),
                       [&](const PointerState::Press& p) { return p.pointerId == pointerId; }),
        state.presses.end());
    GameObject* hit = raycast(world, at);
    return {hit != nullptr, release(slot, hit)};
}

void routePointerInput(World& world) {
    const Input& input = world.facilities().input;
    for (const Touch& t : input.touches()) {
        switch (t.phase) {
        case TouchPhase::Began:
            pointerDownAt(world, t.fingerId, t.position);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            pointerMoveTo(world, t.fingerId, t.position);
            break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            pointerUpAt(world, t.fingerId, t.position);
            break;
        }
    }
    // A finger also counts as the mouse's button; it has had its events above.
    if (input.touchCount() > 0 && input.simulateMouseWithTouches) {
        return;
    }
    const Vec2 at = input.mousePosition();
    // Down, held and up are tested in this order, so a press and release within one frame still
    // make a whole click.
    if (input.GetMouseButtonDown(0)) {
        pointerDownAt(world, kMousePointer, at);
    }
    if (input.GetMouseButton(0)) {
        pointerMoveTo(world, kMousePointer, at);
    }
    if (input.GetMouseButtonUp(0)) {
        pointerUpAt(world, kMousePointer, at);
    }
}

bool isPressed(const GameObject& object) {
    const PointerState& state = object.world().facilities().pointer;
    if (state.pressed.get() == &object) {
        return true;
    }
    return std::any_of(state.presses.begin(), state.presses.end(),
                       [&](const PointerState::Press& p) { return p.target.get() == &object; });
}

// Gives the pointer's latest position, not where it came down. A press by name has no position and
// gives nothing.
std::optional<Vec2> pressPosition(const GameObject& object) {
    const PointerState& state = object.world().facilities().pointer;
    for (const auto& p : state.presses) {
        if (p.target.get() == &object) {
            return p.position;
        }
    }
    return std::nullopt;
}

} // namespace rl::ui
