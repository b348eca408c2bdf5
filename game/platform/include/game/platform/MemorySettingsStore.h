/*
 * Keeps all settings in one map whose values are an int, a float or a string. A setter replaces
 * whatever the key held, its type included, and a getter answers only for a value of its own type.
 */
#pragma once

#include "game/platform/SettingsStore.h"

#include <map>
#include <string>
#include <variant>

namespace game {

// A settings store that lives in memory only: for tests, and for a session whose save file can't be
// used at all.
class MemorySettingsStore final : public SettingsStore {
public:
    // Nothing is converted: after SetFloat with 2.5 this returns 0 for that key, though HasKey is
    // true. A missing key gives 0 too and is not added.
    std::int32_t GetInt(std::string_view key) override {
        const auto it = values_.find(key);
        return it != values_.end() && std::holds_alternative<std::int32_t>(it->second)
                   ? std::get<std::int32_t>(it->second)
                   : 0;
    }
    float GetFloat(std::string_view key) override {
        const auto it = values_.find(key);
        return it != values_.end() && std::holds_alternative<float>(it->second) ? std::get<float>(it->second)
                                                                                : 0.0f;
    }
    std::string GetString(std::string_view key) override {
        const auto it = values_.find(key);
        return it != values_.end() && std::holds_alternative<std::string>(it->second)
                   ? std::get<std::string>(it->second)
                   : std::string();
    }
    void SetInt(std::string_view key, std::int32_t value) override { values_[std::string(key)] = value; }
    void SetFloat(std::string_view key, float value) override { values_[std::string(key)] = value; }
    void SetString(std::string_view key, std::string_view value) override {
        values_[std::string(key)] = std::string(value);
    }
    bool HasKey(std::string_view key) override { return values_.find(key) != values_.end(); }

private:
    // The transparent std::less<> lets find take a string_view directly; operator[] needs a
    // std::string, hence the copies in the setters.
    std::map<std::string, std::variant<std::int32_t, float, std::string>, std::less<>> values_;
};

} // namespace game
