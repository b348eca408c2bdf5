// Walkable surfaces baked into files: what a bake writes, a later start with the same boxes loads, for
// the same surface and the same walks; changed boxes or a damaged file are built instead.
#include "NavigationFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace navtest;

namespace {

namespace fs = std::filesystem;

// Makes a new, empty folder for each call, so a test that counts files sees just its own. mkdtemp
// writes the unique name over the six X's inside dir, so the string returned is the changed one.
// The caller removes the folder.
fs::path freshFolder() {
    std::string dir = (fs::temp_directory_path() / "routeline_baked_XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        throw std::runtime_error("no temporary folder");
    }
    return dir;
}

// A street corner: two pavements joined by a crossing, and a kiosk cut out of one.
struct Corner {
    rl::World world;
    std::unique_ptr<backends::RecastNavigation> navigation;

    // The folder is set before the boxes are added and before the first frame, which is when the
    // surface is loaded or built. A Corner therefore has its surface once constructed, and with
    // write on, its file too.
    Corner(const fs::path& folder, bool write, float kioskX = 2.0f)
        : navigation(std::make_unique<backends::RecastNavigation>(world)) {
        navigation->useBakedSurfaces(folder, write);
        box("North", 0, 10, 30, 4);
        box("South", 0, -10, 30, 4);
        box("Crossing", 8, 0, 4, 16);
        rl::GameObject* kiosk = world.createObject("Kiosk");
        kiosk->transform().setPosition({kioskX, 1, 10});
        kiosk->AddComponent<rl::NavMeshObstacle>()->size = {2, 2, 2};
        world.runFrames(1);
    }
    // The navigation was given the world by reference, so it goes first.
    ~Corner() { navigation.reset(); }
    void box(const char* name, float x, float z, float w, float d) {
        rl::GameObject* o = world.createObject(name);
        // Centred 0.1 m down and 0.2 m thick, so the top is at y = 0. The crossing spans z from -8
        // to 8 and meets both pavements edge to edge.
        o->transform().setPosition({x, -0.1f, z});
        o->AddComponent<rl::NavMeshSource>()->size = {w, 0.2f, d};
    }
    // Goes from the west end of one pavement to the west end of the other. The crossing at x = 6
    // to 10 is the one link, so the walk passes the kiosk twice over in x and its corners depend
    // on the hole cut there.
    std::vector<rl::Vec3> walk() {
        rl::NavPath path;
        navigation->calculatePath({-12, 0, 10}, {-12, 0, -10}, path);
        return path.corners;
    }
};

std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        out.push_back(e.path());
    }
    return out;
}

} // namespace

TEST(BakedSurfaces, ABakedSurfaceIsLoadedAndWalksTheSame) {
    const fs::path folder = freshFolder();
    std::vector<rl::Vec3> built;
    int polygons = 0;
    {
        // Scoped so that the first navigation is gone before the second starts and the file is all
        // that passes between them.
        Corner bake(folder, true);
        built = bake.walk();
        polygons = bake.navigation->polygonCount();
        EXPECT_EQ(bake.navigation->bakedLoadCount(), 0u);
        ASSERT_EQ(bake.navigation->bakedFilesUsed().size(), 1u);
    }
    ASSERT_EQ(filesIn(folder).size(), 1u);
    Corner start(folder, false);
    EXPECT_EQ(start.navigation->bakedLoadCount(), 1u);
    EXPECT_EQ(start.navigation->polygonCount(), polygons);
    // Two empty walks would compare equal and prove nothing.
    ASSERT_FALSE(built.empty());
    const std::vector<rl::Vec3> loaded = start.walk();
    ASSERT_EQ(loaded.size(), built.size());
    for (std::size_t i = 0; i < built.size(); ++i) {
        // No tolerance: a loaded surface has to give the very same numbers as the built one.
        EXPECT_EQ(loaded[i].x, built[i].x);
        EXPECT_EQ(loaded[i].y, built[i].y);
        EXPECT_EQ(loaded[i].z, built[i].z);
    }
    // With an error code, a failed clean-up doesn't throw.
    std::error_code ec;
    fs::remove_all(folder, ec);
}

TEST(BakedSurfaces, ChangedBoxesFindNoFileAndAreBuilt) {
    const fs::path folder = freshFolder();
    { Corner bake(folder, true); }
    Corner moved(folder, false, 3.0f); // the kiosk stands a metre along
    EXPECT_EQ(moved.navigation->bakedLoadCount(), 0u);
    // Built although writing is off: write decides about saving, not about building.
    EXPECT_TRUE(moved.navigation->hasSurface());
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// Each way a file can be spoilt is warned about, naming the file, and the surface is built instead.
TEST(BakedSurfaces, ADamagedFileIsToldAndBuiltInstead) {
    // Each entry edits the file's bytes in place. XOR with a non-zero value is sure to change the
    // byte, and NotOurs swaps 8 bytes for 8, so the length stays right and the content alone is
    // wrong.
    const std::vector<std::pair<const char*, std::function<void(std::string&)>>> spoils = {
        {"CutShort", [](std::string& b) { b.resize(b.size() / 2); }},
        {"OneByteChanged",
         [](std::string& b) { b[b.size() - 10] = static_cast<char>(b[b.size() - 10] ^ 0x5a); }},
        {"NotOurs", [](std::string& b) { b.replace(0, 8, "PNGPNGPN"); }},
        {"LongerThanItSays", [](std::string& b) { b += "more"; }},
        {"Empty", [](std::string& b) { b.clear(); }},
    };
    for (const auto& [name, spoil] : spoils) {
        SCOPED_TRACE(name);
        const fs::path folder = freshFolder();
        { Corner bake(folder, true); }
        // at() throws if the bake wrote no file, where [0] would be undefined.
        const fs::path file = filesIn(folder).at(0);
        std::string bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.resize(static_cast<std::size_t>(fs::file_size(file)));
            in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        spoil(bytes);
        {
            // The stream closes at the end of this block, so the spoilt bytes are on file before
            // the next start reads them.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        // Made before the Corner, whose constructor already does the loading and so logs the
        // warning.
        LogCapture log;
        Corner start(folder, false);
        EXPECT_EQ(start.navigation->bakedLoadCount(), 0u);
        EXPECT_TRUE(start.navigation->hasSurface());
        bool told = false;
        for (const rl::LogEntry& e : log.sink->entries()) {
            told =
                told || (e.level == rl::LogLevel::Warning && e.text.find(file.string()) != std::string::npos);
        }
        EXPECT_TRUE(told);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
}
