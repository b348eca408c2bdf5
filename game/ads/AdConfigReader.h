#pragma once

#include "ads/AdConfig.h"

#include <optional>
#include <string>
#include <string_view>

namespace game {

// Reads the remote ad configuration document into its records. Keys match field names exactly (case
// included); keys the records do not name are ignored; a missing key keeps its field's default. A
// field holding a value of the wrong type keeps its default, with one logged error naming `source`
// and the field. A text that is not a JSON object gives none, with one logged error.
std::optional<Root> readAdConfig(std::string_view text, std::string_view source);

} // namespace game
