#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

// The persistent typed key-value store that holds the player's progress and settings.
//
// Each key holds one value: a 32-bit int, a 32-bit float or a string. A missing key reads as 0, 0.0
// or the empty string, and a key read under another type than it was last written with reads as that
// type's default. A write is visible to every later read and is durable when it returns: it survives
// the process being killed right after. Keys are plain data of any content.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual std::int32_t GetInt(std::string_view key) = 0;
    virtual float GetFloat(std::string_view key) = 0;
    virtual std::string GetString(std::string_view key) = 0;

    virtual void SetInt(std::string_view key, std::int32_t value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;

    virtual bool HasKey(std::string_view key) = 0;
};

} // namespace game
