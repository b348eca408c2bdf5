#pragma once

#include <string>

namespace rl {

// One thing a player did, as it reaches the engine: what the front end (or the scenario runner, or a
// replay) feeds into Input, presses on controls, and the application leaving or regaining the
// foreground. A run's input is the list of these between its frames, which is what a recording
// journals and a replay feeds back. Screen positions are pixels from the bottom-left corner.
struct InputEvent {
    enum class Kind {
        Key,           // code: the KeyCode; down
        MouseButton,   // code: the button; down
        MousePosition, // x, y: pixels from the bottom-left corner
        Axis,          // name: the axis; source: who sets it; x: the value it adds
        TouchBegin,    // code: the finger; x, y
        TouchMove,     // code: the finger; x, y
        TouchEnd,      // code: the finger
        Acceleration,  // x, y, z: the device's tilt in units of gravity
        PointerDown,   // name: the path of the object pressed
        PointerUp,     // name: the path of the object released over
        Slider,        // name: the path of the slider; x: the value dragged to
        Background,    // down: the application went to the background (false: it came back)
        Navigate,      // code: the rl::ui::NavCommand a controller asks of the menus' focus
        Screen,        // x, y: the screen's new width and height in pixels (a window resized)
        Note,          // code: the rl::LogLevel; name: a line the front end logged (a controller plugged in)
    };
    Kind kind = Kind::Key;
    int code = 0;
    bool down = false;
    float x = 0, y = 0, z = 0;
    std::string name;
    std::string source;

    bool operator==(const InputEvent&) const = default;
};

// Told of every event as it is fed (a recorder).
class InputListener {
public:
    virtual ~InputListener() = default;
    virtual void inputFed(const InputEvent& event) = 0;
};

} // namespace rl
