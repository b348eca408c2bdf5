#pragma once

#include "rl/Reflection.h"
#include "rl/StaticFields.h"

#include <optional>
#include <string>
#include <string_view>

namespace rl {

// Fields as text, for scenario expectations and tools: bool as true/false, numbers in decimal, enums by
// member name, vectors as "x,y,z" (2D ones "x,y"), lists of numbers or of enumeration values as their items
// separated by commas ("1,2,3", "Interstitial_Splash,Interstitial_Pause"), object references as their path
// (or "none").
struct FieldAccess {
    FieldKind kind = FieldKind::Int;
    void* address = nullptr;
    const std::vector<std::pair<std::string, int>>* enumMembers = nullptr;
    const std::function<void(void*, int)>* setEnum = nullptr;
    const std::function<int(const void*)>* getEnum = nullptr;
    const std::function<void(void*, const std::vector<int>&)>* setEnumList = nullptr;
    const std::function<std::vector<int>(const void*)>* getEnumList = nullptr;
};

FieldAccess accessOf(const FieldInfo& field, Component& component);
FieldAccess accessOf(const StaticFieldInfo& field);

// Null when the kind can't be shown as text (events, component lists).
std::optional<std::string> fieldToText(const FieldAccess& field);
// Writes a value given as text; false (with the reason) when the text doesn't fit the field's kind.
bool fieldFromText(const FieldAccess& field, std::string_view text, std::string& why);
// True when `text` stands for the field's current value (floats within a small tolerance; enums by
// name or number).
bool fieldEquals(const FieldAccess& field, std::string_view text);

} // namespace rl
