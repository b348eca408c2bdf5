#pragma once

#include <string>

namespace rl {

// Something the game loads by resource path: a sound clip, a material. The game's own asset makers
// synthesise them at start-up and register them with the world's resources; scene data and game code
// then reach them by path. Each asset class names itself with `static constexpr const char* kAssetClass`.
class Asset {
public:
    Asset() = default;
    explicit Asset(std::string name) : name_(std::move(name)) {}
    Asset(const Asset&) = default;
    Asset& operator=(const Asset&) = default;
    virtual ~Asset() = default;

    // The asset's own name, "horn1" (by default the last part of the path it was registered under).
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // The path it was registered under, "HornSounds/horn1"; empty for an unregistered asset.
    const std::string& path() const { return path_; }

private:
    friend class Resources;
    std::string name_;
    std::string path_;
};

} // namespace rl
