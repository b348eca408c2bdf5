#pragma once

namespace rl {

// How long the device waits without input before its screen sleeps.
namespace SleepTimeout {
inline constexpr int NeverSleep = -1;
inline constexpr int SystemSetting = -2;
} // namespace SleepTimeout

// The screen the game draws on. Headless it has a fixed size; the desktop sets the window's.
struct Screen {
    int width = 1280;
    int height = 720;
    int sleepTimeout = SleepTimeout::SystemSetting; // seconds, or one of SleepTimeout
};

} // namespace rl
