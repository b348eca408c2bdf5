#pragma once

#include "SurfaceBuilder.h"
#include "backends/navigation/NavigationSettings.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace backends {

// What a surface is built from, as a number: the boxes, the cuts and every setting the build reads.
// The same input gives the same key, and the same key the same surface.
struct SurfaceKey {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    bool operator==(const SurfaceKey&) const = default;
    std::string hex() const; // 32 hexadecimal digits: the baked file's name
};

SurfaceKey surfaceKeyOf(const SurfaceInput& input, const NavigationSettings& settings);

// A surface baked ahead into `folder` for this key, or null when there is none. A file that is there
// but damaged (cut short, altered, of another format) is warned about, naming it, and left alone; the
// caller builds instead.
std::unique_ptr<Surface> loadBakedSurface(const std::filesystem::path& folder, const SurfaceKey& key);

// Writes Detour's data of a surface under its key (to a temporary file, then renamed over). False,
// with a logged error naming the file, when it can't be written.
bool saveBakedSurface(const std::filesystem::path& folder, const SurfaceKey& key,
                      const std::vector<unsigned char>& data);

std::filesystem::path bakedSurfaceFile(const std::filesystem::path& folder, const SurfaceKey& key);

} // namespace backends
