#pragma once

#include "backends/desktop/EventHandler.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct _SDL_GameController;

namespace backends {

// Game controllers, through SDL's GameController API, as the engine's input (game code reads the
// axes and the menus' commands, never the pad):
// - the left stick steers ("Horizontal"), the right trigger accelerates and the left one brakes
//   ("Vertical"), both from the source "controller", so they add to the keys and the on-screen controls;
// - on the menus (while the arrows move the focus) the D-pad, or the stick flicked, moves the focus;
//   A presses the focused control, B is the device's back button (the menus' back table, the pause);
// - controllers plugged in or pulled out while the game runs come and go; when the last one goes its
//   axes fall back to rest;
// - a vibration the game asks for (a crash) rumbles every controller that has rumble.
// In the settings' tilt mode the stick's lean is the tilt instead (DesktopTilt reads stickX()).
class DesktopGamepad final : public EventHandler {
public:
    DesktopGamepad();
    ~DesktopGamepad() override;
    DesktopGamepad(const DesktopGamepad&) = delete;
    DesktopGamepad& operator=(const DesktopGamepad&) = delete;

    bool handleEvent(const SDL_Event& event, rl::World& world, DesktopWindow& window) override;
    void beforeFrame(rl::World& world, DesktopWindow& window) override;

    std::size_t connected() const { return pads_.size(); }
    // The first controller's stick lean, from -1 (left) to 1 (right), past the dead zone; none without a
    // controller.
    std::optional<float> stickX() const;
    // How many rumbles were started since the start.
    int rumbles() const { return rumbles_; }

    static constexpr const char* kSource = "controller";
    // A stick or trigger reading (-32768..32767) as -1..1, with the dead zone round the middle taken
    // out and the rest stretched to the full range.
    static float axisValue(int raw, float deadZone);
    static constexpr float kStickDeadZone = 0.15f;
    static constexpr float kTriggerDeadZone = 0.05f;

private:
    struct Pad {
        _SDL_GameController* handle = nullptr;
        int instance = -1;
        std::string name;
        std::array<bool, 4> leaning{}; // up, down, left, right: the stick is flicked that way
    };
    void open(rl::World& world, int deviceIndex);
    void close(rl::World& world, int instance);

    std::vector<Pad> pads_;
    bool initialised_ = false;
    bool fed_ = false; // the axes were fed by a controller since they were last at rest
    int rumbles_ = 0;
};

} // namespace backends
