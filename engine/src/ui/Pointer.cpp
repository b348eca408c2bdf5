#include "rl/ui/Pointer.h"

#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/World.h"
#include "rl/ui/Button.h"
#include "rl/ui/PointerTrigger.h"
#include "rl/ui/Slider.h"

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
GameObject* handlerOf(GameObject& hit) {
    if (!hit.activeInHierarchy()) {
        return nullptr;
    }
    for (GameObject* o = &hit; o; o = o->parent()) {
        if (hasOn<PointerTrigger>(*o) || hasOn<Button>(*o) || hasOn<Slider>(*o)) {
            return o;
        }
    }
    return nullptr;
}

// Fires one event of every pointer trigger on the object that is still on when its turn comes (an
// earlier call may switch things off).
void fire(GameObject& o, Event PointerTrigger::*which) {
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

} // namespace

PointerResult pointerDown(GameObject& hit) {
    PointerState& state = hit.world().facilities().pointer;
    PointerResult result{hit.activeInHierarchy(), false};
    GameObject* target = handlerOf(hit);
    state.pressed.reset(target);
    if (target) {
        fire(*target, &PointerTrigger::pointerDown);
    }
    return result;
}

PointerResult pointerUp(GameObject& hit) {
    PointerState& state = hit.world().facilities().pointer;
    PointerResult result{hit.activeInHierarchy(), false};
    GameObject* pressed = state.pressed.get();
    state.pressed.reset();
    if (!pressed || !pressed->activeInHierarchy()) {
        return result;
    }
    fire(*pressed, &PointerTrigger::pointerUp);
    if (handlerOf(hit) != pressed) {
        return result;
    }
    Ref<GameObject> keep(pressed); // a click may destroy what was pressed
    fire(*pressed, &PointerTrigger::pointerClick);
    if (GameObject* live = keep.get()) {
        std::vector<Ref<Button>> buttons;
        for (Button* b : live->GetComponents<Button>()) {
            buttons.emplace_back(b);
        }
        for (const auto& b : buttons) {
            if (Button* button = b.get(); button && button->click()) {
                result.clicked = true;
            }
        }
    }
    return result;
}

PointerResult tap(GameObject& hit) {
    PointerResult down = pointerDown(hit);
    PointerResult up = pointerUp(hit);
    return {down.reached, up.clicked};
}

} // namespace rl::ui
