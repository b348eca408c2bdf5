#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace app {

// Checks a remote configuration file as the game reads it: a JSON object of key -> text, whose ad
// document (under "Ads_Handler_V_28") holds records of the right types and a loading time that is a
// number of 0 or more. Returns each problem as "file: what is wrong" (the ad document's as the game
// logs them, naming the file); empty when the file is good. A missing file is a problem only when
// `required` (it was named on the command line); the shipped content may do without one.
std::vector<std::string> checkRemoteConfig(const std::filesystem::path& file, bool required);

} // namespace app
