/*
 * Collects input events as they arrive and turns them into a state that holds still for a whole
 * frame. The setters build events for feed, which checks them, stores the fed state and tells of
 * changes. beginFrame then latches keys, mouse and touches and moves the smoothed axes, and the
 * button, touch and mouse-movement queries read what it latched. Stick values and acceleration are
 * not latched: they take effect as soon as they are fed.
 */
#include "rl/input/Input.h"

#include "../Printable.h"
#include "rl/Log.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace rl {

namespace {

constexpr float kKeySensitivity = 3.0f; // units a second towards the keys' value
constexpr float kKeyGravity = 3.0f;     // units a second back to 0
constexpr float kMouseSensitivity = 0.1f;

// Lands exactly on the target when it is within one step, so the value can't swing around it.
float moveTowards(float from, float to, float step) {
    if (std::abs(to - from) <= step) {
        return to;
    }
    return from + (to > from ? step : -step);
}

} // namespace

// Edges pile up until the next latch: a press and release between two frames leaves both marks set
// though fed is false again.
void Input::Button::set(bool v) {
    if (v && !fed) {
        pressed = true;
    }
    if (!v && fed) {
        released = true;
    }
    fed = v;
}

// Such a quick tap shows as down and up in the same frame, with held false. Clearing the marks
// makes each edge last one frame.
void Input::Button::latch() {
    held = fed;
    down = pressed;
    up = released;
    pressed = released = false;
}

Input::AxisId Input::axisId(std::string_view axis) const {
    if (axis == "Horizontal") {
        return AxisId::Horizontal;
    }
    if (axis == "Vertical") {
        return AxisId::Vertical;
    }
    if (axis == "Mouse X") {
        return AxisId::MouseX;
    }
    if (axis == "Mouse Y") {
        return AxisId::MouseY;
    }
    // Each unknown name is warned about once, since axes are typically read every frame.
    if (warned_.find(axis) == warned_.end()) {
        warned_.emplace(axis);
        logWarning("Input: there is no axis named " + detail::printable(axis));
    }
    return AxisId::Unknown;
}

// Either key of a pair gives 1, not 2, and opposite directions cancel to 0. The mouse axes are the
// movement latched by beginFrame.
float Input::keyAxis(AxisId axis) const {
    const auto held = [this](KeyCode a, KeyCode b) { return GetKey(a) || GetKey(b); };
    switch (axis) {
    case AxisId::Horizontal:
        return (held(KeyCode::RightArrow, KeyCode::D) ? 1.0f : 0.0f) -
               (held(KeyCode::LeftArrow, KeyCode::A) ? 1.0f : 0.0f);
    case AxisId::Vertical:
        return (held(KeyCode::UpArrow, KeyCode::W) ? 1.0f : 0.0f) -
               (held(KeyCode::DownArrow, KeyCode::S) ? 1.0f : 0.0f);
    case AxisId::MouseX:
        return mouseDelta_.x * kMouseSensitivity;
    case AxisId::MouseY:
        return mouseDelta_.y * kMouseSensitivity;
    case AxisId::Unknown:
        break;
    }
    return 0.0f;
}

// The sum over all sources is not limited here; for the key axes GetAxis and GetAxisRaw clamp it.
float Input::stick(AxisId axis) const {
    float sum = 0.0f;
    for (const Stick& s : sticks_) {
        if (s.axis == axis) {
            sum += s.value;
        }
    }
    return sum;
}

Input::Stick* Input::findStick(std::string_view source, AxisId axis) {
    for (Stick& s : sticks_) {
        if (s.axis == axis && s.source == source) {
            return &s;
        }
    }
    return nullptr;
}

float Input::GetAxisRaw(std::string_view name) const {
    const AxisId axis = axisId(name);
    const float v = keyAxis(axis) + stick(axis);
    // Mouse movement is a distance and may exceed 1, so it isn't clamped.
    return axis == AxisId::MouseX || axis == AxisId::MouseY ? v : std::clamp(v, -1.0f, 1.0f);
}

// Only the keys' part is smoothed; a stick's value counts at once. smoothed_ is indexed by the
// axis id.
float Input::GetAxis(std::string_view name) const {
    const AxisId axis = axisId(name);
    if (axis == AxisId::Horizontal || axis == AxisId::Vertical) {
        return std::clamp(smoothed_[static_cast<int>(axis)] + stick(axis), -1.0f, 1.0f);
    }
    return keyAxis(axis) + stick(axis);
}

