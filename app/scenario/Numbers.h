#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// Numbers written in scenario scripts. Every number must be finite and fit where it goes; what is
// wrong is said with the word itself ("'1e400' is too large", "'nan' is not a finite number"), so a
// script is refused before anything runs, never half run on a wrapped or infinite value.

// A whole number from `min` to `max`; null with the reason in `why`.
std::optional<long long> readWhole(std::string_view word, long long min, long long max, std::string& why);
// A finite number from `min` to `max` ("2.5", "-1e3"); null with the reason in `why`.
std::optional<double> readReal(std::string_view word, double min, double max, std::string& why);

// The ranges of the game's number types.
inline constexpr long long kIntMin = -2147483647LL - 1;
inline constexpr long long kIntMax = 2147483647LL;
inline constexpr double kFloatMax = 3.4028234663852886e38;

// A number for a float: finite and within float's range.
std::optional<double> readFloat(std::string_view word, std::string& why);
// A whole number for an int.
std::optional<long long> readInt(std::string_view word, std::string& why);
// A count: a whole number from 0 to the int maximum.
std::optional<long long> readCount(std::string_view word, std::string& why);

// How long a single wait (or a wait-until's time-out) may be: an hour of game time, or that many
// frames at 60 a second. A longer stretch is written as several waits.
inline constexpr double kMaxWaitSeconds = 3600.0;
inline constexpr long long kMaxWaitFrames = 216000;
// How long a stall may block the main thread, in real seconds.
inline constexpr double kMaxStallSeconds = 300.0;

// A frame time: "0.02" or "1/60", from 0.0001 to 1 second; null with the reason.
std::optional<double> readFrameTime(std::string_view word, std::string& why);

} // namespace app
