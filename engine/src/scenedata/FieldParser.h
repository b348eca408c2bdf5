#pragma once

#include "JsonDocument.h"
#include "SceneTree.h"

namespace rl::scenedata {

// Checks one field value as written against the field's kind and converts it. References keep their
// paths for the resolver; events keep their calls' arguments until the operations are known.
// Messages go to `errors`, each starting with value.where. False when the value is refused.
bool parseFieldValue(const FieldInfo& field, const JsonValue& written, FieldValue& value, ErrorList& errors);

// The syntax of an object path ("/A/B", ".", "./A", "../B"); an error text, or empty when it is fine.
std::string checkPathSyntax(const std::string& path);

} // namespace rl::scenedata