bool Input::setAxisFrom(std::string_view source, std::string_view name, float value) {
    // The on-screen controls send both axes every frame: the same value again changes nothing and
    // tells nobody, so it needs no event made (feed would come to the same).
    if (const AxisId axis = axisId(name); axis != AxisId::Unknown) {
        // Made finite just as in feed, so a repeated NaN matches the stored 0 and takes the short
        // way.
        const float v = std::isfinite(value) ? value : 0.0f;
        const Stick* s = findStick(source, axis);
        // Compares bits, so 0 and -0 differ here and go through feed, which stores the new value
        // but reports no change.
        if (s && std::memcmp(&s->value, &v, sizeof v) == 0) {
            return true;
        }
    }
    InputEvent e;
    e.kind = InputEvent::Kind::Axis;
    e.name = std::string(name);
    e.source = std::string(source);
    e.x = value;
    return feed(e);
}

float Input::fedAxis(std::string_view name) const {
    const AxisId axis = axisId(name);
    return axis == AxisId::Unknown ? 0.0f : stick(axis);
}

void Input::setKey(KeyCode key, bool down) {
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.code = static_cast<int>(key);
    e.down = down;
    feed(e);
}

void Input::setMouseButton(int button, bool down) {
    InputEvent e;
    e.kind = InputEvent::Kind::MouseButton;
    e.code = button;
    e.down = down;
    feed(e);
}

void Input::setMousePosition(Vec2 position) {
    InputEvent e;
    e.kind = InputEvent::Kind::MousePosition;
    e.x = position.x;
    e.y = position.y;
    feed(e);
}

void Input::setAcceleration(Vec3 acceleration) {
    InputEvent e;
    e.kind = InputEvent::Kind::Acceleration;
    e.x = acceleration.x;
    e.y = acceleration.y;
    e.z = acceleration.z;
    feed(e);
}

// Returns whether the event was accepted, not whether it changed anything. Listeners hear only of
// changes, except that touch events are always told, by the touch methods themselves.
bool Input::feed(const InputEvent& e) {
    bool changed = true;
    switch (e.kind) {
    case InputEvent::Kind::Key: {
        if (e.code < 0 || e.code >= kKeyCount) {
            return false;
        }
        Button& b = keys_[static_cast<std::size_t>(e.code)];
        changed = b.fed != e.down;
        b.set(e.down);
        // Lists the key once however many events it gets, so that beginFrame visits only keys with
        // something to latch.
        if (!b.listed) {
            b.listed = true;
            keysToLatch_.push_back(static_cast<std::size_t>(e.code));
        }
        break;
    }
    case InputEvent::Kind::MouseButton: {
        if (e.code < 0 || e.code >= static_cast<int>(mouseButtons_.size())) {
            return false;
        }
        Button& b = mouseButtons_[static_cast<std::size_t>(e.code)];
        changed = b.fed != e.down;
        b.set(e.down);
        break;
    }
    case InputEvent::Kind::MousePosition:
        // Only the fed position moves here; several moves between frames merge into one delta in
        // beginFrame.
        changed = !(mouseFed_ == Vec2{e.x, e.y});
        mouseFed_ = {e.x, e.y};
        break;
    case InputEvent::Kind::Axis: {
        const AxisId axis = axisId(e.name);
        if (axis == AxisId::Unknown) {
            return false;
        }
        const float v = std::isfinite(e.x) ? e.x : 0.0f;
        if (Stick* s = findStick(e.source, axis)) {
            changed = s->value != v;
            s->value = v;
        } else {
            // Kept sorted by source, then axis, so stick adds the floats in the same order
            // whichever source came first.
            const auto at = std::find_if(sticks_.begin(), sticks_.end(), [&](const Stick& other) {
                return other.source > e.source || (other.source == e.source && other.axis > axis);
            });
            sticks_.insert(at, {e.source, axis, v});
        }
        break;
    }
    case InputEvent::Kind::TouchBegin:
        beginTouch(e.code, {e.x, e.y});
        return true;
    case InputEvent::Kind::TouchMove:
        moveTouch(e.code, {e.x, e.y});
        return true;
    case InputEvent::Kind::TouchEnd:
        endTouch(e.code);
        return true;
    case InputEvent::Kind::Acceleration:
        changed = !(acceleration_.x == e.x && acceleration_.y == e.y && acceleration_.z == e.z);
        acceleration_ = {e.x, e.y, e.z};
        break;
    default:
        return false;
    }
    if (changed) {
        tell(e);
    }
    return true;
}

bool Input::GetMouseButton(int button) const {
    if (button < 0 || button >= static_cast<int>(mouseButtons_.size())) {
        return false;
    }
    // With simulateMouseWithTouches on, any finger down acts as button 0.
    return mouseButtons_[static_cast<std::size_t>(button)].held ||
           (button == 0 && simulateMouseWithTouches && touchHeld_);
}

bool Input::GetMouseButtonDown(int button) const {
    if (button < 0 || button >= static_cast<int>(mouseButtons_.size())) {
        return false;
    }
    return mouseButtons_[static_cast<std::size_t>(button)].down ||
           (button == 0 && simulateMouseWithTouches && touchDown_);
}

