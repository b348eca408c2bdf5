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
// `origin`, when given, is where the document came from (the remote configuration's file or address):
// messages then name it after the key, `Remote ad configuration "KEY" from "ORIGIN": ...`.
std::optional<Root> readAdConfig(std::string_view text, std::string_view source,
                                 std::string_view origin = {});

// How messages about an ad document name it: `Remote ad configuration "KEY"` and, when known,
// ` from "ORIGIN"`.
std::string adConfigLabel(std::string_view key, std::string_view origin);

} // namespace game
