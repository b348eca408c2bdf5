#pragma once

#include "rl/Math.h"
#include "rl/input/InputEvent.h"
#include "rl/input/KeyCode.h"
#include "rl/input/Touch.h"
#include "rl/input/Vec2.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

// What the player does with the keys, the mouse, the fingers and the device's tilt, as game code reads
// it during a frame. Whoever produces input (the scenario runner, the desktop's event loop) feeds it
// through the setters between frames; once a frame, before Update, the world takes the fed state in,
// so "down this frame" is true for exactly one frame after a press, even one released before the
// frame came.
//
// Axes: "Horizontal" (right/left arrows, D/A) and "Vertical" (up/down arrows, W/S) move towards the
// keys' -1, 0 or 1 at 3 units a second and jump back to 0 when the direction reverses (GetAxisRaw
// gives the keys' value at once); "Mouse X" and "Mouse Y" are the mouse's movement this frame in
// pixels times 0.1. setAxis adds a value (a stick) on top. Positions are in pixels from the
// bottom-left corner.
class Input {
public:
    // Reading
    float GetAxis(std::string_view axis) const;
    float GetAxisRaw(std::string_view axis) const;
    bool GetKey(KeyCode key) const { return keys_[index(key)].held; }
    bool GetKeyDown(KeyCode key) const { return keys_[index(key)].down; }
    bool GetKeyUp(KeyCode key) const { return keys_[index(key)].up; }
    // Button 0 is the primary pointer: while simulateMouseWithTouches is set, a finger counts as it.
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    Vec2 mousePosition() const { return mouse_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // The touch at an index of this frame's touches (a default touch for an index out of range).
    Touch GetTouch(int index) const;
    const std::vector<Touch>& touches() const { return touches_; }
    // The device's tilt, in units of gravity.
    Vec3 acceleration() const { return acceleration_; }
    bool simulateMouseWithTouches = true;

    // Feeding. Every change goes through feed(), which tells the listener (a recorder); a value fed
    // again unchanged (a stick held still) is not told twice.
    void setKey(KeyCode key, bool down);
    void setMouseButton(int button, bool down);
    void setMousePosition(Vec2 position);
    void moveMouse(Vec2 delta) { setMousePosition(mouseFed_ + delta); }
    // A value added to an axis (clamped to [-1, 1] with the keys) until it is set again. False, with a
    // warning, for an axis that doesn't exist.
    bool setAxis(std::string_view axis, float value) { return setAxisFrom({}, axis, value); }
    // The same from a named source (the on-screen wheel, a game controller): each source's value stays
    // until that source sets it again, and the sources' values add up, so one never wipes another's.
    bool setAxisFrom(std::string_view source, std::string_view axis, float value);
    void beginTouch(int fingerId, Vec2 position);
    void moveTouch(int fingerId, Vec2 position);
    void endTouch(int fingerId);
    void setAcceleration(Vec3 acceleration);
    // Any event of the kinds above (the others are not Input's: false).
    bool feed(const InputEvent& event);
    // Who is told of what is fed, and of the presses on controls and focus changes the world reports
    // through tell(); null for nobody. Not owned.
    void setListener(InputListener* listener) { listener_ = listener; }
    InputListener* listener() const { return listener_; }
    void tell(const InputEvent& event) {
        if (listener_) {
            listener_->inputFed(event);
        }
    }
    // The axis value last fed (0 when none).
    float fedAxis(std::string_view axis) const;

    // Once a frame: takes the fed state in. `seconds` is the frame's real time (the axes' smoothing).
    void beginFrame(float seconds);

private:
    struct Button {
        bool fed = false, pressed = false, released = false; // as fed since the last frame
        bool held = false, down = false, up = false;         // this frame
        bool listed = false;                                 // on keysToLatch_
        void set(bool v);
        void latch();
    };
    struct Finger {
        int id = 0;
        Vec2 position;
        Vec2 reported;      // where the last frame saw it
        bool fresh = true;  // not yet seen by a frame
        bool ended = false; // lifted, to be reported
        bool gone = false;  // its end was reported
    };
    enum class AxisId { Horizontal, Vertical, MouseX, MouseY, Unknown };

    static std::size_t index(KeyCode key) { return static_cast<std::size_t>(key); }
    AxisId axisId(std::string_view axis) const;
    float keyAxis(AxisId axis) const;
    float stick(AxisId axis) const;

    std::array<Button, kKeyCount> keys_{};
    // The keys a frame's latch can change: fed since the last frame, or down or up in it. Any other
    // key's latch would leave it as it is.
    std::vector<std::size_t> keysToLatch_;
    std::array<Button, 3> mouseButtons_{};
    Vec2 mouseFed_, mouse_, mouseDelta_;
    std::vector<Finger> fingers_;
    std::vector<Touch> touches_;
    bool touchHeld_ = false, touchDown_ = false, touchUp_ = false;
    float smoothed_[2] = {0, 0};
    // The values set on the axes, by source, then axis: the order their values add up in. A handful
    // (the keyboard's driver, the on-screen controls), so a list looked through is quicker to ask,
    // every frame, than a tree.
    struct Stick {
        std::string source;
        AxisId axis;
        float value;
    };
    std::vector<Stick> sticks_;
    Stick* findStick(std::string_view source, AxisId axis);
    Vec3 acceleration_{0, 0, -1}; // lying flat
    mutable std::set<std::string, std::less<>> warned_;
    InputListener* listener_ = nullptr;
};

} // namespace rl
