#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace rl::scenedata {

// Reads well-formed JSON text into the same document nlohmann-json's parser makes of it, value for
// value (numbers of the same kinds and bits, keys in their order, a repeated key where it first came
// with its last value), in a fraction of the time: scene files are megabytes of plain objects,
// numbers and names. False, leaving `out` in no particular state, for anything it does not take:
// text that is not JSON, but also escapes it leaves to the library (\u), numbers out of range and a
// byte order mark, and lists and objects nested deeper than `maxDepth`. The caller then parses with the
// library, which says what is wrong.
bool quickParseJson(std::string_view text, nlohmann::ordered_json& out, int maxDepth = 200);

} // namespace rl::scenedata
