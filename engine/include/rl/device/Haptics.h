#pragma once

#include <cstdint>
#include <vector>

namespace rl {

// One buzz the game asked of the device: a phone's vibration, a game controller's rumble.
struct Vibration {
    float seconds = 0.4f;
    float strength = 1.0f; // 0 to 1
    std::int64_t frame = 0;
};

// The device's vibration, as the game asks for it (a crash shakes the player's hands). Headless nothing
// buzzes and every request is kept for tests and scenarios to read; the desktop takes the requests
// each frame and rumbles the game controllers that can.
class Haptics {
public:
    // Asks for a buzz; a length or strength that is not a number, or not above 0, asks for nothing.
    void Vibrate(float seconds = 0.4f, float strength = 1.0f, std::int64_t frame = 0);

    // Every request so far, oldest first (the oldest go when very many pile up).
    const std::vector<Vibration>& requested() const { return requested_; }
    // The requests not yet taken by the front end.
    std::vector<Vibration> takePending();

    static constexpr std::size_t kRecordLimit = 1000;

private:
    std::vector<Vibration> requested_;
    std::vector<Vibration> pending_;
};

} // namespace rl