bool Input::GetMouseButtonUp(int button) const {
    if (button < 0 || button >= static_cast<int>(mouseButtons_.size())) {
        return false;
    }
    return mouseButtons_[static_cast<std::size_t>(button)].up ||
           (button == 0 && simulateMouseWithTouches && touchUp_);
}

Touch Input::GetTouch(int index) const {
    if (index < 0 || index >= touchCount()) {
        return {};
    }
    return touches_[static_cast<std::size_t>(index)];
}

void Input::beginTouch(int fingerId, Vec2 position) {
    tell({InputEvent::Kind::TouchBegin, fingerId, false, position.x, position.y, 0, {}, {}});
    for (Finger& f : fingers_) {
        // A finger that has ended but is still to be reported doesn't match, so a quick second
        // touch with the same id becomes an entry of its own.
        if (f.id == fingerId && !f.ended) {
            f.position = position; // already down: a move
            return;
        }
    }
    fingers_.push_back({fingerId, position, position, true, false, false});
}

void Input::moveTouch(int fingerId, Vec2 position) {
    tell({InputEvent::Kind::TouchMove, fingerId, false, position.x, position.y, 0, {}, {}});
    for (Finger& f : fingers_) {
        if (f.id == fingerId && !f.ended) {
            f.position = position;
        }
    }
}

// Only marks the finger; beginFrame removes it once its end has been reported.
void Input::endTouch(int fingerId) {
    tell({InputEvent::Kind::TouchEnd, fingerId, false, 0, 0, 0, {}, {}});
    for (Finger& f : fingers_) {
        if (f.id == fingerId) {
            f.ended = true;
        }
    }
}

// Has to run once per frame, before the frame's queries, with the frame's length in seconds for
// the smoothing.
void Input::beginFrame(float seconds) {
    // The predicate does the latching as well. A pressed key shows down in one frame and stays
    // listed; the next latch clears down and unlists it, while held stays true.
    std::erase_if(keysToLatch_, [this](std::size_t key) {
        Button& k = keys_[key];
        k.latch();
        k.listed = k.down || k.up; // to be latched back to neither next frame
        return !k.listed;
    });
#ifndef NDEBUG
    // Debug check of the rule behind the list: an unlisted key has no edge pending or showing, and
    // its held state matches the fed one.
    for (const Button& k : keys_) {
        assert((k.listed || (k.held == k.fed && !k.pressed && !k.released && !k.down && !k.up)) &&
               "a key changed without being listed for the latch");
    }
#endif
    for (Button& b : mouseButtons_) {
        b.latch();
    }
    // The delta needs the old mouse_, so it is taken before the overwrite.
    mouseDelta_ = mouseFed_ - mouse_;
    mouse_ = mouseFed_;

    // A finger that came and went between two frames is seen once as begun and, on the next frame, as
    // ended, so that neither event is lost.
    touches_.clear();
    touchHeld_ = touchDown_ = false;
    bool anyEnded = false;
    for (Finger& f : fingers_) {
        Touch t;
        t.fingerId = f.id;
        t.position = f.position;
        // Tested before ended, so a finger already lifted still gets its Began frame.
        if (f.fresh) {
            t.phase = TouchPhase::Began;
            f.fresh = false;
            touchDown_ = true;
        } else {
            // Measured from the last reported position, so all moves since the previous frame
            // count together.
            t.deltaPosition = f.position - f.reported;
            t.phase = f.ended ? TouchPhase::Ended
                              : (t.deltaPosition == Vec2{} ? TouchPhase::Stationary : TouchPhase::Moved);
        }
        f.reported = f.position;
        if (t.phase == TouchPhase::Ended) {
            anyEnded = true;
            f.gone = true;
        } else {
            touchHeld_ = true;
        }
        touches_.push_back(t);
    }
    std::erase_if(fingers_, [](const Finger& f) { return f.gone; });
    // Button 0 goes up only with the last finger: lifting one of two leaves it held.
    touchUp_ = anyEnded && !touchHeld_;

    // Ids 0 and 1 are the smoothed axes. Holding a key from rest with 0.1 s frames gives 0.3, 0.6,
    // 0.9, then 1.
    for (int a = 0; a < 2; ++a) {
        const float target = keyAxis(static_cast<AxisId>(a));
        float& v = smoothed_[a];
        if (target != 0.0f) {
            // With v at 0.5 and a target of -1, a 0.1 s frame gives -0.3 rather than 0.2.
            if (v * target < 0.0f) {
                v = 0.0f; // reversing snaps through the middle
            }
            v = moveTowards(v, target, kKeySensitivity * seconds);
        } else {
            // Also reached when opposite keys are held together, as their target is 0.
            v = moveTowards(v, 0.0f, kKeyGravity * seconds);
        }
    }
}

} // namespace rl
