// Walkable surfaces baked ahead: a level's surface is the same every time it starts, so instead of
// building it with Recast at each start (about a tenth of a second for the longest routes) the game
// loads what a bake (`routeline bake-surfaces`) wrote from the same input. The file's name is the
// input's key, so a changed level simply finds no file and is built as before.
#include "BakedSurfaces.h"

#include "rl/Log.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace backends {

namespace {

// "RLNAVSF" and a format number: a file of an older bake (or not one at all) is not read as one.
constexpr char kMagic[8] = {'R', 'L', 'N', 'A', 'V', 'S', 'F', '1'};
// The build's own version: a change to how surfaces are built must make every old bake miss.
constexpr std::uint64_t kBuildVersion = 1;

// Two independent 64-bit hashes over the same bytes (FNV-1a, and a multiply-rotate mix), so that two
// different inputs practically never share a key.
struct Hasher {
    std::uint64_t a = 0xcbf29ce484222325ull;
    std::uint64_t b = 0x9e3779b97f4a7c15ull;
    void bytes(const void* p, std::size_t n) {
        const auto* c = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) {
            a = (a ^ c[i]) * 0x100000001b3ull;
            b = ((b ^ c[i]) * 0xff51afd7ed558ccdull);
            b = (b << 29) | (b >> 35);
        }
    }
    template <class T> void value(const T& v) { bytes(&v, sizeof v); }
    template <class T> void list(const std::vector<T>& v) {
        value(static_cast<std::uint64_t>(v.size()));
        if (!v.empty()) {
            bytes(v.data(), v.size() * sizeof(T));
        }
    }
};

struct Header {
    char magic[8];
    std::uint64_t keyA;
    std::uint64_t keyB;
    std::uint64_t dataSize;
    std::uint64_t dataHashA; // of the data that follows: a damaged file is never handed to Detour
    std::uint64_t dataHashB;
};

} // namespace

std::string SurfaceKey::hex() const {
    char buf[33];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(a),
                  static_cast<unsigned long long>(b));
    return buf;
}

SurfaceKey surfaceKeyOf(const SurfaceInput& input, const NavigationSettings& s) {
    Hasher h;
    h.value(kBuildVersion);
    h.value(s.cellSize);
    h.value(s.cellHeight);
    h.value(s.agentRadius);
    h.value(s.agentHeight);
    h.value(s.maxClimb);
    h.value(s.maxSlope);
    h.value(s.minRegionSize);
    h.value(s.mergeRegionSize);
    h.value(s.maxEdgeLength);
    h.value(s.maxEdgeError);
    h.value(s.watershedRegions);
    h.value(s.detailSampleDistance);
    h.value(s.detailSampleMaxError);
    h.list(input.vertices);
    h.list(input.triangles);
    h.value(static_cast<std::uint64_t>(input.cuts.size()));
    for (const SurfaceInput::Cut& cut : input.cuts) {
        h.list(cut.outline);
        h.value(cut.bottom);
        h.value(cut.top);
    }
    return {h.a, h.b};
}

std::filesystem::path bakedSurfaceFile(const std::filesystem::path& folder, const SurfaceKey& key) {
    return folder / (key.hex() + ".navmesh");
}

std::unique_ptr<Surface> loadBakedSurface(const std::filesystem::path& folder, const SurfaceKey& key) {
    if (folder.empty()) {
        return nullptr;
    }
    const std::filesystem::path file = bakedSurfaceFile(folder, key);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return nullptr; // not baked: built instead
    }
    auto damaged = [&file](const std::string& why) {
        rl::logWarning("Navigation: the baked walkable surface " + file.string() + " " + why +
                       "; it is built instead");
        return nullptr;
    };
    Header header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) {
        return damaged("is cut short");
    }
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) {
        return damaged("is not a baked surface of this game");
    }
    if (header.keyA != key.a || header.keyB != key.b) {
        return damaged("was baked from another level's data");
    }
    constexpr std::uint64_t kMaxSize = 256ull << 20;
    if (header.dataSize == 0 || header.dataSize > kMaxSize) {
        return damaged("says it holds " + std::to_string(header.dataSize) + " bytes");
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(header.dataSize));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) ||
        in.peek() != std::char_traits<char>::eof()) {
        return damaged("is not as long as it says");
    }
    Hasher h;
    h.bytes(bytes.data(), bytes.size());
    if (h.a != header.dataHashA || h.b != header.dataHashB) {
        return damaged("is damaged");
    }
    auto* data = static_cast<unsigned char*>(dtAlloc(bytes.size(), DT_ALLOC_PERM));
    if (!data) {
        return nullptr;
    }
    std::memcpy(data, bytes.data(), bytes.size());
    return surfaceFromData(data, static_cast<int>(bytes.size()));
}

bool saveBakedSurface(const std::filesystem::path& folder, const SurfaceKey& key,
                      const std::vector<unsigned char>& data) {
    const std::filesystem::path file = bakedSurfaceFile(folder, key);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.keyA = key.a;
    header.keyB = key.b;
    header.dataSize = data.size();
    Hasher h;
    h.bytes(data.data(), data.size());
    header.dataHashA = h.a;
    header.dataHashB = h.b;
    const std::filesystem::path temporary = file.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        if (!out) {
            rl::logError("Navigation: can't write the baked walkable surface " + temporary.string());
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        rl::logError("Navigation: can't write the baked walkable surface " + file.string() + ": " +
                     ec.message());
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace backends
