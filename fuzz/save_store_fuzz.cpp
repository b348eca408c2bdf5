// The save store opened on arbitrary bytes as its database file. Whatever the bytes, the store opens,
// reads, takes a write and reads it back; and a file it can't use is moved aside whole, never lost.
#include "FuzzSetup.h"
#include "backends/store/SqliteSettingsStore.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path scratchFolder() {
    // A RAM folder where there is one: every write is synced to disk before it returns.
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
    return base / ("routeline-store-fuzz-" + std::to_string(::getpid()));
}

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

} // namespace

ROUTELINE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path dir = scratchFolder();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path file = dir / "saves.db";
    const std::string bytes(fuzz::text(data, size));
    std::ofstream(file, std::ios::binary) << bytes;
    {
        backends::SqliteSettingsStore store(file);
        (void)store.GetInt("levels");
        (void)store.GetFloat("volume");
        (void)store.GetString("scend");
        store.SetInt("cash", 2000);
        if (store.GetInt("cash") != 2000) {
            std::abort(); // a write that returned must read back
        }
        if (store.recoveredFromDamage() && readAll(store.damagedFileMovedTo()) != bytes) {
            std::abort(); // the damaged file must be kept as it was
        }
    }
    std::filesystem::remove_all(dir, ec);
    return 0;
}
