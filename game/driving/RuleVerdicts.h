#pragma once

#include "rl/Ref.h"
#include "rl/ui/Text.h"

#include <optional>
#include <string_view>

namespace game {

// What the rule checks tell the driver on the notification banner.
inline constexpr std::string_view kRuleFollowed = "You Successfully followed the rule.";
inline constexpr std::string_view kRuleBroken = "You did not followed the rule.";
inline constexpr std::string_view kSignalFollowed = "You Successfully followed the Signal.";
inline constexpr std::string_view kSignalBroken = "You did not followed the Signal.";

// Shows the level controller's notification banner for 2 s, with whatever its label holds.
void notifyDriver();
// Writes the text into the banner's label, then shows the banner.
void showVerdict(const rl::Ref<rl::ui::Text>& label, std::string_view text);

// The bus's speed in km/h, or nothing when no bus drives.
std::optional<float> busSpeed();

} // namespace game
